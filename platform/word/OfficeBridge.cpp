// OfficeBridge.cpp - the word processor session over the UNO bridge process: its start, the
// line protocol (tab-separated fields, escaped), the calls that wait for their answer and the
// reader thread that hands answers to the calls and events to the dispatcher.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/com/ComError.h"
#include "platform/com/PassedOver.h"
#include "platform/word/WordProcessor.h"

// Drives a child Python process over two pipes: a call becomes one numbered line on the child's
// input, and the reader thread matches the answer line back to it by that number. Calling threads
// and the reader meet in a set of flags and an answer map under one mutex, with a condition
// variable to wake whoever waits. Start must have succeeded before a call can pass, and once the
// session has ended, quit or hung, calls fail without writing anything. Shutdown undoes Start in a
// fixed order and is reached from a failed start, from Quit and from the destructor.
extern char** environ;

namespace platform::word {

namespace {

namespace fs = std::filesystem;
using com::ComError;

// A full path is needed, since posix_spawn does not search PATH.
constexpr const char* kPython = "/usr/bin/python3";

// Tab separates fields and a line feed ends a request, so neither may appear raw inside a field.
// The backslash is doubled so that Fields can tell a literal backslash followed by t from an
// escaped tab.
std::string Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            default: out += c;
        }
    }
    return out;
}

// The reverse of Escape. It starts with one field, so an empty line gives one empty field, never
// an empty list. A backslash before any other character yields that character, and a lone one at
// the end of the line stays as it is.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            out.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            const char n = line[++i];
            out.back() += n == 't' ? '\t' : n == 'r' ? '\r' : n == 'n' ? '\n' : n;
        } else {
            out.back() += c;
        }
    }
    return out;
}

// The bridge script: beside the program first (an installed editor), else in the source tree.
std::string BridgeScript() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path beside = self.parent_path() / "office_bridge.py";
        if (fs::is_regular_file(beside, ec)) return beside.string();
    }
    return VORPIX_WORD_BRIDGE;
}

// Queued events hold the session by weak pointer, which works only while a shared_ptr owns it;
// StartWordProcessor creates it that way.
class OfficeSession : public WordSession, public std::enable_shared_from_this<OfficeSession> {
public:
    explicit OfficeSession(const StartOptions& options) : options_(options) {}
    ~OfficeSession() override { Shutdown(); }

    void Start() {
        int toChild[2], fromChild[2];
        // Close-on-exec keeps the parent's pipe ends out of the child. A child holding the write
        // end of its own input would never see that input end, which is how Shutdown asks it to
        // finish.
        if (pipe2(toChild, O_CLOEXEC) != 0) Fail("the bridge's pipes could not be made");
        if (pipe2(fromChild, O_CLOEXEC) != 0) {
            close(toChild[0]), close(toChild[1]);
            Fail("the bridge's pipes could not be made");
        }
        // The word processor's profile: made here, so that the session's end removes it whatever
        // became of the processes.
        std::string folder = (fs::temp_directory_path() / "vorpix-word-XXXXXX").string();
        if (!mkdtemp(folder.data())) {
            close(toChild[0]), close(toChild[1]), close(fromChild[0]), close(fromChild[1]);
            Fail("the word processor's profile folder could not be made");
        }
        profile_ = folder;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The duplicates at 0 and 1 do not carry the close-on-exec flag, so just these two ends
        // survive into the bridge.
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        // A process group of its own: the bridge and the word processor it starts end together.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        // Group 0 means the child leads a new group whose id is its own pid; Shutdown relies on
        // that when it signals -pid_.
        posix_spawnattr_setpgroup(&attributes, 0);
        const std::string script = options_.bridge.empty() ? BridgeScript() : options_.bridge;
        std::vector<std::string> args = {kPython, script, "--profile", profile_};
        if (options_.visible) args.push_back("--visible");
        std::vector<char*> argv;
        // The pointers lead into the strings of args, so args must be complete before this loop: a
        // later push_back could move the strings.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid_, kPython, &actions, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        close(toChild[0]);
        // With this write end still open here, the reader would never see the end of the output
        // after the bridge has gone.
        close(fromChild[1]);
        if (rc != 0) {
            close(toChild[1]), close(fromChild[0]);
            // Nothing was spawned, so the destructor's Shutdown must find no process to wait for
            // or kill.
            pid_ = 0;
            RemoveProfile();
            Fail("the bridge did not start");
        }
        out_ = toChild[1];
        in_ = fromChild[0];
        // Requests are written against the call's time limit, never blocking past it.
        fcntl(out_, F_SETFL, fcntl(out_, F_GETFL) | O_NONBLOCK);
        reader_ = std::thread([this] { Read(); });
        std::unique_lock lock(mutex_);
        // A "failed" line stores its reason but does not end this wait; the end of the bridge's
        // output or the time limit does, and the stored reason is then reported.
        if (!cv_.wait_for(lock, options_.startLimit, [&] { return started_ || ended_; }) || !started_) {
            const std::string why = failure_.empty() ? "the word processor did not start" : failure_;
            // Shutdown takes the same mutex and joins the reader, which needs it too, so holding
            // it here would deadlock.
            lock.unlock();
            Shutdown();
            Fail(why);
        }
    }

    std::string Version() override { return Call({"version"}); }
    std::string NewWebDocument(const std::string& html) override { return Call({"new", html}); }
    std::string DocumentHtml(const std::string& document) override {
        try {
            return Call({"text", document});
        } catch (const ComError&) {
            // A document that has closed answers the text it had then.
            std::lock_guard lock(mutex_);
            // Any ComError leads here, a timeout or an ended session included, so the stored text
            // can answer for those as well. Without a stored text the error goes on to the caller.
            if (auto it = lastText_.find(document); it != lastText_.end()) return it->second;
            throw;
        }
    }
    void SetDocumentHtml(const std::string& document, const std::string& html) override {
        Call({"settext", document, html});
    }
    bool IsOpen(const std::string& document) override { return Call({"alive", document}) == "1"; }
    int DocumentCount() override { return std::stoi(Call({"count"})); }
    void Close(const std::string& document) override { Call({"close", document}); }
    void Activate(const std::string& document) override { Call({"show", document}); }
    std::string TemporaryFileFolder() override { return Call({"tempdir"}); }
    void Quit() override {
        // A hung session still counts as alive, but its quit call fails at once, and Shutdown then
        // takes the process group down.
        if (Alive()) {
            try {
                Call({"quit"});
            } catch (const ComError&) {
                platform::com::passOver("the word processor is left to end by itself");
            }
        }
        Shutdown();
    }
    bool Alive() const override {
        std::lock_guard lock(mutex_);
        return started_ && !ended_ && !quit_;
    }
    std::string ConnectionPipe() const override { return pipeName_; }

private:
    [[noreturn]] static void Fail(const std::string& why) {
        throw ComError(com::err::CannotCreateObject, "ActiveX component can't create object: " + why);
    }

    // Takes mutex_ itself, so the caller must have released it.
    [[noreturn]] void Unanswered() {
        // A request left half written, or an answer that may still come, would be read as the
        // next call's: the session is of no further use.
        {
            std::lock_guard lock(mutex_);
            hung_ = true;
        }
        throw ComError(com::err::Application, "The word processor did not answer.");
    }

    // Writes the whole line before the deadline, waiting while the bridge reads none.
    void WriteLine(const std::string& line, std::chrono::steady_clock::time_point deadline) {
        for (std::size_t done = 0; done < line.size();) {
            const ssize_t n = write(out_, line.data() + done, line.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            // A signal interrupted the write before any byte was taken, so the same bytes are
            // tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                throw ComError(com::err::ObjectNotSet, "The word processor has ended.");
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) Unanswered();
            pollfd ready{out_, POLLOUT, 0};
            // Each wait lasts at most a second, then the write is tried again and the deadline
            // checked: with 60000 ms left it polls for 1000, with 300 left for 300.
            const int polled = poll(&ready, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
            if (polled > 0 && (ready.revents & (POLLERR | POLLHUP)))
                throw ComError(com::err::ObjectNotSet, "The word processor has ended.");
        }
    }

    std::string Call(std::vector<std::string> fields) {
        // One deadline covers the whole call, so time spent writing the request is taken from the
        // time left for the answer.
        const auto deadline = std::chrono::steady_clock::now() + options_.callLimit;
        std::unique_lock lock(mutex_);
        if (!started_ || ended_ || quit_) throw ComError(com::err::ObjectNotSet, "The word processor has ended.");
        if (hung_) throw ComError(com::err::Application, "The word processor did not answer.");
        // The number ties the answer to its caller. If lastId_ was 6, a count request goes out as
        // 7, a tab, "count" and a line feed, and the reader files the answer under "7".
        const std::string id = std::to_string(++lastId_);
        std::string line = id;
        for (const auto& f : fields) line += "\t" + Escape(f);
        line += "\n";
        // The reader needs this mutex to store answers. Held during a long write, it could stop
        // the reader, fill the bridge's output pipe and so keep the bridge from reading the
        // request.
        lock.unlock();
        {
            // One request on the pipe at a time: a line is never mixed with another caller's.
            std::lock_guard writing(writeMutex_);
            WriteLine(line, deadline);
        }
        lock.lock();
        if (!cv_.wait_until(lock, deadline, [&] { return answers_.count(id) || ended_; })) {
            lock.unlock();
            Unanswered();
        }
        auto it = answers_.find(id);
        // An answer that arrived before the end is still used; just a call without one reports
        // that the word processor has ended.
        if (it == answers_.end()) throw ComError(com::err::ObjectNotSet, "The word processor has ended.");
        auto [ok, value] = it->second;
        answers_.erase(it);
        if (fields.front() == "quit") quit_ = true;
        if (!ok) throw ComError(com::err::Application, value);
        return value;
    }

    // Called without mutex_ held, since a handler may call back into the session. Without a
    // dispatcher the event runs on the reader thread, where a handler that waits for an answer
    // blocks the one thread that could read it.
    void Deliver(std::function<void()> event) {
        if (options_.dispatch) options_.dispatch(std::move(event));
        else event();
    }

    void Read() {
        std::string buffer;
        char chunk[65536];
        for (;;) {
            const ssize_t n = read(in_, chunk, sizeof chunk);
            if (n <= 0) break;
            buffer.append(chunk, static_cast<std::size_t>(n));
            // A chunk may hold several lines or end inside one; the unfinished rest stays in the
            // buffer until its line feed arrives.
            for (std::size_t end; (end = buffer.find('\n')) != std::string::npos;) {
                const std::string line = buffer.substr(0, end);
                buffer.erase(0, end + 1);
                Handle(Fields(line));
            }
        }
        bool raise = false;
        {
            std::lock_guard lock(mutex_);
            // The output has ended, perhaps without a quit event. Quitting is raised here just
            // when the session had started and no such event came first.
            raise = started_ && !ended_ && !quitRaised_;
            ended_ = true;
            quitRaised_ = true;
        }
        cv_.notify_all();
        if (raise) RaiseQuit();
    }

    void RaiseQuit() {
        // A queued event neither keeps the session alive nor touches one already destroyed: the
        // lock then fails and nothing is raised.
        std::weak_ptr<OfficeSession> self = weak_from_this();
        Deliver([self] {
            if (auto s = self.lock()) s->Quitting.raise();
        });
    }

    // Answers read R, number, 1 or another mark for failure, value; events read E, name, details.
    // So R, 7, 1, 7.4 gives call 7 the value "7.4". Lines of any other shape are dropped.
    void Handle(const std::vector<std::string>& f) {
        if (f.size() >= 3 && f[0] == "R") {
            {
                std::lock_guard lock(mutex_);
                answers_[f[1]] = {f[2] == "1", f.size() > 3 ? f[3] : std::string()};
            }
            cv_.notify_all();
            return;
        }
        if (f.size() < 2 || f[0] != "E") return;
        if (f[1] == "ready") {
            {
                std::lock_guard lock(mutex_);
                started_ = true;
                pipeName_ = f.size() > 2 ? f[2] : std::string();
            }
            cv_.notify_all();
        } else if (f[1] == "failed") {
            {
                std::lock_guard lock(mutex_);
                failure_ = f.size() > 2 ? f[2] : std::string("the word processor did not start");
            }
            cv_.notify_all();
        } else if (f[1] == "beforeclose" && f.size() > 2) {
            const std::string doc = f[2], html = f.size() > 3 ? f[3] : std::string();
            {
                std::lock_guard lock(mutex_);
                // Stored before the event goes out, so that DocumentHtml can already fall back on
                // it while a handler runs.
                lastText_[doc] = html;
            }
            std::weak_ptr<OfficeSession> self = weak_from_this();
            Deliver([self, doc, html] {
                if (auto s = self.lock()) s->DocumentBeforeClose.raise(doc, html);
            });
        } else if (f[1] == "quit") {
            bool raise = false;
            {
                std::lock_guard lock(mutex_);
                // This event and the end of the output both announce the end; whichever comes
                // first sets quitRaised_, and the other stays silent.
                raise = !quitRaised_;
                quitRaised_ = true;
                ended_ = true;
            }
            cv_.notify_all();
            if (raise) RaiseQuit();
        }
    }

    // Each step resets its field, so a second run, as from the destructor after Quit, does
    // nothing.
    void Shutdown() {
        if (out_ >= 0) {
            close(out_);  // the bridge ends the word processor when its input ends
            out_ = -1;
        }
        if (pid_ > 0) {
            // The bridge waits for the word processor: give it that time (none when it no longer
            // answers), then end whatever is left of the group, the word processor included.
            bool hung = false;
            {
                std::lock_guard lock(mutex_);
                hung = hung_;
            }
            int status = 0;
            bool reaped = false;
            // Polls every 100 ms: up to 15 seconds normally (150 rounds), half a second (5 rounds)
            // for a hung session.
            for (int i = 0; i < (hung ? 5 : 150) && !reaped; ++i) {
                reaped = waitpid(pid_, &status, WNOHANG) == pid_;
                if (!reaped) usleep(100000);
            }
            // Sent even when the bridge itself has been reaped, because other members of its group
            // may still run.
            kill(-pid_, SIGKILL);
            if (!reaped) waitpid(pid_, &status, 0);
            pid_ = 0;
        }
        // Joined after the kill, since the read ends only when no process holds the write end any
        // more. The descriptor is closed after the join, so the reader never uses a closed one.
        if (reader_.joinable()) reader_.join();
        if (in_ >= 0) {
            close(in_);
            in_ = -1;
        }
        RemoveProfile();
    }

    void RemoveProfile() {
        if (profile_.empty()) return;
        std::error_code ec;
        // Errors are swallowed because this also runs from the destructor, where an exception
        // would end the program.
        fs::remove_all(profile_, ec);
        profile_.clear();
    }

    StartOptions options_;
    pid_t pid_ = 0;
    int out_ = -1, in_ = -1;
    std::thread reader_;
    // Guards the flags, lastId_ and both maps, which callers and the reader share.
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    // A timeout while writing takes mutex_ with this one held, so never lock this one while
    // holding mutex_.
    std::mutex writeMutex_;
    std::string profile_;
    // None of these flags goes back to false: a session that ended, quit or hung cannot be
    // revived, and a new one must be started.
    bool started_ = false, ended_ = false, quit_ = false, quitRaised_ = false, hung_ = false;
    std::string failure_, pipeName_;
    long lastId_ = 0;
    std::map<std::string, std::pair<bool, std::string>> answers_;
    std::map<std::string, std::string> lastText_;
};

}  // namespace

// Looks at fixed paths only, so an installation elsewhere counts as none.
bool WordProcessorInstalled() {
    std::error_code ec;
    if (!fs::exists(kPython, ec)) return false;
    for (const char* dir : {"/usr/lib/python3/dist-packages/uno.py", "/usr/lib/libreoffice/program/soffice"})
        if (!fs::exists(dir, ec)) return false;
    return true;
}

// A variable that is set but empty counts as no display.
bool DisplayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value && *value) return true;
    return false;
}

std::shared_ptr<WordSession> StartWordProcessor(const StartOptions& options) {
    if (!WordProcessorInstalled())
        throw ComError(com::err::CannotCreateObject, "ActiveX component can't create object: no word processor");
    auto session = std::make_shared<OfficeSession>(options);
    // Start runs after construction because weak_from_this gives nothing inside a constructor, and
    // the reader thread may need it at once. If it throws, the session is destroyed here.
    session->Start();
    return session;
}

}  // namespace platform::word
