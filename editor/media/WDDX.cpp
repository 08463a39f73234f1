// WDDX.cpp - the WDDX packet scanner and the thread's three lists.
#include "editor/media/WDDX.h"

#include "editor/foundation/FilterHtml.h"
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace scrivane::modWDDX {

namespace vb = platform::vb;

namespace {

struct Lists {
    std::vector<ImageEntry> images = std::vector<ImageEntry>(2);
    std::int32_t imageCount = 0;
    std::vector<HyperlinkEntry> links = std::vector<HyperlinkEntry>(2);
    std::int32_t linkCount = 0;
    std::vector<FontFaceEntry> fonts = std::vector<FontFaceEntry>(2);
    std::int32_t fontCount = 0;
};

Lists& lists() {
    thread_local Lists l;
    return l;
}

template <typename Entry>
void grow(std::vector<Entry>& list, std::int32_t& count, std::int32_t index) {
    if (index <= count) return;
    count = index;
    if (list.size() < static_cast<std::size_t>(index) + 1) list.resize(static_cast<std::size_t>(index) + 1);
}

enum class RecordField { None, ImageTitle, ImageLocation, ImageWidth, ImageHeight, LinkTitle, LinkLocation, FontFace };

RecordField fieldOf(const std::string& name) {
    if (name == "IMAGE_TITLE") return RecordField::ImageTitle;
    if (name == "IMAGE_LOCATION") return RecordField::ImageLocation;
    if (name == "IMAGE_WIDTH") return RecordField::ImageWidth;
    if (name == "IMAGE_HEIGHT") return RecordField::ImageHeight;
    if (name == "HYPERLINK_TITLE") return RecordField::LinkTitle;
    if (name == "HYPERLINK_LOCATION") return RecordField::LinkLocation;
    if (name == "FONT_FACE") return RecordField::FontFace;
    return RecordField::None;
}

// A packet cut off inside an element: the reading stops where it is and says what was missing.
[[noreturn]] void cutOff(const std::string& missing, long at) {
    throw platform::com::ComError(platform::com::err::InvalidProcedureCall, "modWDDX",
                                  "The WDDX packet is cut off: " + missing + " (from character " + std::to_string(at) +
                                      "); the lists keep what was read before it");
}

// The leading number of the text rounded to a 32-bit integer (halves to even); Overflow beyond.
std::int32_t numberOf(const std::string& field, const std::string& text) {
    try {
        return vb::CLng(platform::com::Variant(vb::Val(text)));
    } catch (const platform::com::ComError& e) {
        if (e.number() != platform::com::err::Overflow) throw;
        throw platform::com::ComError(platform::com::err::Overflow, "modWDDX",
                                      "The WDDX packet's number \"" + text + "\" in the field " + field +
                                          " is beyond the 32-bit range; the lists keep what was read before it");
    }
}

void store(RecordField field, const std::string& name, std::int32_t i, const std::string& value) {
    Lists& l = lists();
    switch (field) {
        case RecordField::ImageTitle: GrowImageList(i); l.images[i].title = value; break;
        case RecordField::ImageLocation: GrowImageList(i); l.images[i].location = value; break;
        case RecordField::ImageWidth: GrowImageList(i); l.images[i].width = numberOf(name, value); break;
        case RecordField::ImageHeight: GrowImageList(i); l.images[i].height = numberOf(name, value); break;
        case RecordField::LinkTitle: GrowHyperlinkList(i); l.links[i].title = value; break;
        case RecordField::LinkLocation: GrowHyperlinkList(i); l.links[i].location = value; break;
        case RecordField::FontFace: GrowFontFaceList(i); l.fonts[i].face = value; break;
        case RecordField::None: break;
    }
}

}  // namespace

std::vector<ImageEntry>& ImageList() { return lists().images; }
std::int32_t ImageCount() { return lists().imageCount; }
std::vector<HyperlinkEntry>& HyperlinkList() { return lists().links; }
std::int32_t HyperlinkCount() { return lists().linkCount; }
std::vector<FontFaceEntry>& FontFaceList() { return lists().fonts; }
std::int32_t FontFaceCount() { return lists().fontCount; }

void GrowImageList(std::int32_t index) { grow(lists().images, lists().imageCount, index); }
void GrowHyperlinkList(std::int32_t index) { grow(lists().links, lists().linkCount, index); }
void GrowFontFaceList(std::int32_t index) { grow(lists().fonts, lists().fontCount, index); }

void ParseWDDX(const std::string& packet) {
    lists() = Lists{};
    long pos = 1;
    for (;;) {
        const long start = modFilterHtml::InStrAfter(pos, packet, "<field name='");
        if (start == 0) return;
        const long q = vb::InStr(start, packet, "'>");
        if (q == 0) cutOff("no \"'>\" closes the field name", start);
        const std::string name = vb::Mid(packet, start, q - start);
        const RecordField field = fieldOf(name);
        pos = q;
        if (field == RecordField::None) continue;
        const bool number = field == RecordField::ImageWidth || field == RecordField::ImageHeight;
        const char* open = number ? "<number>" : "<string>";
        const char* close = number ? "</number>" : "</string>";
        const long end = vb::InStr(pos, packet, "</field>");
        if (end == 0) cutOff("no \"</field>\" ends the field " + name, pos);
        for (std::int32_t i = 1;; ++i) {
            const long s = modFilterHtml::InStrAfter(pos, packet, open);
            if (s == 0 || s > end) break;
            const long e = vb::InStr(s, packet, close);
            if (e == 0) cutOff(std::string("no \"") + close + "\" closes an item of the field " + name, s);
            const std::string value = vb::Mid(packet, s, e - s);
            pos = e;
            store(field, name, i, value);
        }
    }
}

}  // namespace scrivane::modWDDX
