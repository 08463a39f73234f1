// WordProcessor.h - the word processor driven by automation: web documents made from HTML text,
// their text read back and rewritten, closing and quitting as events, the window brought
// forward, the word processor's temporary-file folder.
//
// Behind it stands LibreOffice Writer, reached through its UNO interface by a small bridge
// process (office_bridge.py, run by the system's python3 with its UNO module). The bridge starts
// the word processor with a profile of its own, headless unless the session asks for a window,
// and ends it when the session quits or is destroyed; the bridge and the word processor run in a
// process group of their own, which the session's end takes down whole (a word processor that
// hangs included), together with the profile's folder. Every call, the writing of its request
// included, waits for its answer at most the call's time limit and raises ComError when the word
// processor fails it, does not answer in time (the session is then of no further use) or has
// gone; the events
// (a document of this session closing, with its text as it stood; the word processor ending)
// arrive on the bridge's reader thread and are handed to the session's dispatcher, so that a
// caller with a window thread gets them there.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/com/EventSource.h"

namespace platform::word {

struct StartOptions {
    // A window for the user; tests run without one.
    bool visible = false;
    // How the events reach the caller's thread; without one they run on the reader thread.
    std::function<void(std::function<void()>)> dispatch;
    // How long the word processor may take to start, and each call to answer.
    std::chrono::milliseconds startLimit{240000};
    std::chrono::milliseconds callLimit{60000};
    // The bridge program run by python3; the installed one when empty (another for tests).
    std::string bridge;
};

class WordSession {
public:
    virtual ~WordSession() = default;

    // The word processor's version, as "7.4".
    virtual std::string Version() = 0;
    // A new web document from the HTML text; answers its name in this session.
    virtual std::string NewWebDocument(const std::string& html) = 0;
    // The HTML the word processor holds for the document (the last text seen for one that has
    // closed).
    virtual std::string DocumentHtml(const std::string& document) = 0;
    // Rebuilds the open document from the HTML text.
    virtual void SetDocumentHtml(const std::string& document, const std::string& html) = 0;
    // Whether the document is still open in the word processor.
    virtual bool IsOpen(const std::string& document) = 0;
    // The number of this session's documents still open.
    virtual int DocumentCount() = 0;
    // Closes the document without saving (the closing event comes first).
    virtual void Close(const std::string& document) = 0;
    // Shows the document's window and brings it forward.
    virtual void Activate(const std::string& document) = 0;
    // The folder where the word processor keeps its temporary files.
    virtual std::string TemporaryFileFolder() = 0;
    // Ends the word processor without saving; the session is gone afterwards.
    virtual void Quit() = 0;
    // False once the word processor has ended.
    virtual bool Alive() const = 0;
    // The name of the pipe on which the word processor accepts UNO connections (for a client
    // that works the same documents, as a user would).
    virtual std::string ConnectionPipe() const = 0;

    // A document of this session is closing: its name and its HTML as it stood.
    platform::com::EventSource<const std::string&, const std::string&> DocumentBeforeClose;
    // The word processor has ended.
    platform::com::EventSource<> Quitting;
};

// Starts the word processor; raises ComError (429, "ActiveX component can't create object")
// when none is installed or it does not start.
std::shared_ptr<WordSession> StartWordProcessor(const StartOptions& options = {});

// Whether a word processor is installed that StartWordProcessor can drive.
bool WordProcessorInstalled();

// Whether a window can be shown to the user here (a display to show it on).
bool DisplayAvailable();

}  // namespace platform::word
