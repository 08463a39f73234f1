// ObjectContext.h - the object context of the current call and the intrinsic objects in it.
//
// The web host binds one context to the thread that runs a request (ObjectContext::Scope);
// a class of the library, created anywhere during that request, asks GetObjectContext() for it
// and takes Session, Application, Request and Server when it is created, and Response only
// at the moment it writes. `Item` answers by name ("Session", "Application", "Request",
// "Response", "Server", without regard to case) the object as a Variant, Empty for other names.
// Outside a request (a desktop program, a test that binds nothing) there is no context.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/asp/Application.h"
#include "platform/asp/Request.h"
#include "platform/asp/Response.h"
#include "platform/asp/Server.h"
#include "platform/asp/Session.h"

namespace platform::asp {

// Answers of reads that one request asks again and again (a page's tree path from its id and
// back), kept for that request alone. Only a request that changes no page may keep them: the
// web host's public page switches it on; administration requests never do. One request runs on
// one thread, so the memo needs no lock.
class ReadMemo {
public:
    // The answer kept under `key`, or null; valid until the next keep.
    const std::string* find(const std::string& key) const {
        auto it = answers_.find(key);
        return it == answers_.end() ? nullptr : &it->second;
    }
    void keep(std::string key, std::string answer) { answers_.insert_or_assign(std::move(key), std::move(answer)); }
    // When the request began keeping reads: what another request found of a file since then is
    // what this one could have found itself (cms/core/TemplateFileMemo.h).
    std::chrono::steady_clock::time_point began() const { return began_; }

private:
    std::unordered_map<std::string, std::string> answers_;  // asked for every link and menu entry
    std::chrono::steady_clock::time_point began_ = std::chrono::steady_clock::now();
};

class ObjectContext : public com::Dispatch {
public:
    ObjectContext(std::shared_ptr<Session> session, std::shared_ptr<Application> application,
                  std::shared_ptr<Request> request, std::shared_ptr<Response> response, std::shared_ptr<Server> server);

    const std::shared_ptr<Session>& session() const { return session_; }
    const std::shared_ptr<Application>& application() const { return application_; }
    const std::shared_ptr<Request>& request() const { return request_; }
    const std::shared_ptr<Response>& response() const { return response_; }
    const std::shared_ptr<Server>& server() const { return server_; }

    com::Variant Item(std::string_view name) const;

    // The request's memo of reads; null unless the request keeps them (see ReadMemo).
    ReadMemo* readMemo() const { return memo_.get(); }
    void keepReads() { memo_ = std::make_unique<ReadMemo>(); }

    std::string typeName() const override { return "ObjectContext"; }
    com::Variant get(std::string_view name) override;
    com::Variant call(std::string_view name, std::vector<com::Variant>& args) override;

    // Binds a context to the calling thread for its lifetime (restoring the one before).
    class Scope {
    public:
        explicit Scope(std::shared_ptr<ObjectContext> context);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::shared_ptr<ObjectContext> previous_;
    };

private:
    std::shared_ptr<Session> session_;
    std::shared_ptr<Application> application_;
    std::shared_ptr<Request> request_;
    std::shared_ptr<Response> response_;
    std::shared_ptr<Server> server_;
    std::unique_ptr<ReadMemo> memo_;
};

// The context bound to the calling thread; null when none is.
std::shared_ptr<ObjectContext> GetObjectContext();

// The answer of a read asked once per request: the one the current request's memo keeps under
// `key`, else what `read` answers (kept when the request keeps reads). Without a context or a
// memo it simply reads. What `read` raises passes through, and nothing is kept.
// The memo of the context bound to the calling thread; null when none is or it keeps no reads.
ReadMemo* boundReadMemo();

template <typename Read>
std::string readOnce(const std::string& key, Read&& read) {
    // A template, not a function object: asked for every link and menu entry, the read's
    // captures are then neither copied nor put on the heap.
    ReadMemo* memo = boundReadMemo();
    if (!memo) return read();
    if (const std::string* known = memo->find(key)) return *known;
    std::string answer = read();
    memo->keep(key, answer);
    return answer;
}

}  // namespace platform::asp
