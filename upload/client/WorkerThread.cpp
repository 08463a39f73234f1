// WorkerThread.cpp - one thread per job, with a bounded stop.
#include "upload/client/WorkerThread.h"

#include <system_error>
#include <thread>

namespace scrivane::upload {

// Runs one job on a detached thread and lets its owner wait a bounded time for the end. Start
// creates the thread, Signal gives it the job, and the thread stops itself after that job. Owner
// and thread share this block, and its mutex guards the signals and the job. The run pointer says
// which thread is current: a thread that finds another there, or none, leaves without changing the
// block.
struct WorkerThread::Control {
    std::mutex mutex;
    std::condition_variable cv;
    bool stopSignal = false;
    bool workSignal = false;
    bool running = false;
    bool stopping = false;
    bool startFailed = false;
    std::shared_ptr<WorkerRun> run;  // the thread this worker owns now
    std::function<void()> job;
};

namespace {
std::mutex& startLock() {
    static std::mutex lock;
    return lock;
}
}  // namespace

bool WorkerRun::waitEnded(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, timeout, [&] { return ended_; });
}

bool WorkerRun::ended() {
    std::lock_guard lock(mutex_);
    return ended_;
}

void WorkerRun::markEnded() {
    std::lock_guard lock(mutex_);
    ended_ = true;
    cv_.notify_all();
}

WorkerThread::WorkerThread() : control_(std::make_shared<Control>()) {}

WorkerThread::~WorkerThread() { Stop(true); }

bool WorkerThread::Start() {
    std::lock_guard serial(startLock());
    std::lock_guard lock(control_->mutex);
    // A thread still running is kept, and the next Signal goes to it.
    if (control_->running && control_->run) return true;
    control_->startFailed = false;
    control_->stopSignal = false;
    control_->workSignal = false;
    auto run = std::make_shared<WorkerRun>();
    control_->run = run;
    control_->running = true;
    try {
        // The thread gets its own shared pointers, so the block and the run outlive the
        // WorkerThread if need be. It waits at the mutex until Start returns.
        std::thread(threadBody, control_, run).detach();
    } catch (const std::system_error&) {
        control_->run.reset();
        control_->running = false;
        control_->startFailed = true;
        return false;
    }
    return true;
}

void WorkerThread::Signal(std::function<void()> job) {
    std::lock_guard lock(control_->mutex);
    // There is one place for a job: a second Signal before the thread takes the first replaces it.
    control_->job = std::move(job);
    control_->workSignal = true;
    control_->cv.notify_all();
}

void WorkerThread::Stop(bool wait) {
    std::shared_ptr<WorkerRun> run;
    {
        std::lock_guard lock(control_->mutex);
        control_->stopping = true;
        if (control_->running && control_->run) {
            control_->running = false;
            control_->stopSignal = true;
            control_->cv.notify_all();
        }
        // Taken even when running is already false, so a thread that is stopping itself is waited
        // for too.
        run = control_->run;
    }
    if (!wait || !run) return;
    if (run->waitEnded(kStopWait)) return;
    // The thread is stuck in its job: let it go, it ends by itself when the job returns.
    std::lock_guard lock(control_->mutex);
    // Clearing run tells the stuck thread that it was let go and lets a later Start create a new
    // one. The check keeps a newer thread from being dropped instead.
    if (control_->run == run) {
        control_->run.reset();
        control_->running = false;
        control_->stopSignal = false;
        control_->cv.notify_all();
    }
}

bool WorkerThread::IsAlive() {
    auto r = run();
    return r && !r->ended();
}

bool WorkerThread::startFailed() {
    std::lock_guard lock(control_->mutex);
    return control_->startFailed;
}

std::shared_ptr<WorkerRun> WorkerThread::run() {
    std::lock_guard lock(control_->mutex);
    return control_->run;
}

void WorkerThread::threadBody(std::shared_ptr<Control> c, std::shared_ptr<WorkerRun> run) {
    std::unique_lock lock(c->mutex);
    for (;;) {
        // The condition is tested before sleeping, so a Signal given before the thread got here is
        // not missed.
        c->cv.wait_for(lock, kIdleWait, [&] { return c->stopSignal || c->workSignal || c->run != run; });
        if (c->run != run) break;  // let go by Stop
        // Stop goes before work: a job signalled but not yet taken is not run.
        if (c->stopSignal) {
            c->stopSignal = false;
            break;
        }
        if (!c->workSignal) continue;  // an idle turn
        c->workSignal = false;
        // The job is moved out and run without the lock, so Signal, Stop and IsAlive do not block
        // while it works.
        auto job = std::move(c->job);
        c->job = nullptr;
        lock.unlock();
        if (job) job();
        lock.lock();
        // One job per thread: the worker stops itself without waiting.
        if (c->run == run) {
            c->running = false;
            // The next turn of the loop sees this signal and leaves through the stop branch.
            c->stopSignal = true;
        }
    }
    if (c->run == run) {
        c->run.reset();
        c->running = false;
    }
    lock.unlock();
    // Told last, after the block is released, so whoever waits in Stop wakes when the thread is
    // done with it.
    run->markEnded();
}

}  // namespace scrivane::upload
