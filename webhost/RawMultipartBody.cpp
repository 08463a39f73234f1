// RawMultipartBody.cpp - the multipart Content-Type put aside while the body is read.
#include "webhost/RawMultipartBody.h"

#include <httplib.h>

#include "platform/com/NoCase.h"

namespace webhost {

namespace {
// A name no client's header may bring in: any such header is dropped first.
constexpr const char* heldHeader = "X-Vorpix-Held-Content-Type";

bool isMultipart(const std::string& type) {
    std::size_t at = type.find_first_not_of(" \t");
    return at != std::string::npos && platform::com::iequals(std::string_view(type).substr(at, 19), "multipart/form-data");
}
}  // namespace

void holdBackMultipartType(httplib::Request& request) {
    request.headers.erase(heldHeader);
    auto it = request.headers.find("Content-Type");
    if (it == request.headers.end() || !isMultipart(it->second)) return;
    std::string type = it->second;
    request.headers.erase(it);
    request.headers.emplace(heldHeader, std::move(type));
}

void restoreMultipartType(httplib::Request& request) {
    auto it = request.headers.find(heldHeader);
    if (it == request.headers.end()) return;
    std::string type = it->second;
    request.headers.erase(heldHeader);
    request.headers.emplace("Content-Type", std::move(type));
}

}  // namespace webhost
