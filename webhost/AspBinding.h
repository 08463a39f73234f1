// AspBinding.h - the intrinsic objects of platform/asp bound to one HTTP request.
#pragma once

namespace webhost {

class Exchange;
struct VisitorSession;

class AspContext {
public:
    explicit AspContext(Exchange& exchange) : exchange_(exchange) {}

private:
    Exchange& exchange_;
};

// Fills a new session: its values, then Setup.initSession.
void startSession(Exchange& exchange, VisitorSession& session);

}  // namespace webhost
