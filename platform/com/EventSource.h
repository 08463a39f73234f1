// EventSource.h - an event of an object: a list of handlers raised synchronously, in the order
// they were connected, on the thread that raises it.
//
// Arguments declared as references let a handler answer back (a Cancel flag, say). A handler may
// disconnect itself or others while the event is being raised; those it removed are not called.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform::com {

template <typename... Args>
class EventSource {
public:
    using Handler = std::function<void(Args...)>;
    using Token = std::size_t;

    Token connect(Handler handler) {
        Token token = ++last_;
        handlers_.push_back(std::make_shared<Slot>(Slot{token, std::move(handler), true}));
        return token;
    }

    void disconnect(Token token) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
            if ((*it)->token == token) {
                (*it)->live = false;
                handlers_.erase(it);
                return;
            }
        }
    }

    void clear() {
        for (auto& slot : handlers_) slot->live = false;
        handlers_.clear();
    }

    std::size_t size() const { return handlers_.size(); }

    void raise(Args... args) const {
        if (handlers_.empty()) return;
        // A lone handler, the common case, is held for the call without a copy of the list.
        if (handlers_.size() == 1) {
            const auto slot = handlers_.front();
            if (slot->live) slot->handler(std::forward<Args>(args)...);
            return;
        }
        auto snapshot = handlers_;
        for (auto& slot : snapshot)
            if (slot->live) slot->handler(std::forward<Args>(args)...);
    }

private:
    struct Slot {
        Token token;
        Handler handler;
        bool live;
    };
    std::vector<std::shared_ptr<Slot>> handlers_;
    Token last_ = 0;
};

}  // namespace platform::com
