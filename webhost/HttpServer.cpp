// HttpServer.cpp - HTTP/1.1 over Boost.Beast: accepting, reading with limits and deadlines,
// handing requests to the handler and writing the answers.
#include "webhost/HttpServer.h"

// Boost 1.74's coroutine header uses std::exchange without including <utility>.
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <sys/ioctl.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/com/NoCase.h"
#include "platform/com/PassedOver.h"
#include "webhost/ConnectionShare.h"
#include "webhost/ErrorPages.h"

namespace webhost {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using platform::com::iequals;

namespace {
class HttpConnection;

std::string text(beast::string_view v) { return std::string(v.data(), v.size()); }

// The Date header's value, made once a second by each thread that writes answers (the workers
// write them), so that they never wait for each other for it.
const std::string& httpDate() {
    thread_local std::time_t made = 0;
    thread_local std::string value;
    std::time_t now = std::time(nullptr);
    if (now != made) {
        std::tm tm{};
        gmtime_r(&now, &tm);
        char buf[64];
        std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
        value = buf;
        made = now;
    }
    return value;
}

// The threads that run requests: a request may block (database, files), so it never runs on an
// event loop's thread. A job goes to the worker that went idle last, whose caches still hold
// what requests use, and a worker that finds jobs waiting takes the next without sleeping; the
// workers idle longest stay asleep while fewer keep up.
class WorkerPool {
public:
    void start(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            slots_.push_back(std::make_unique<Slot>());
            threads_.emplace_back([this, slot = slots_.back().get()] { work(*slot); });
        }
    }
    void post(std::function<void()> job) {
        Slot* given = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (stopped_) return;
            if (idle_.empty()) {
                jobs_.push_back(std::move(job));
                return;
            }
            given = idle_.back();
            idle_.pop_back();
            given->job = std::move(job);
        }
        given->wake.notify_one();  // slots live as long as the pool
    }
    // True on one of this pool's threads.
    bool runsThisThread() const { return current == this; }
    bool jobsWaiting() {
        std::lock_guard lock(mutex_);
        return !jobs_.empty();
    }
    // Ends the threads after their current job; jobs not begun are dropped.
    void stop() {
        std::deque<std::function<void()>> dropped;
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
            dropped.swap(jobs_);
            idle_.clear();
        }
        for (auto& slot : slots_) slot->wake.notify_one();
        for (auto& t : threads_) t.join();
        threads_.clear();
        slots_.clear();
    }
    ~WorkerPool() { stop(); }

private:
    struct Slot {
        std::condition_variable wake;
        std::function<void()> job;  // handed to this worker while it sleeps
    };

    void work(Slot& slot) {
        current = this;
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                if (stopped_) return;
                if (!jobs_.empty()) {
                    job = std::move(jobs_.front());
                    jobs_.pop_front();
                } else {
                    idle_.push_back(&slot);
                    slot.wake.wait(lock, [&] { return stopped_ || slot.job; });
                    if (stopped_) return;  // a job handed over meanwhile is dropped with the pool
                    job = std::move(slot.job);
                    slot.job = nullptr;
                }
            }
            job();
        }
    }

    static thread_local const WorkerPool* current;  // the pool of the worker running here

    std::mutex mutex_;
    std::deque<std::function<void()>> jobs_;
    std::vector<Slot*> idle_;  // the worker idle shortest last
    std::vector<std::unique_ptr<Slot>> slots_;
    std::vector<std::thread> threads_;
    bool stopped_ = false;
};

thread_local const WorkerPool* WorkerPool::current = nullptr;

// True when the Transfer-Encoding headers name one coding, "chunked": the only body framing
// besides Content-Length that is read, so nothing else can decide where a body ends.
bool onlyChunked(const HttpRequest& r) {
    std::size_t codings = 0;
    for (std::size_t i = 0, n = r.headerCount("Transfer-Encoding"); i < n; ++i) {
        const std::string& value = r.header("Transfer-Encoding", i);
        std::size_t from = 0;
        while (from <= value.size()) {
            std::size_t comma = value.find(',', from);
            std::string coding = value.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
            std::size_t a = coding.find_first_not_of(" \t"), b = coding.find_last_not_of(" \t");
            coding = a == std::string::npos ? std::string() : coding.substr(a, b - a + 1);
            if (!coding.empty()) {
                if (!platform::com::iequals(coding, "chunked")) return false;
                ++codings;
            }
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
    }
    return codings == 1;
}

// The client address of a connection, as the request's phases and its log line name it: the
// socket's peer, an IPv4 client reached over IPv6 written as IPv4. Empty when the peer is gone.
std::string clientAddressOf(const tcp::socket& socket) {
    beast::error_code ec;
    auto endpoint = socket.remote_endpoint(ec);
    if (ec) return "";
    auto address = endpoint.address();
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    return address.to_string();
}

// A request body kept as it arrives: room is made as bytes come, never ahead for the length a
// client announces, so what a body holds of memory (and of the bodies' reservation, which counts
// its room) follows what was sent.
struct ArrivingBody {
    using value_type = std::string;

    class reader {
    public:
        template <bool isRequest, class Fields>
        reader(http::header<isRequest, Fields>&, value_type& body) : body_(body) {}
        void init(const boost::optional<std::uint64_t>& length, beast::error_code& ec) {
            announced_ = length ? *length : UINT64_MAX;
            ec = {};
        }
        template <class ConstBufferSequence>
        std::size_t put(const ConstBufferSequence& buffers, beast::error_code& ec) {
            const std::size_t n = asio::buffer_size(buffers);
            if (body_.size() + n > body_.capacity()) {
                // Twice the room, as a string grows, but never beyond the announced length.
                std::uint64_t room = std::max<std::uint64_t>(body_.size() + n, 2 * body_.capacity());
                body_.reserve(static_cast<std::size_t>(std::min(room, std::max<std::uint64_t>(announced_, body_.size() + n))));
            }
            for (auto b : beast::buffers_range_ref(buffers)) body_.append(static_cast<const char*>(b.data()), b.size());
            ec = {};
            return n;
        }
        void finish(beast::error_code& ec) { ec = {}; }

    private:
        value_type& body_;
        std::uint64_t announced_ = UINT64_MAX;
    };
};

bool isFormPost(const HttpRequest& r) {
    if (r.method != "POST") return false;
    std::string type = platform::com::asciiLowerCopy(r.header("Content-Type"));
    std::size_t at = type.find_first_not_of(" \t");
    return at != std::string::npos && type.compare(at, 33, "application/x-www-form-urlencoded") == 0;
}
}  // namespace

struct HttpServer::State {
    State(HttpLimits l, Handler h, RefusalPage r, Logger g)
        : limits(l), handler(std::move(h)), refusal(std::move(r)), logger(std::move(g)) {
        // A few event loops, each on one thread, share the connections: many threads on one
        // loop spend their time handing it to each other. A loop only reads requests and waits
        // (the workers write the answers), so one keeps up with many processors' requests; more
        // loops than that only sleep and wake for each request.
        unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        std::size_t loops = std::clamp<std::size_t>(cores / 8, 1, 4);
        for (std::size_t i = 0; i < loops; ++i) ios.push_back(std::make_unique<asio::io_context>(1));
        acceptor.emplace(*ios.front());
    }

    HttpLimits limits;
    Handler handler;
    RefusalPage refusal;
    Logger logger;
    std::atomic<bool> stopping{false};
    // The room of the bodies being read or held, in all and by client (ClientIdentity.h).
    std::mutex bodiesMutex;
    std::uint64_t bodiesHeld = 0;
    std::unordered_map<std::string, std::uint64_t> bodiesByClient;
    // Before the loop: connections still queued in it when it is destroyed unregister here.
    std::mutex mutex;
    std::condition_variable drained;
    std::unordered_map<HttpConnection*, std::weak_ptr<HttpConnection>> connections;
    std::unordered_map<std::string, std::size_t> perAddress;  // connections by clientKey

    std::vector<std::unique_ptr<asio::io_context>> ios;  // ios[0] also accepts
    std::size_t nextLoop = 0;
    std::optional<tcp::acceptor> acceptor;  // made once the loops exist
    std::optional<asio::steady_timer> acceptPause;
    // Last: its queued requests hold connections whose sockets need their loops.
    WorkerPool workers;
    WorkerPool quickWorkers;  // the requests limits.quick names

    void accept();
};

namespace {
class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    // Counted under `shareKey` in the server's perAddress, which the caller has done.
    HttpConnection(HttpServer::State& s, tcp::socket socket, std::string remote, std::string shareKey)
        : s_(s), socket_(std::move(socket)), timer_(socket_.get_executor()), remote_(std::move(remote)),
          shareKey_(std::move(shareKey)) {}

    ~HttpConnection() {
        letGoOfBody();
        std::lock_guard lock(s_.mutex);
        s_.connections.erase(this);
        if (auto counted = s_.perAddress.find(shareKey_); counted != s_.perAddress.end() && --counted->second == 0)
            s_.perAddress.erase(counted);
        if (s_.connections.empty()) s_.drained.notify_all();
    }

    asio::any_io_executor executor() { return socket_.get_executor(); }

    void start() {
        std::lock_guard lock(held_);
        beast::error_code ec;
        socket_.set_option(tcp::no_delay(true), ec);
        // Writes that cannot go on at once answer would_block, so a worker never waits for a
        // client; the connection's loop waits instead.
        socket_.non_blocking(true, ec);
        if (ec) return close();
        readRequest();
    }

    // On the connection's loop: a connection waiting for a request, or reading one, ends now;
    // one being answered ends after its answer.
    void shutdown() {
        std::lock_guard lock(held_);
        if (phase_ == Phase::Waiting || phase_ == Phase::Reading) close();
    }

private:
    enum class Phase { Waiting, Reading, Handling, Writing, Closed };

    // A completion handler that runs `step(connection, results...)` with the connection held:
    // the connection's loop and the worker that answers its request both touch its state.
    template <class Step>
    auto held(Step step) {
        return [self = shared_from_this(), step = std::move(step)](auto... results) {
            std::lock_guard lock(self->held_);
            step(*self, results...);
        };
    }

    void readRequest() {
        letGoOfBody();  // the last request's body is done with
        if (s_.stopping) return close();
        phase_ = Phase::Waiting;
        request_ = HttpRequest{};
        response_ = HttpResponse{};
        bodySent_ = 0;
        timedOut_ = false;
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(s_.limits.maxHeaderBytes));
        parser_->body_limit(s_.limits.maxBodyBytes);
        if (buffer_.size() > 0) return beginRequest();  // the next request came with the last one
        arm(s_.limits.idleTimeout);
        if (buffer_.capacity() == 0) {
            // A new connection holds no buffer until its client sends something.
            socket_.async_wait(tcp::socket::wait_read, held([](HttpConnection& c, beast::error_code ec) {
                if (ec || c.phase_ == Phase::Closed) return c.close();
                c.beginRequest();
            }));
            return;
        }
        // A connection kept alive reads into the room its last request left: a read waits for
        // the socket without the poller being told anew, as a wait would.
        socket_.async_read_some(buffer_.prepare(buffer_.capacity()),
                                held([](HttpConnection& c, beast::error_code ec, std::size_t n) {
                                    if (ec || n == 0 || c.phase_ == Phase::Closed) return c.close();
                                    c.buffer_.commit(n);
                                    c.beginRequest();
                                }));
    }

    void beginRequest() {
        phase_ = Phase::Reading;
        started_ = Clock::now();
        arm(s_.limits.requestTimeout);
        // A header already here whole is read at once; the reader waits only for what is missing.
        if (buffer_.size() > 0) {
            beast::error_code ec;
            buffer_.consume(parser_->put(buffer_.data(), ec));
            if (ec != http::error::need_more) return onHeader(ec);
        }
        http::async_read_header(socket_, buffer_, *parser_,
                                held([](HttpConnection& c, beast::error_code ec, std::size_t) { c.onHeader(ec); }));
    }

    // True when the read ended without a request to answer; answers a refusal where one is due.
    bool readFailed(beast::error_code ec) {
        if (!ec) return false;
        if (phase_ == Phase::Closed) return true;
        if (timedOut_) {
            refuse(408);
        } else if (ec == http::error::end_of_stream || ec == http::error::partial_message ||
                   ec == asio::error::connection_reset || ec == asio::error::operation_aborted || ec == asio::error::eof) {
            close();  // the client went away: nobody to answer
        } else if (ec == http::error::header_limit) {
            refuse(431);
        } else if (ec == http::error::body_limit) {
            refuse(413);
        } else {
            refuse(400);
        }
        return true;
    }

    void onHeader(beast::error_code ec) {
        const auto& message = parser_->get();
        if (parser_->is_header_done()) {
            request_.method = text(message.method_string());
            request_.target = text(message.target());
        }
        if (readFailed(ec)) return;
        request_.headers.reserve(16);
        for (const auto& field : message) {
            if (request_.headers.size() == s_.limits.maxHeaderCount) return refuse(431);
            request_.headers.push_back({text(field.name_string()), text(field.value())});
        }
        if (request_.target.size() > s_.limits.maxTargetBytes) return refuse(414);
        // HTTP/1.1 asks every request for the host it is meant for.
        if (message.version() >= 11 && request_.headerCount("Host") == 0) return refuse(400);
        const bool chunked = request_.headerCount("Transfer-Encoding") > 0;
        if (chunked && (!onlyChunked(request_) || request_.headerCount("Content-Length") > 0)) return refuse(400);
        // Only a post carries a body of any size; a form's is small, and so is what any other
        // method may bring.
        std::uint64_t limit = request_.method != "POST" || isFormPost(request_) ? s_.limits.maxFormBodyBytes
                                                                                : s_.limits.maxBodyBytes;
        auto length = parser_->content_length();
        if (length && *length > limit) return refuse(413);
        parser_->body_limit(limit);
        if (parser_->is_done()) return dispatch();
        if (iequals(request_.header("Expect"), "100-continue")) {
            static const std::string goOn = "HTTP/1.1 100 Continue\r\n\r\n";
            asio::async_write(socket_, asio::buffer(goOn), held([](HttpConnection& c, beast::error_code e, std::size_t) {
                if (e || c.phase_ == Phase::Closed) return c.close();
                c.readBody();
            }));
            return;
        }
        readBody();
    }

    // A piece at a time: what the body holds is reserved as it arrives, so a client that announces
    // much and sends little holds little, and one client holds only its share.
    void readBody() {
        http::async_read_some(socket_, buffer_, *parser_, held([](HttpConnection& c, beast::error_code ec, std::size_t) {
            if (c.readFailed(ec)) return;
            if (!c.holdBody(c.parser_->get().body().capacity())) return c.refuse(503);
            if (c.parser_->is_done()) return c.dispatch();
            c.readBody();
        }));
    }

    void dispatch() {
        disarm();
        phase_ = Phase::Handling;
        keepAlive_ = parser_->get().keep_alive();
        http10_ = parser_->get().version() < 11;
        request_.body = std::move(parser_->get().body());
        request_.remoteAddress = remote_;
        const bool quick = s_.limits.quick && s_.limits.quick(request_);
        WorkerPool& pool = quick ? s_.quickWorkers : s_.workers;
        // The next request of a client that sent it with the last one is answered by the worker
        // that answered that one, when it is a worker of the right pool and no other client's
        // request waits for one.
        if (answering_ && pool.runsThisThread() && !pool.jobsWaiting()) {
            answerNext_ = true;
            return;
        }
        pool.post([self = shared_from_this()] { self->handleOnWorker(); });
    }

    // On a worker: the request's phases, then the answer, written by the worker as far as the
    // client takes it at once (the connection's loop waits for what does not fit), and the wait
    // for the next request: no round through the loop between the request and its answer.
    void handleOnWorker() {
        for (;;) {
            try {
                s_.handler(request_, response_);
            } catch (...) {
                response_ = HttpResponse{};
                response_.status = 500;
                try {
                    s_.refusal(500, response_);
                } catch (...) {
                    platform::com::passOver("the client gets the bare 500 answer");
                }
            }
            if (response_.status < 100) response_.status = 200;
            std::lock_guard lock(held_);
            if (phase_ == Phase::Closed) return;
            answering_ = true;
            write();
            answering_ = false;
            if (!std::exchange(answerNext_, false)) return;
        }
    }

    // Makes the reservation of this connection's body `bytes` (it only grows while the body is
    // read); false when the bodies of all, or this client's share of them, leave no room now.
    bool holdBody(std::uint64_t bytes) {
        if (bytes <= holding_) return true;
        const std::uint64_t more = bytes - holding_;
        const bool many = s_.limits.sharesForMany && s_.limits.sharesForMany(remote_);
        std::lock_guard lock(s_.bodiesMutex);
        if (s_.bodiesHeld + more > s_.limits.maxBodiesHeld) return false;
        std::uint64_t& mine = s_.bodiesByClient[shareKey_];
        if (!many && mine + more > s_.limits.maxBodiesHeldPerAddress) {
            if (mine == 0) s_.bodiesByClient.erase(shareKey_);
            return false;
        }
        mine += more;
        s_.bodiesHeld += more;
        holding_ = bytes;
        return true;
    }
    void letGoOfBody() {
        if (holding_ > 0) {
            std::lock_guard lock(s_.bodiesMutex);
            s_.bodiesHeld -= holding_;
            if (auto mine = s_.bodiesByClient.find(shareKey_); mine != s_.bodiesByClient.end() && (mine->second -= holding_) == 0)
                s_.bodiesByClient.erase(mine);
            holding_ = 0;
        }
        request_.body.clear();
        request_.body.shrink_to_fit();
    }

    void refuse(int status) {
        disarm();
        keepAlive_ = false;
        refused_ = true;
        // What the client is still to send of a body it announced: read away after the answer.
        bodyLeft_ = 0;
        if (parser_ && parser_->is_header_done() && !parser_->is_done()) {
            if (auto left = parser_->content_length())  // what the parser has yet to see of it
                bodyLeft_ = *left > buffer_.size() ? *left - buffer_.size() : 0;
            else if (parser_->chunked())
                bodyLeft_ = UINT64_MAX;  // its end is not known ahead
        }
        // What arrived of a refused body is never used: its room goes back at once, not after the
        // linger.
        if (parser_) {
            std::string& arrived = parser_->get().body();
            arrived.clear();
            arrived.shrink_to_fit();
        }
        letGoOfBody();
        request_.remoteAddress = remote_;
        response_ = HttpResponse{};
        response_.status = status;
        try {
            s_.refusal(status, response_);
        } catch (...) {
            response_.body.clear();
        }
        write();
    }

    void write() {
        phase_ = Phase::Writing;
        if (s_.stopping) keepAlive_ = false;
        bool head = request_.method == "HEAD";
        int status = response_.status;
        bool noBody = status < 200 || status == 204 || status == 304;
        std::uint64_t size = response_.bodySize();

        // Written in place into the room the connection's last answer left (numbers short enough
        // to need no room of their own).
        head_.clear();
        head_ += "HTTP/1.1 ";
        head_ += std::to_string(status);
        head_ += ' ';
        head_ += reasonPhrase(status);
        head_ += "\r\n";
        bool dated = false;
        for (const auto& h : response_.headers) {
            dated = dated || iequals(h.name, "Date");
            head_.append(h.name).append(": ").append(h.value).append("\r\n");
        }
        if (!dated) head_.append("Date: ").append(httpDate()).append("\r\n");
        if (!noBody) {
            head_ += "Content-Length: ";
            head_ += std::to_string(size);
            head_ += "\r\n";
        }
        if (!keepAlive_) head_ += "Connection: close\r\n";
        else if (http10_) head_ += "Connection: keep-alive\r\n";
        head_ += "\r\n";

        headSent_ = 0;
        bodySent_ = 0;
        bodyToSend_ = head || noBody ? 0 : size;
        piece_ = {};
        answerBegan_ = Clock::now();
        takenAtLastLook_ = 0;
        sendMore();
    }

    // Sends what is left of the answer, a piece at a time, each as far as the socket takes it at
    // once; the connection's loop waits for room for the rest. Every piece the client takes sets
    // the deadline anew: a client that keeps reading gets the whole answer however long it takes,
    // one that stops is dropped once the write timeout passes without progress. A worker sends no
    // more than a few pieces before leaving the rest to the loop, so that it holds the connection
    // (which its loop may wait for) only briefly.
    void sendMore(std::size_t pieces = 4) {
        static constexpr std::size_t kPiece = 64 * 1024;
        for (; pieces > 0; --pieces) {
            std::array<asio::const_buffer, 2> parts;
            std::size_t count = 0;
            if (headSent_ < head_.size()) parts[count++] = asio::buffer(head_.data() + headSent_, head_.size() - headSent_);
            if (bodySent_ < bodyToSend_) {
                const auto left = static_cast<std::size_t>(std::min<std::uint64_t>(bodyToSend_ - bodySent_, kPiece));
                if (!response_.file) {
                    parts[count++] = asio::buffer(response_.body.data() + bodySent_, left);
                } else {
                    if (piece_.empty()) {
                        chunk_.resize(kPiece);
                        std::size_t got = response_.file->read(response_.fileFrom + bodySent_, chunk_.data(), left);
                        if (got == 0) {  // the file shrank meanwhile: the promised length cannot be kept
                            keepAlive_ = false;
                            return written(asio::error::broken_pipe);
                        }
                        piece_ = std::string_view(chunk_.data(), got);
                    }
                    parts[count++] = asio::buffer(piece_.data(), piece_.size());
                }
            }
            if (count == 0) return written({});
            beast::error_code ec;
            const std::size_t n = count == 1 ? socket_.write_some(parts[0], ec) : socket_.write_some(parts, ec);
            if (ec == asio::error::would_block || ec == asio::error::try_again) break;
            if (ec == asio::error::interrupted) continue;
            if (ec) return written(ec);
            sent(n);
        }
        arm(s_.limits.writeTimeout);
        socket_.async_wait(tcp::socket::wait_write, held([](HttpConnection& c, beast::error_code ec) {
            if (ec) return c.written(ec);
            if (c.phase_ == Phase::Closed) return c.written(asio::error::operation_aborted);
            c.sendMore();
        }));
    }

    void sent(std::size_t n) {
        const std::size_t ofHead = std::min(n, head_.size() - headSent_);
        headSent_ += ofHead;
        n -= ofHead;
        bodySent_ += n;
        if (response_.file) piece_.remove_prefix(n);
    }

    void written(beast::error_code ec) {
        disarm();
        try {
            s_.logger(Exchanged{request_, response_, bodySent_, Clock::now() - started_});
        } catch (...) {
            platform::com::passOver("the exchange goes unlogged");
        }
        response_.file.reset();
        piece_ = {};
        std::vector<char>().swap(chunk_);  // a connection kept alive holds no piece of a file
        if (!ec && refused_ && phase_ != Phase::Closed) return linger();
        if (ec || !keepAlive_ || s_.stopping || phase_ == Phase::Closed) return close();
        readRequest();
    }

    // After a refusal the client may still be sending what was refused, and many a client reads
    // the answer only once it has sent everything: what it sends is read away before closing, so
    // the refusal is not lost to a reset of the connection. The rest of an announced body is read
    // for as long as it keeps coming (each piece within the idle timeout, all within the linger
    // time), anything else for a moment.
    void linger() {
        phase_ = Phase::Waiting;
        beast::error_code ec;
        socket_.shutdown(tcp::socket::shutdown_send, ec);
        if (ec) return close();
        lingerEnd_ = Clock::now() + s_.limits.lingerTime;
        drain();
    }

    void drain() {
        const auto now = Clock::now();
        if (bodyLeft_ == 0) lingerEnd_ = std::min(lingerEnd_, now + std::chrono::milliseconds(1000));
        if (now >= lingerEnd_) return close();
        const auto end = std::chrono::duration_cast<std::chrono::milliseconds>(lingerEnd_ - now);
        arm(bodyLeft_ > 0 ? std::min(s_.limits.idleTimeout, end) : end);
        chunk_.resize(16 * 1024);
        socket_.async_read_some(asio::buffer(chunk_), held([](HttpConnection& c, beast::error_code ec, std::size_t n) {
            if (ec || c.phase_ == Phase::Closed) return c.close();
            c.bodyLeft_ -= std::min<std::uint64_t>(n, c.bodyLeft_);
            c.drain();
        }));
    }

    // One deadline at a time; a later arm or disarm makes an earlier one void. The timer is only
    // set again when the new deadline comes before its wake-up: a wake-up that finds the deadline
    // still ahead (or none) sleeps on or stops, so a request's phases cost the loop no timer calls.
    void arm(std::chrono::milliseconds after) {
        deadline_ = Clock::now() + after;
        if (!waking_ || timer_.expiry() > *deadline_) wakeAt(*deadline_);
    }

    void disarm() { deadline_.reset(); }

    void wakeAt(Clock::time_point at) {
        waking_ = true;
        timer_.expires_at(at);  // a wait set before ends aborted
        timer_.async_wait(held([mine = ++wakeUps_](HttpConnection& c, beast::error_code ec) {
            if (ec || mine != c.wakeUps_ || c.phase_ == Phase::Closed) return;
            c.waking_ = false;
            if (!c.deadline_) return;
            if (Clock::now() < *c.deadline_) return c.wakeAt(*c.deadline_);
            c.deadline_.reset();
            c.expired();
        }));
    }

    void expired() {
        if (phase_ == Phase::Reading) {
            timedOut_ = true;  // the read ends aborted and is answered 408
            beast::error_code ec;
            socket_.cancel(ec);
        } else if (phase_ == Phase::Writing) {
            if (auto more = stillTaking()) return arm(*more);
            close();
        } else if (phase_ == Phase::Waiting) {
            close();
        }
    }

    // The answer's bytes the client's side has taken: handed to the socket and acknowledged by
    // the client's system, whether or not its program has read them yet.
    std::uint64_t takenByClient() {
        int queued = 0;  // handed to the socket, not yet acknowledged
        if (::ioctl(socket_.native_handle(), TIOCOUTQ, &queued) != 0 || queued < 0) return takenAtLastLook_;
        const std::uint64_t handed = headSent_ + bodySent_;
        return handed > static_cast<std::uint64_t>(queued) ? handed - static_cast<std::uint64_t>(queued) : 0;
    }

    // A write that has taken no bytes for the write timeout is not yet a stalled client: the
    // client's system may have acknowledged more meanwhile (the socket takes more only once a good
    // part of its queue is free), or it may hold much of the answer in its own buffer, which
    // it opens again only once its program has read a good part of it: megabytes, at a steady
    // reader's pace many seconds. Such a client has the time to read what it took at the slowest
    // pace a reader keeps; answers how much longer it may take, nothing when it has stalled.
    std::optional<std::chrono::milliseconds> stillTaking() {
        static constexpr std::uint64_t kSlowestReader = 64 * 1024;  // bytes a second
        const std::uint64_t taken = takenByClient();
        if (taken > takenAtLastLook_) {
            takenAtLastLook_ = taken;
            return s_.limits.writeTimeout;
        }
        const auto readBy = answerBegan_ + std::chrono::milliseconds(taken * 1000 / kSlowestReader) + s_.limits.writeTimeout;
        const auto now = Clock::now();
        if (now >= readBy) return std::nullopt;
        return std::chrono::duration_cast<std::chrono::milliseconds>(readBy - now) + std::chrono::milliseconds(1);
    }

    void close() {
        if (phase_ == Phase::Closed) return;
        phase_ = Phase::Closed;
        beast::error_code ec;
        socket_.shutdown(tcp::socket::shutdown_both, ec);
        socket_.close(ec);
        disarm();
        timer_.cancel();  // the wait holds the connection
    }

    HttpServer::State& s_;
    // Held by whoever touches what follows: the connection's loop, or the worker answering it.
    std::mutex held_;
    tcp::socket socket_;
    asio::steady_timer timer_;
    std::optional<Clock::time_point> deadline_;
    bool waking_ = false;  // a wait is set for the timer's expiry
    std::uint64_t wakeUps_ = 0;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<ArrivingBody>> parser_;
    Phase phase_ = Phase::Waiting;
    bool timedOut_ = false;
    bool answering_ = false;   // a worker writes the answer, and may read the next request
    bool answerNext_ = false;  // ... which it then answers too
    bool refused_ = false;
    bool keepAlive_ = false;
    bool http10_ = false;
    std::string remote_;
    std::string shareKey_;
    Clock::time_point started_ = Clock::now();
    HttpRequest request_;
    HttpResponse response_;
    std::string head_;
    std::vector<char> chunk_;
    std::string_view piece_;  // of chunk_: what is read of the file and not yet sent
    std::size_t headSent_ = 0;
    std::uint64_t bodySent_ = 0;
    std::uint64_t bodyToSend_ = 0;
    std::uint64_t holding_ = 0;  // of the bodies' room, in all and in the client's share
    std::uint64_t bodyLeft_ = 0;  // of a refused body, still to come
    Clock::time_point lingerEnd_;
    Clock::time_point answerBegan_;
    std::uint64_t takenAtLastLook_ = 0;  // of the answer, by the client's side, when the deadline last passed
};
}  // namespace

void HttpServer::State::accept() {
    asio::io_context& loop = *ios[nextLoop];
    nextLoop = (nextLoop + 1) % ios.size();
    acceptor->async_accept(loop, [this](beast::error_code ec, tcp::socket socket) {
        if (stopping || !acceptor->is_open()) return;
        if (ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space || ec == asio::error::no_memory) {
            // Out of file descriptors: wait a little rather than spin on the listening socket.
            acceptPause.emplace(*ios.front(), std::chrono::milliseconds(50));
            acceptPause->async_wait([this](beast::error_code) {
                if (!stopping) accept();
            });
            return;
        }
        if (!ec) {
            std::shared_ptr<HttpConnection> connection;
            std::string remote = clientAddressOf(socket);
            std::string key = clientKey(remote);
            {
                std::lock_guard lock(mutex);
                auto counted = perAddress.find(key);
                const std::size_t held = counted == perAddress.end() ? 0 : counted->second;
                const bool many = limits.sharesForMany && limits.sharesForMany(remote);
                if (connections.size() < limits.maxConnections && (many || held < limits.maxConnectionsPerAddress)) {
                    ++perAddress[key];
                    connection = std::make_shared<HttpConnection>(*this, std::move(socket), std::move(remote), std::move(key));
                    connections.emplace(connection.get(), connection);
                }
            }
            if (connection) {
                asio::dispatch(connection->executor(), [connection] { connection->start(); });
            } else {
                beast::error_code ignored;
                socket.close(ignored);
            }
        }
        accept();
    });
}

HttpServer::HttpServer(HttpLimits limits, Handler handler, RefusalPage refusal, Logger logger)
    : state_(std::make_unique<State>(limits, std::move(handler), std::move(refusal), std::move(logger))) {}

HttpServer::~HttpServer() = default;

int HttpServer::bind(const std::string& address, int port, std::string& error) {
    auto& s = *state_;
    beast::error_code ec;
    tcp::endpoint endpoint;
    auto literal = asio::ip::make_address(address, ec);
    if (!ec) {
        endpoint = tcp::endpoint(literal, static_cast<unsigned short>(port));
    } else {
        tcp::resolver resolver(*s.ios.front());
        auto found = resolver.resolve(address, std::to_string(port), ec);
        if (ec || found.empty()) {
            error = "the address " + address + " is not known";
            return -1;
        }
        endpoint = *found.begin();
    }
    // Only the address is reused (a restart need not wait for old connections to time out);
    // the port is never shared with another listener.
    s.acceptor->open(endpoint.protocol(), ec);
    if (!ec) s.acceptor->set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) s.acceptor->bind(endpoint, ec);
    if (!ec) s.acceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        error = ec.message();
        beast::error_code ignored;
        s.acceptor->close(ignored);
        return -1;
    }
    return s.acceptor->local_endpoint().port();
}

void HttpServer::serve() {
    auto& s = *state_;
    if (s.stopping || !s.acceptor->is_open()) return;
    s.workers.start(s.limits.threads);
    if (s.limits.quick) s.quickWorkers.start(s.limits.quickThreads);
    s.accept();
    auto run = [](asio::io_context& io) {
        auto work = asio::make_work_guard(io);  // a loop without connections waits for some
        for (;;) {
            try {
                io.run();
                return;
            } catch (...) {
                platform::com::passOver(
                    "a handler's failure is answered where it happens; anything else must not end serving");
            }
        }
    };
    std::vector<std::thread> loops;
    for (std::size_t i = 1; i < s.ios.size(); ++i) loops.emplace_back(run, std::ref(*s.ios[i]));
    run(*s.ios.front());
    for (auto& t : loops) t.join();
    s.workers.stop();
    s.quickWorkers.stop();
}

void HttpServer::stop() {
    auto& s = *state_;
    if (s.stopping.exchange(true)) return;
    asio::post(*s.ios.front(), [&s] {
        beast::error_code ignored;
        s.acceptor->close(ignored);
        if (s.acceptPause) s.acceptPause->cancel();
    });
    std::vector<std::shared_ptr<HttpConnection>> open;
    {
        std::lock_guard lock(s.mutex);
        for (auto& [raw, weak] : s.connections)
            if (auto c = weak.lock()) open.push_back(std::move(c));
    }
    // Outside the lock: the last hold of a connection unregisters it, which takes the lock.
    for (auto& c : open) asio::post(c->executor(), [c] { c->shutdown(); });
    open.clear();
    std::unique_lock lock(s.mutex);
    s.drained.wait_for(lock, s.limits.stopGrace, [&s] { return s.connections.empty(); });
    lock.unlock();
    for (auto& io : s.ios) io->stop();
}

}  // namespace webhost
