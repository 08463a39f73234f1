// ChangeListener.cpp - the listening session's thread over libpq.
#include "platform/ado/ChangeListener.h"

#include <libpq-fe.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/ado/SharedReads.h"

namespace platform::ado::detail {

namespace {
// A ping not back within this is taken for a session that no longer answers.
constexpr auto kListenerPingWait = std::chrono::milliseconds(2000);

struct FinishListening {
    void operator()(PGconn* c) const { PQfinish(c); }
};
struct ClearListened {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Listened = std::unique_ptr<PGresult, ClearListened>;
}  // namespace

ChangeListener::ChangeListener(SharedReads& store, Keywords keywords)
    : store_(store), keywords_(std::move(keywords)) {
    // Told apart from the host's own sessions on the server.
    keywords_.emplace_back("application_name", "vorpix changes");
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([this] { run(); });
}

ChangeListener::~ChangeListener() {
    stop_ = true;
    wake();
    if (thread_.joinable()) thread_.join();
    if (wake_ >= 0) close(wake_);
}

void ChangeListener::wake() {
    const std::uint64_t one = 1;
    if (wake_ < 0) return;
    // A full counter has woken the thread already.
    [[maybe_unused]] const auto written = write(wake_, &one, sizeof one);
}

void ChangeListener::giveUpSession() {
    giveUp_ = true;
    wake();
}

void ChangeListener::pause(int milliseconds) {
    pollfd p{wake_, POLLIN, 0};
    poll(&p, 1, milliseconds);
    std::uint64_t drained;
    while (read(wake_, &drained, sizeof drained) > 0) {
    }
}

PGconn* ChangeListener::connect(const std::vector<const char*>& keys, const std::vector<const char*>& values) {
    // Made step by step, so that a host that stops while the server does not answer need not
    // wait for the connection's time-out; bounded by that time-out all the same.
    int seconds = 10;
    for (std::size_t i = 0; keys[i]; ++i)
        if (std::strcmp(keys[i], "connect_timeout") == 0) seconds = std::max(2, std::atoi(values[i]));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    PGconn* conn = PQconnectStartParams(keys.data(), values.data(), 1);
    if (!conn || PQstatus(conn) == CONNECTION_BAD) return conn;
    for (PostgresPollingStatusType step = PGRES_POLLING_WRITING;;) {
        if (step == PGRES_POLLING_OK || step == PGRES_POLLING_FAILED || stop_) return conn;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return conn;
        pollfd fds[2] = {{PQsocket(conn), static_cast<short>(step == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0},
                         {wake_, POLLIN, 0}};
        if (poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) return conn;
        if (fds[0].revents) step = PQconnectPoll(conn);
        if (fds[1].revents & POLLIN) {
            std::uint64_t drained;
            while (read(wake_, &drained, sizeof drained) > 0) {
            }
        }
    }
}

void ChangeListener::run() {
    std::vector<const char*> keys, values;
    for (const auto& [k, v] : keywords_) keys.push_back(k.c_str()), values.push_back(v.c_str());
    keys.push_back(nullptr);
    values.push_back(nullptr);
    int backoff = 50;
    while (!stop_) {
        std::unique_ptr<PGconn, FinishListening> conn(connect(keys, values));
        std::vector<std::string> covered;
        bool up = conn && PQstatus(conn.get()) == CONNECTION_OK;
        if (up) {
            // What the server says when it ends the session is seen as the session's end.
            PQsetNoticeProcessor(conn.get(), [](void*, const char*) {}, nullptr);
            const std::string listen = "LISTEN " + std::string(kChangesChannel);
            Listened l(PQexec(conn.get(), listen.c_str()));
            up = PQresultStatus(l.get()) == PGRES_COMMAND_OK;
        }
        if (up) {
            // The tables of this schema whose every change of rows notifies, at the end of each
            // statement (insert, update, delete and truncate), read after listening began; a
            // trigger enabled for replicas only fires for no ordinary session.
            const std::string tables =
                "select c.relname from pg_trigger t join pg_class c on c.oid = t.tgrelid where t.tgname = '" +
                std::string(kChangesTrigger) +
                "' and c.relnamespace = current_schema()::regnamespace and c.relkind in ('r', 'p') "
                "and t.tgenabled in ('O', 'A') and (t.tgtype::int & 61) = 60";
            Listened r(PQexec(conn.get(), tables.c_str()));
            Listened named(PQexec(conn.get(), "select current_schema()"));
            up = PQresultStatus(named.get()) == PGRES_TUPLES_OK && PQntuples(named.get()) == 1 &&
                 !PQgetisnull(named.get(), 0, 0);
            if (up) schema_ = std::string(PQgetvalue(named.get(), 0, 0)) + ".";
            up = up && PQresultStatus(r.get()) == PGRES_TUPLES_OK;
            if (up)
                for (int row = 0; row < PQntuples(r.get()); ++row) covered.emplace_back(PQgetvalue(r.get(), row, 0));
        }
        if (!up || stop_) {
            conn.reset();
            if (!stop_) pause(backoff);
            backoff = std::min(backoff * 2, 2000);
            continue;
        }
        backoff = 50;
        giveUp_ = false;
        process_ = PQbackendPID(conn.get());
        store_.listening(std::move(covered));
        serve(conn.get());
        process_ = 0;
        store_.notListening();
    }
}

void ChangeListener::serve(void* session) {
    auto* conn = static_cast<PGconn*>(session);
    // A change of the schema may have brought tables with the trigger (or taken it from some):
    // the session ends, and the next reads which tables carry it.
    bool renew = false;
    auto takeNotifications = [&] {
        while (PGnotify* n = PQnotifies(conn)) {
            // Named with its schema: the same names in the database's other schemas are other tables.
            const std::string_view said(n->extra);
            if (kChangesChannel == n->relname && said.substr(0, schema_.size()) == schema_) {
                const std::string_view table = said.substr(schema_.size());
                store_.changed(table);
                renew = renew || table == kEverythingChanged;
            }
            PQfreemem(n);
        }
    };
    std::uint64_t pinging = 0;  // the ticket the ping on its way answers; 0: none on its way
    auto sentAt = std::chrono::steady_clock::now();
    while (!stop_ && !giveUp_) {
        if (!pinging) {
            if (const std::uint64_t wanted = store_.pingWanted()) {
                // An empty query: the server answers it after the notifications before it.
                if (!PQsendQuery(conn, "")) return;
                pinging = wanted;
                sentAt = std::chrono::steady_clock::now();
            }
        }
        if (PQflush(conn) < 0) return;
        pollfd fds[2] = {{PQsocket(conn), POLLIN, 0}, {wake_, POLLIN, 0}};
        int wait = -1;
        if (pinging) {
            const auto left = kListenerPingWait - (std::chrono::steady_clock::now() - sentAt);
            wait = static_cast<int>(std::max<long long>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(left).count()));
        }
        const int ready = poll(fds, 2, wait);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (ready == 0) return;  // the ping is lost: this session no longer tells
        if (fds[1].revents & POLLIN) {
            std::uint64_t drained;
            while (read(wake_, &drained, sizeof drained) > 0) {
            }
        }
        if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
            if (!PQconsumeInput(conn)) return;
            while (!PQisBusy(conn)) {
                Listened r(PQgetResult(conn));
                if (!r) {
                    if (pinging) {
                        takeNotifications();  // those before the answer, all in hand now
                        store_.pinged(pinging);
                        pinging = 0;
                    }
                    break;
                }
                if (PQresultStatus(r.get()) == PGRES_FATAL_ERROR) return;
            }
            takeNotifications();
            if (renew || PQstatus(conn) != CONNECTION_OK) return;
        }
    }
}

}  // namespace platform::ado::detail
