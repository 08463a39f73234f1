// Handler.h - one plugged unit of the web host: a route's content or a check of the access phase.
//
// A request passes the phases read, route, access, content and log (WebHost.h). Handlers take part
// in the access and content phases, and each answers one of three things:
//   handled  - it wrote the response; the phase (and the request's handling) ends;
//   declined - not its business; the next handler of the phase is asked;
//   a status - the request ends with that HTTP status, and the host writes the status's error
//              page (ErrorPages.h), so no handler ever writes an error body of its own.
// Every handler lives in its own file under webhost/handlers/ with one explicit registration
// function that mounts it (HandlerTable.h); nothing registers itself from a static initialiser.
#pragma once

#include <string_view>

namespace webhost {

class Exchange;

class Answer {
public:
    enum class Kind { Handled, Declined, Status };

    static Answer handled() { return Answer(Kind::Handled, 0); }
    static Answer declined() { return Answer(Kind::Declined, 0); }
    static Answer status(int code) { return Answer(Kind::Status, code); }

    Kind kind() const { return kind_; }
    int code() const { return code_; }

private:
    Answer(Kind kind, int code) : kind_(kind), code_(code) {}
    Kind kind_;
    int code_;
};

class Handler {
public:
    virtual ~Handler() = default;
    // A short name for messages ("public page", "static files").
    virtual std::string_view name() const = 0;
    virtual Answer handle(Exchange& exchange) = 0;
};

}  // namespace webhost
