// LocalFileScanner.cpp - scan and rewrite jobs.
#include "upload/client/LocalFileScanner.h"

#include <mutex>

#include "upload/client/CallerWait.h"
#include "upload/client/HtmlReferences.h"

namespace scrivane::upload {

// Hands each job to the worker as a lambda that holds copies of its input, waits, stops the worker
// and returns the text the job left in State. The lambda also holds a share of State, so the
// result strings and the mutex guarding them live as long as the job can touch them.
struct LocalFileScanner::State {
    std::mutex mutex;
    std::string scanResult;
    std::string rewriteResult;
};

LocalFileScanner::LocalFileScanner() : state_(std::make_shared<State>()) {}
LocalFileScanner::~LocalFileScanner() { worker_.Stop(true); }

std::string LocalFileScanner::FindLocalFiles(const std::string& html, const std::string& delimiter, const TransferHost& host) {
    if (worker_.Start()) {
        worker_.Signal([state = state_, html, delimiter] {
            std::string list = FindLocalFileList(html, delimiter);
            // The scan runs before the lock is taken, so the lock covers only the handover of the
            // finished list.
            std::lock_guard lock(state->mutex);
            state->scanResult = std::move(list);
        });
    }
    waitForWorker(3, worker_, WaitStyle::Scanner, host);
    worker_.Stop(true);
    std::lock_guard lock(state_->mutex);
    return state_->scanResult;
}

std::string LocalFileScanner::ModifyFileEntries(const std::string& html, const std::string& oldName,
                                                const std::string& newName, const TransferHost& host) {
    {
        std::lock_guard lock(state_->mutex);
        // Cleared before the start, so that a failed Start returns empty text and not the previous
        // rewrite.
        state_->rewriteResult.clear();
    }
    if (worker_.Start()) {
        worker_.Signal([state = state_, html, oldName, newName] {
            std::string rewritten = ReplaceFileReferences(html, oldName, newName);
            std::lock_guard lock(state->mutex);
            state->rewriteResult = std::move(rewritten);
        });
    }
    waitForWorker(4, worker_, WaitStyle::Scanner, host);
    worker_.Stop(true);
    std::lock_guard lock(state_->mutex);
    return state_->rewriteResult;
}

}  // namespace scrivane::upload
