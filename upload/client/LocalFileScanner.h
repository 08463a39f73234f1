// LocalFileScanner.h - runs the local file scan and the reference rewrite (HtmlReferences.h) on
// a worker of its own while the caller waits (ProcessStatus activity 3 and 4).
#pragma once

#include <memory>
#include <string>

#include "upload/client/TransferHost.h"
#include "upload/client/WorkerThread.h"

namespace scrivane::upload {

class LocalFileScanner {
public:
    LocalFileScanner();
    ~LocalFileScanner();

    // The list of FindLocalFileList; when no worker can start, the previous call's list.
    std::string FindLocalFiles(const std::string& html, const std::string& delimiter, const TransferHost& host);
    // The rewritten HTML; empty when no worker can start.
    std::string ModifyFileEntries(const std::string& html, const std::string& oldName, const std::string& newName,
                                  const TransferHost& host);

private:
    struct State;
    std::shared_ptr<State> state_;
    WorkerThread worker_;
};

}  // namespace scrivane::upload
