// WDDX.h - modWDDX: the lists of pictures, links and font faces that the page hands the editor
// through the control's WDDX property, read from a WDDX packet.
//
// The reader is a plain text scanner for the few elements it needs ("<field name='...'>" with
// "<string>" or "<number>" items); it does not validate the packet. A packet is XML, and its
// writers write a title's "&", "<" and ">" as character references ("Tom &amp; Jerry"), so a
// string item's references are read back as the characters they stand for; numbers are read as
// written. One pass reads the packet, whatever its size. The lists belong to the user-interface
// thread: every editor on the thread shares them and the last packet read wins. Lists are
// 1-based; entries 1 to the count are valid.
//
// Failures: a packet cut off (a missing "'>", "</field>" or closing item tag) ends the reading
// with ComError 5 and a number beyond the 32-bit range with ComError 6 (Overflow), each saying
// what was wrong and where; the lists keep what was read until then. The control's WDDX setter
// ignores them, so a bad packet never stops the editor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scrivane::modWDDX {

struct ImageEntry {
    std::string title;
    std::string location;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct HyperlinkEntry {
    std::string title;
    std::string location;
};

struct FontFaceEntry {
    std::string face;
};

// The lists of this thread. Index 0 is unused; entries 1 to the count are valid (the list always
// holds at least one empty entry at index 1).
std::vector<ImageEntry>& ImageList();
std::int32_t ImageCount();
std::vector<HyperlinkEntry>& HyperlinkList();
std::int32_t HyperlinkCount();
std::vector<FontFaceEntry>& FontFaceList();
std::int32_t FontFaceCount();

// Replaces the three lists by the packet's content (see the file comment for failures).
void ParseWDDX(const std::string& packet);

// When the index is above the list's count, the count becomes the index and the list grows to it.
void GrowImageList(std::int32_t index);
void GrowHyperlinkList(std::int32_t index);
void GrowFontFaceList(std::int32_t index);

}  // namespace scrivane::modWDDX
