// WDDX.cpp - the WDDX packet scanner and the thread's three lists.
#include "editor/media/WDDX.h"

#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/dom/Entities.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace scrivane::modWDDX {

namespace vb = platform::vb;

namespace {

// Scans the packet with forward text searches and files the items of known fields into three lists
// kept per thread. ParseWDDX empties the lists, maps each field name to a record member and hands
// the items one by one to store, which grows the right list and writes that member. An item's
// position within its field is its index, so the third title and the third location end up in the
// same entry. Items are stored as they are read, which is why an exception leaves the earlier ones
// in place.
struct Lists {
    std::vector<ImageEntry> images = std::vector<ImageEntry>(2);
    std::int32_t imageCount = 0;
    std::vector<HyperlinkEntry> links = std::vector<HyperlinkEntry>(2);
    std::int32_t linkCount = 0;
    std::vector<FontFaceEntry> fonts = std::vector<FontFaceEntry>(2);
    std::int32_t fontCount = 0;
};

Lists& lists() {
    // Each thread gets its own set on first use, so no locking is needed, but a packet parsed on
    // one thread is not visible on another.
    thread_local Lists l;
    return l;
}

template <typename Entry>
void grow(std::vector<Entry>& list, std::int32_t& count, std::int32_t index) {
    // The count only rises here; a lower index leaves list and count alone. Index 5 needs six
    // slots because slot 0 is unused. Resizing can move the entries, so a reference to a single
    // entry must not be held across a call.
    if (index <= count) return;
    count = index;
    if (list.size() < static_cast<std::size_t>(index) + 1) list.resize(static_cast<std::size_t>(index) + 1);
}

enum class RecordField { None, ImageTitle, ImageLocation, ImageWidth, ImageHeight, LinkTitle, LinkLocation, FontFace };

// The comparison is exact, including case. A name not listed here gives None, and the parser then
// skips that field.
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
        // A text such as "120.5" becomes 120, since halves go to the even neighbour.
        return vb::CLng(platform::com::Variant(vb::Val(text)));
    } catch (const platform::com::ComError& e) {
        // Overflow alone is reworded to name the field and the text; other errors pass on
        // unchanged.
        if (e.number() != platform::com::err::Overflow) throw;
        throw platform::com::ComError(platform::com::err::Overflow, "modWDDX",
                                      "The WDDX packet's number \"" + text + "\" in the field " + field +
                                          " is beyond the 32-bit range; the lists keep what was read before it");
    }
}

// A string item's text: the packet is XML, so its character references stand for characters.
std::string textOf(std::string_view item) {
    std::string out;
    platform::dom::entities::decodeInto(out, item, true);
    return out;
}

void store(RecordField field, const std::string& name, std::int32_t i, const std::string& value) {
    Lists& l = lists();
    switch (field) {
        case RecordField::ImageTitle: GrowImageList(i); l.images[i].title = value; break;
        case RecordField::ImageLocation: GrowImageList(i); l.images[i].location = value; break;
        // The list grows before the number is converted, so a number that overflows still leaves
        // its entry counted, with the width it had before.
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
    // Old content goes first, so a packet without known fields leaves the counts at 0, and entries
    // of an earlier packet cannot mix with new ones.
    lists() = Lists{};
    // Byte offsets throughout: every search starts where the last one ended, so the packet is
    // read once from end to end. Only an error message counts characters.
    const std::string_view text(packet);
    // Counts the characters before a byte offset, from 1. It walks the text from the start, so it
    // is called on the failure paths only.
    auto at = [&](std::size_t offset) { return vb::Len(text.substr(0, offset)) + 1; };
    constexpr std::string_view kFieldStart = "<field name='";
    std::size_t pos = 0;
    for (;;) {
        const std::size_t found = text.find(kFieldStart, pos);
        if (found == std::string_view::npos) return;
        const std::size_t start = found + kFieldStart.size();
        const std::size_t q = text.find("'>", start);
        if (q == std::string_view::npos) cutOff("no \"'>\" closes the field name", at(start));
        const std::string name(text.substr(start, q - start));
        const RecordField field = fieldOf(name);
        pos = q;
        // The search goes on from the end of the name, so the items of an unknown field are passed
        // over without being checked.
        if (field == RecordField::None) continue;
        const bool number = field == RecordField::ImageWidth || field == RecordField::ImageHeight;
        const std::string_view open = number ? "<number>" : "<string>";
        const std::string_view close = number ? "</number>" : "</string>";
        const std::size_t end = text.find("</field>", pos);
        if (end == std::string_view::npos) cutOff("no \"</field>\" ends the field " + name, at(pos));
        // An item tag cannot straddle the field's end, so its items are looked for before it only.
        const std::string_view items = text.substr(0, end);
        // Numbering restarts at 1 for each field. "<string>A</string><string>B</string>" under
        // IMAGE_TITLE sets the titles of entries 1 and 2 and makes the count 2; a later field of
        // the same name overwrites from entry 1.
        for (std::int32_t i = 1;; ++i) {
            const std::size_t opened = items.find(open, pos);
            // A field without items ends here at once and does not grow its list.
            if (opened == std::string_view::npos) break;
            const std::size_t s = opened + open.size();
            const std::size_t e = text.find(close, s);
            if (e == std::string_view::npos)
                cutOff("no \"" + std::string(close) + "\" closes an item of the field " + name, at(s));
            const std::string_view value = text.substr(s, e - s);
            // Moving on before storing keeps the next search behind this item's text, so the loop
            // always advances.
            pos = e;
            store(field, name, i, number ? std::string(value) : textOf(value));
        }
    }
}

}  // namespace scrivane::modWDDX
