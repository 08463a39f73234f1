// VisitedPages.cpp - the set of a session's counted pages, following its text.
#include "cms/pageserver/VisitedPages.h"

#include "platform/com/Ascii.h"
#include "platform/vb/Strings.h"

namespace vorpix::pageserver {

namespace com = platform::com;

namespace {
// A path the set can answer for: one the text would hold as one entry between two commas.
bool plain(std::string_view path) { return com::isAscii(path) && path.find(',') == std::string_view::npos; }
}  // namespace

bool VisitedPages::follow(const std::string& text) {
    if (text == text_) return ascii_;
    text_ = text;
    pages_.clear();
    ascii_ = com::isAscii(text);
    if (!ascii_) return false;
    // ",path," occurs in the text exactly where path stands between two commas with none inside.
    for (std::size_t at = text.find(','); at != std::string::npos;) {
        const std::size_t next = text.find(',', at + 1);
        if (next == std::string::npos) break;
        pages_.insert(com::asciiLowerCopy(std::string_view(text).substr(at + 1, next - at - 1)));
        at = next;
    }
    return true;
}

bool VisitedPages::contains(const std::string& text, std::string_view path) {
    std::lock_guard lock(mutex_);
    if (!follow(text) || !plain(path))
        return platform::vb::InStr(text, "," + std::string(path) + ",", platform::vb::CompareMode::Text) != 0;
    return pages_.count(com::asciiLowerCopy(path)) != 0;
}

void VisitedPages::added(const std::string& text, std::string_view path) {
    std::lock_guard lock(mutex_);
    // The common case, the text grown by the path's own entry after one that ends with its comma:
    // the set grows by that entry (and the empty one between the two commas).
    const bool grown = ascii_ && plain(path) && (text_.empty() || text_.back() == ',') &&
                       text.size() == text_.size() + path.size() + 2 && text.starts_with(text_) &&
                       std::string_view(text).substr(text_.size()) == "," + std::string(path) + ",";
    if (!grown) {
        follow(text);
        return;
    }
    if (!text_.empty()) pages_.insert("");
    pages_.insert(com::asciiLowerCopy(path));
    text_ = text;
}

}  // namespace vorpix::pageserver
