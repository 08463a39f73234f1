// SameOrigin.cpp - refusal of posts sent from another origin.
#include "webhost/handlers/SameOrigin.h"

#include "platform/com/NoCase.h"
#include "webhost/Exchange.h"

namespace webhost {

using platform::com::iequals;

bool isOwnOrigin(std::string_view address, bool https, std::string_view host) {
    if (host.empty()) return false;
    const std::string_view scheme = https ? "https://" : "http://";
    if (address.size() < scheme.size() || !iequals(address.substr(0, scheme.size()), scheme)) return false;
    std::string_view rest = address.substr(scheme.size());
    if (rest.size() < host.size() || !iequals(rest.substr(0, host.size()), host)) return false;
    rest = rest.substr(host.size());
    return rest.empty() || rest.front() == '/';
}

namespace {
class SameOrigin : public Handler {
public:
    std::string_view name() const override { return "same origin"; }
    Answer handle(Exchange& ex) override {
        if (!ex.isPost()) return Answer::declined();
        // Origin decides alone when present, and Referer is then not read. A repeated header is
        // refused, as is the Origin "null", which has no scheme.
        if (ex.http.headerCount("Origin") > 0) {
            if (ex.http.headerCount("Origin") > 1 || !isOwnOrigin(ex.http.header("Origin"), ex.visitor().https, ex.host))
                return Answer::status(403);
            return Answer::declined();
        }
        if (ex.http.headerCount("Referer") > 0 &&
            (ex.http.headerCount("Referer") > 1 || !isOwnOrigin(ex.http.header("Referer"), ex.visitor().https, ex.host)))
            return Answer::status(403);
        // A post with neither header goes on.
        return Answer::declined();
    }
};
}  // namespace

void registerSameOrigin(HandlerTable& table) { table.addAccessCheck(std::make_unique<SameOrigin>()); }

}  // namespace webhost
