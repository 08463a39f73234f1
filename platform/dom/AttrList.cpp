// AttrList.cpp - the attributes of one element in one text and a record each.
#include "platform/dom/AttrList.h"

namespace platform::dom {
namespace {

// Keeps the names and values of an element's attributes back to back in one string, with a record
// of offsets for each attribute. Edits overwrite an attribute's bytes where the new ones fit and
// otherwise append them at the end; the bytes left behind are counted in unused_, and tidy()
// decides when compact() rewrites the text without them. Input that points into the list's own
// text is copied first, because these edits overwrite or move that text.
bool within(std::string_view part, const std::string& text) {
    return !part.empty() && part.data() >= text.data() && part.data() < text.data() + text.size();
}

}  // namespace

void AttrList::reserve(std::size_t count, std::size_t textBytes) {
    entries_.reserve(count);
    text_.reserve(textBytes);
}

bool AttrList::aliases(AttrView attribute) const {
    return within(attribute.name, text_) || within(attribute.value, text_);
}

// Writes only the text; the caller must store the returned record, or the new bytes belong to no
// attribute.
AttrList::Entry AttrList::append(AttrView attribute) {
    const std::size_t at = text_.size();
    text_.append(attribute.name);
    const std::size_t value = text_.size();
    text_.append(attribute.value);
    return Entry{at, value, text_.size(), attribute.quoting};
}

void AttrList::push_back(AttrView attribute) {
    // A view into this list's own text would move with it as the text grows.
    if (aliases(attribute)) {
        // The copy owns its strings outside text_, so the nested call takes the direct path.
        const Attr copy = attribute.toAttr();
        push_back(AttrView(copy));
        return;
    }
    entries_.push_back(append(attribute));
}

void AttrList::pop_back() {
    const Entry e = entries_.back();
    entries_.pop_back();
    // The last attribute need not stand last in the text: a longer value set on an earlier one
    // moves that one to the end. Cutting is right only when the record ends where the text does.
    if (e.end == text_.size()) text_.resize(e.name);
    else dropped(e);
}

void AttrList::set(std::size_t i, AttrView attribute) {
    if (aliases(attribute)) {
        const Attr copy = attribute.toAttr();
        set(i, AttrView(copy));
        return;
    }
    Entry& e = entries_[i];
    // For example, id with abcdef holds 8 bytes; id with xyz needs 5, so it is written in place
    // and 3 bytes become unused.
    if (attribute.name.size() + attribute.value.size() <= e.end - e.name) {
        // In its own place: what is left of it goes unused.
        char* t = text_.data();
        attribute.name.copy(t + e.name, attribute.name.size());
        attribute.value.copy(t + e.name + attribute.name.size(), attribute.value.size());
        const std::size_t end = e.name + attribute.name.size() + attribute.value.size();
        unused_ += e.end - end;
        e.value = e.name + attribute.name.size();
        e.end = end;
        e.quoting = attribute.quoting;
    } else {
        // Copied because the next line overwrites the record whose old extent still has to be
        // counted.
        const Entry was = e;
        entries_[i] = append(attribute);
        dropped(was);
    }
    tidy();
}

void AttrList::setValue(std::size_t i, std::string_view value, AttrQuoting quoting) {
    if (within(value, text_)) {
        const std::string copy(value);
        setValue(i, copy, quoting);
        return;
    }
    Entry& e = entries_[i];
    // A record has no separate end for the name, which runs up to the value, so the value cannot
    // move alone.
    if (value.size() > e.end - e.value) {
        // The name goes with it to the end of the text, where the value has room.
        const std::string name(text_, e.name, e.value - e.name);
        set(i, AttrView(name, value, quoting));
        return;
    }
    value.copy(text_.data() + e.value, value.size());
    const std::size_t end = e.value + value.size();
    unused_ += e.end - end;
    e.end = end;
    e.quoting = quoting;
    tidy();
}

void AttrList::erase(std::size_t i) {
    dropped(entries_[i]);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    // An emptied list drops its text at once instead of waiting for tidy()'s threshold.
    if (entries_.empty()) clear();
    else tidy();
}

void AttrList::erase(const std::vector<std::size_t>& places) {
    if (places.empty()) return;
    // The records before the first place stay where they are, unread.
    std::size_t kept = places.front();
    // With places 1 and 3 of five records, record 2 moves to 1 and record 4 to 2, and three stay.
    // A place given twice would hold r back, and later places would be missed.
    for (std::size_t r = 0, i = kept; i < entries_.size(); ++i) {
        if (r < places.size() && places[r] == i) {
            ++r;
            dropped(entries_[i]);
            continue;
        }
        entries_[kept++] = entries_[i];
    }
    entries_.resize(kept);
    tidy();
}

void AttrList::clear() {
    text_.clear();
    entries_.clear();
    unused_ = 0;
}

bool AttrList::operator==(const AttrList& other) const {
    if (size() != other.size()) return false;
    for (std::size_t i = 0; i < size(); ++i) {
        const AttrView a = (*this)[i], b = other[i];
        if (a.name != b.name || a.value != b.value || a.quoting != b.quoting) return false;
    }
    return true;
}

void AttrList::dropped(const Entry& e) { unused_ += e.end - e.name; }

void AttrList::tidy() {
    // Both limits must be passed: 400 unused bytes of 700 lead to compacting, while 300 of 700 or
    // 200 of 210 do not.
    if (unused_ > 256 && unused_ > text_.size() / 2) compact();
}

void AttrList::compact() {
    std::string text;
    // Relies on unused_ never exceeding the text's size, as the subtraction is unsigned.
    text.reserve(text_.size() - unused_);
    for (Entry& e : entries_) {
        const std::size_t at = text.size();
        text.append(text_, e.name, e.end - e.name);
        e.value = at + (e.value - e.name);
        e.end = at + (e.end - e.name);
        // Set last, since the lines above still need the old start.
        e.name = at;
    }
    text_ = std::move(text);
    unused_ = 0;
}

}  // namespace platform::dom
