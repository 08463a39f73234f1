// ErrorPage.cpp - the public error page.
#include "webhost/handlers/ErrorPage.h"

#include "webhost/ErrorPages.h"
#include "webhost/Exchange.h"
#include "webhost/VisitorState.h"

namespace webhost {

namespace {
// Builds the visitor's error page from the "error" word of the query; the text and the HTTP status
// both come from that one word, so they agree.
class ErrorPage : public Handler {
public:
    std::string_view name() const override { return "error page"; }
    Answer handle(Exchange& ex) override {
        std::string word = ex.queryValue("error");
        ex.send(errorWordPage(word, ex.queryValue("onlineFrom"), ex.app.styleSheet,
                              showVisitorState(ex.app.frame, visitorLoggedIn(ex))), "text/html; charset=utf-8");
        // Set after the page is sent, so the word's own status is the one left on the answer.
        ex.out.status = errorWord(word).status;
        return Answer::handled();
    }
};
}  // namespace

void registerErrorPage(HandlerTable& table) {
    table.mount(Route::exact("/error.asp", getAndPost), std::make_unique<ErrorPage>());
}

}  // namespace webhost
