// ChangeListener.h - the one session of a process that listens for the tables' changes of one
// PostgreSQL database, for its SharedReads; internal to platform/ado.
//
// A thread of its own holds the session: it listens on kChangesChannel, reads which tables carry
// the trigger, tells the store each notification, and answers the views' pings: an empty query
// sent after they asked, whose answer the server sends only after every notification committed
// before it (views waiting at once share one). A session that fails, or a ping that does not come
// back, makes the store stop being used (and empty) until a new session listens.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct pg_conn;  // libpq's session, kept out of the header

namespace platform::ado::detail {

class SharedReads;

class ChangeListener {
public:
    using Keywords = std::vector<std::pair<std::string, std::string>>;
    ChangeListener(SharedReads& store, Keywords keywords);
    ~ChangeListener();
    ChangeListener(const ChangeListener&) = delete;
    ChangeListener& operator=(const ChangeListener&) = delete;

    // A view waits for a ping.
    void wake();
    // The session is not to be trusted any more: it is closed and a new one made.
    void giveUpSession();
    // The server process of the session listening now; 0 while none listens.
    int process() const { return process_.load(); }

private:
    // The listening session, begun; its status tells whether it is up (not when stopping).
    ::pg_conn* connect(const std::vector<const char*>& keys, const std::vector<const char*>& values);
    void run();
    void serve(void* conn);
    void pause(int milliseconds);

    SharedReads& store_;
    Keywords keywords_;
    std::string schema_;  // the session's schema and a dot, before the names it is told
    int wake_ = -1;  // an eventfd: a ping is wanted, or the thread is to stop
    std::atomic<bool> stop_{false};
    std::atomic<bool> giveUp_{false};
    std::atomic<int> process_{0};
    std::thread thread_;  // last: it runs over the members above
};

}  // namespace platform::ado::detail
