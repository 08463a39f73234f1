// WorkerThread.h - a worker that runs one job on a thread of its own while the caller waits.
//
// Start creates the thread (one start at a time in the process), Signal hands it the job, and
// the thread runs it once and then ends: every operation gets a fresh thread. Stop asks the
// thread to end; with wait it waits up to 5000 ms. A thread that has not ended by then (its job
// is stuck in a call that does not return) is let go: the worker forgets it and can start
// again at once, and the old thread ends by itself when its job returns, touching nothing but
// what its job owns. Jobs must therefore hold (shared) ownership of everything they use.
//
// The thread's loop waits for the stop or the work signal (stop wins) for at most the idle
// wait; nothing is done on an idle turn.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace scrivane::upload {

// One started thread: tells when it has ended.
class WorkerRun {
public:
    // True when the thread ended within `timeout`.
    bool waitEnded(std::chrono::milliseconds timeout);
    bool ended();

private:
    friend class WorkerThread;
    void markEnded();
    std::mutex mutex_;
    std::condition_variable cv_;
    bool ended_ = false;
};

class WorkerThread {
public:
    WorkerThread();
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts a thread unless one is running; false when no thread could be made.
    bool Start();
    // Hands the thread its job; it runs once, then the thread ends.
    void Signal(std::function<void()> job);
    void Stop(bool wait);
    // A thread exists and has not ended yet.
    bool IsAlive();
    bool startFailed();
    // The current thread, or nothing when none runs.
    std::shared_ptr<WorkerRun> run();

    static constexpr std::chrono::milliseconds kStopWait{5000};
    static constexpr std::chrono::milliseconds kIdleWait{50000};

private:
    struct Control;
    static void threadBody(std::shared_ptr<Control> control, std::shared_ptr<WorkerRun> run);
    std::shared_ptr<Control> control_;
};

}  // namespace scrivane::upload
