// NeverServed.cpp - refusal of start-up file names on every route.
#include "webhost/handlers/NeverServed.h"

#include "webhost/Exchange.h"
#include "webhost/PublicFiles.h"
#include "webhost/RequestTarget.h"

namespace webhost {

namespace {
// Looks at every segment of the path, not just the last, so a forbidden name used as a folder is
// refused too.
class NeverServed : public Handler {
public:
    std::string_view name() const override { return "never-served names"; }
    Answer handle(Exchange& ex) override {
        for (const auto& segment : pathSegments(ex.target.path))
            if (isNeverServed(segment)) return Answer::status(404);
        // Declining is no answer: it lets the request go on to its route.
        return Answer::declined();
    }
};
}  // namespace

void registerNeverServed(HandlerTable& table) { table.addAccessCheck(std::make_unique<NeverServed>()); }

}  // namespace webhost
