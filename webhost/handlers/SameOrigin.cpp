// SameOrigin.cpp - refusal of posts sent from another origin.
#include "webhost/handlers/SameOrigin.h"

#include "platform/com/NoCase.h"
#include "webhost/Exchange.h"

namespace webhost {

using platform::com::iequals;

bool isOwnOrigin(std::string_view address, std::string_view host) {
    if (host.empty()) return false;
    for (std::string_view scheme : {"http://", "https://"}) {
        if (address.size() < scheme.size() || !iequals(address.substr(0, scheme.size()), scheme)) continue;
        std::string_view rest = address.substr(scheme.size());
        if (rest.size() < host.size() || !iequals(rest.substr(0, host.size()), host)) return false;
        rest = rest.substr(host.size());
        return rest.empty() || rest.front() == '/';
    }
    return false;
}

namespace {
class SameOrigin : public Handler {
public:
    std::string_view name() const override { return "same origin"; }
    Answer handle(Exchange& ex) override {
        if (!ex.isPost()) return Answer::declined();
        if (ex.http.headerCount("Origin") > 0) {
            if (ex.http.headerCount("Origin") > 1 || !isOwnOrigin(ex.http.header("Origin"), ex.host))
                return Answer::status(403);
            return Answer::declined();
        }
        if (ex.http.headerCount("Referer") > 0 &&
            (ex.http.headerCount("Referer") > 1 || !isOwnOrigin(ex.http.header("Referer"), ex.host)))
            return Answer::status(403);
        return Answer::declined();
    }
};
}  // namespace

void registerSameOrigin(HandlerTable& table) { table.addAccessCheck(std::make_unique<SameOrigin>()); }

}  // namespace webhost
