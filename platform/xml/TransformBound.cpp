// TransformBound.cpp - what one transformation may hold and how long it may run, counted through
// libxml2's allocator and libxslt's instruction hook.
//
// Counting the allocations is what bounds everything a style sheet can make grow: result nodes,
// text appended to one node, strings built by XPath, variables, documents read. The allocator is
// plain malloc underneath (so blocks allocated before it was installed, or on threads without a
// bound, are freed alike), and the sizes are the blocks' usable sizes.
#include "platform/xml/XmlInternal.h"

#include <libxml/xmlmemory.h>
#include <libxml/xpath.h>
#include <libxslt/xsltutils.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "platform/xml/XmlError.h"

namespace platform::xml::detail {

namespace {

// How often the allocator looks at the clock (the instruction hook looks every time).
constexpr unsigned kClockEvery = 256;

std::int64_t usable(void* p) { return static_cast<std::int64_t>(malloc_usable_size(p)); }

bool counting() { return TransformBound::active() || TreeBound::active(); }

// A parse inside a transformation (a document the style sheet reads) counts for both.
void count(std::int64_t bytes) {
    if (TransformBound* bound = TransformBound::active()) bound->allocated(bytes);
    if (TreeBound* bound = TreeBound::active()) bound->allocated(bytes);
}

void* countedMalloc(size_t size) {
    void* p = std::malloc(size);
    if (p && counting()) count(usable(p));
    return p;
}

void* countedRealloc(void* p, size_t size) {
    const bool counted = counting();
    const std::int64_t before = counted && p ? usable(p) : 0;
    void* q = std::realloc(p, size);
    if (counted) {
        if (q)
            count(usable(q) - before);
        else if (size == 0)
            count(-before);
    }
    return q;
}

void countedFree(void* p) {
    if (!p) return;
    if (counting()) count(-usable(p));
    std::free(p);
}

char* countedStrdup(const char* s) {
    const size_t n = std::strlen(s) + 1;
    char* p = static_cast<char*>(countedMalloc(n));
    if (p) std::memcpy(p, s, n);
    return p;
}

void onInstruction(xmlNodePtr, xmlNodePtr, xsltTemplatePtr, xsltTransformContextPtr ctxt) {
    if (TransformBound* bound = TransformBound::active()) bound->checkpoint(ctxt);
}
int onCall(xsltTemplatePtr, xmlNodePtr) { return 0; }  // no call stack is kept
void onReturn() {}

std::string megabytes(std::int64_t bytes) {
    return std::to_string(bytes / (1 << 20)) + " MB (" + std::to_string(bytes) + " bytes)";
}

}  // namespace

void installCountingAllocator() { xmlMemSetup(countedFree, countedMalloc, countedRealloc, countedStrdup); }

void installTransformCheckpoint() {
    static void* hooks[3] = {reinterpret_cast<void*>(&onInstruction), reinterpret_cast<void*>(&onCall),
                             reinterpret_cast<void*>(&onReturn)};
    xsltSetDebuggerCallbacks(3, hooks);
}

TransformBound*& TransformBound::active() {
    thread_local TransformBound* bound = nullptr;
    return bound;
}

TransformBound::TransformBound(xsltTransformContextPtr ctxt, std::uint64_t bytes, std::chrono::milliseconds time)
    : ctxt_(ctxt),
      limit_(static_cast<std::int64_t>(std::min<std::uint64_t>(bytes, std::uint64_t(1) << 62))),
      time_(time),
      deadline_(std::chrono::steady_clock::now() + time),
      previous_(active()) {
    active() = this;
    // Any debug status but none makes the processor call the hook before each instruction.
    if (ctxt_) ctxt_->debugStatus = XSLT_DEBUG_RUN;
}

TransformBound::~TransformBound() { active() = previous_; }

void TransformBound::allocated(std::int64_t bytes) {
    held_ += bytes;
    if (stopped_ != Stop::None) return;
    if (held_ > limit_) {
        stop(Stop::Size);
    } else if (++sinceClock_ >= kClockEvery) {
        sinceClock_ = 0;
        if (std::chrono::steady_clock::now() > deadline_) stop(Stop::Time);
    }
}

void TransformBound::checkpoint(xsltTransformContextPtr ctxt) {
    if (ctxt != ctxt_) return;
    if (stopped_ == Stop::None && std::chrono::steady_clock::now() > deadline_) stop(Stop::Time);
    if (stopped_ != Stop::None) stop(stopped_);
}

void TransformBound::stop(Stop why) {
    stopped_ = why;
    if (!ctxt_) return;
    ctxt_->state = XSLT_STATE_STOPPED;
    // The expression being evaluated ends at its next step: its operation budget is spent.
    if (ctxt_->xpathCtxt) {
        ctxt_->xpathCtxt->opLimit = 1;
        ctxt_->xpathCtxt->opCount = 1;
    }
}

std::optional<TransformBound::Exceeded> TransformBound::exceeded() const {
    switch (stopped_) {
    case Stop::None: return std::nullopt;
    case Stop::Size:
        return Exceeded{err::TooLarge, "The transformation builds more than " + megabytes(limit_) +
                                           ", the most it may hold for this document; it was stopped."};
    case Stop::Time:
        return Exceeded{err::TooLong, "The transformation runs longer than " + std::to_string(time_.count()) +
                                          " ms, the most it may run; it was stopped."};
    }
    return std::nullopt;
}

}  // namespace platform::xml::detail
