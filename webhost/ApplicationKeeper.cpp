// ApplicationKeeper.cpp - the keeper's thread.
#include "webhost/ApplicationKeeper.h"

#include <exception>

#include "platform/asp/ObjectContext.h"
#include "platform/asp/Server.h"
#include "platform/com/ComError.h"
#include "webhost/SiteLibrary.h"
#include "webhost/WebApplication.h"

namespace webhost {

// The thread starts inside the initializer list and uses the mutex, the condition and both flags
// at once. That works because thread_ is declared last in the class; it must stay there.
ApplicationKeeper::ApplicationKeeper(WebApplication& app) : app_(app), thread_([this] { run(); }) {}

ApplicationKeeper::~ApplicationKeeper() {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // The join comes before endApplication so that the two library calls cannot overlap, and
    // because failing_ is used without the lock.
    thread_.join();
    call(&endApplication, "ending the web application");
}

bool ApplicationKeeper::call(void (*member)(), const char* what) {
    std::string failure;
    try {
        // There is no session, request or response here, just the application and a server object.
        // The scope ends with the try block.
        auto context = std::make_shared<platform::asp::ObjectContext>(
            nullptr, app_.application, nullptr, nullptr, std::make_shared<platform::asp::MemoryServer>(app_.webRoot));
        platform::asp::ObjectContext::Scope scope(context);
        member();
    } catch (const platform::com::ComError& e) {
        failure = e.description();
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "unknown failure";
    }
    if (failure.empty()) {
        if (failing_) app_.log.note(std::string(what) + " works again");
        failing_ = false;
        return true;
    }
    if (!failing_) app_.log.note(std::string(what) + " failed (tried again every few seconds): " + failure);
    failing_ = true;
    return false;
}

void ApplicationKeeper::run() {
    std::unique_lock<std::mutex> hold(mutex_);
    while (!stopping_) {
        // The lock is released during the call, so the destructor can set stopping_ while a long
        // round runs.
        hold.unlock();
        call(&keepApplication, "looking after the web application");
        hold.lock();
        // The condition wakes the wait at once on stopping; otherwise the next round starts after
        // kKeepEvery.
        wake_.wait_for(hold, kKeepEvery, [this] { return stopping_; });
    }
}

}  // namespace webhost
