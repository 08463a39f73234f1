// AttrList.h - the attributes of one element, in their order, in two buffers of the list's own.
//
// The names and values stand one after the other in one text, and each attribute has a small
// record: where its name and value stand and how the value was quoted. A long list is so read,
// written and freed as two blocks of memory, not as two strings an attribute. Reading the list
// gives AttrView: the name, value and quoting as views into the list, valid until it changes.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dom/Attr.h"

namespace platform::dom {

struct AttrView {
    std::string_view name;
    std::string_view value;
    AttrQuoting quoting = AttrQuoting::Set;

    AttrView() = default;
    AttrView(std::string_view n, std::string_view v, AttrQuoting q) : name(n), value(v), quoting(q) {}
    AttrView(const Attr& a) : name(a.name), value(a.value), quoting(a.quoting) {}  // NOLINT: an Attr reads as its view
    Attr toAttr() const { return Attr{std::string(name), std::string(value), quoting}; }
};

class AttrList {
    struct Entry {
        std::size_t name;   // the name is text_[name, value)
        std::size_t value;  // the value is text_[value, end)
        std::size_t end;
        AttrQuoting quoting;
    };

public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = AttrView;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = AttrView;

        const_iterator() = default;
        AttrView operator*() const { return list_->at(*entry_); }
        const_iterator& operator++() {
            ++entry_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++entry_;
            return was;
        }
        bool operator==(const const_iterator& other) const { return entry_ == other.entry_; }

    private:
        friend class AttrList;
        const_iterator(const AttrList* list, const Entry* entry) : list_(list), entry_(entry) {}
        const AttrList* list_ = nullptr;
        const Entry* entry_ = nullptr;
    };

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // The bytes of all names and values (with those of values replaced, until they are dropped).
    std::size_t textSize() const { return text_.size(); }
    AttrView operator[](std::size_t i) const { return at(entries_[i]); }
    AttrView front() const { return (*this)[0]; }
    AttrView back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, entries_.data()}; }
    const_iterator end() const { return {this, entries_.data() + entries_.size()}; }

    // Room for `count` attributes whose names and values take `textBytes` in all.
    void reserve(std::size_t count, std::size_t textBytes);
    void push_back(AttrView attribute);
    // A new last attribute whose value writeValue(std::string& text) appends to the text, so that
    // a value decoded from markup is written once, in its place.
    template <typename WriteValue>
    void add(std::string_view name, AttrQuoting quoting, WriteValue&& writeValue) {
        const std::size_t at = text_.size();
        text_.append(name);
        const std::size_t value = text_.size();
        writeValue(text_);
        entries_.push_back(Entry{at, value, text_.size(), quoting});
    }
    void pop_back();
    // The attribute at `i` becomes `attribute` (name, value and quoting).
    void set(std::size_t i, AttrView attribute);
    // The attribute at `i` keeps its name and gets the value and quoting.
    void setValue(std::size_t i, std::string_view value, AttrQuoting quoting);
    void erase(std::size_t i);
    // Takes out the attributes at these places, given in increasing order, in one pass.
    void erase(const std::vector<std::size_t>& places);
    void clear();

    bool operator==(const AttrList& other) const;

private:
    AttrView at(const Entry& e) const {
        const char* t = text_.data();
        return {std::string_view(t + e.name, e.value - e.name), std::string_view(t + e.value, e.end - e.value), e.quoting};
    }
    // Whether the name or value is a view into this list's own text.
    bool aliases(AttrView attribute) const;
    // The name and value written at the end of the text, and the record of them.
    Entry append(AttrView attribute);
    // The text holds the bytes of replaced or removed attributes until they outweigh the rest.
    void dropped(const Entry& e);
    void tidy();
    void compact();

    std::string text_;
    std::vector<Entry> entries_;
    std::size_t unused_ = 0;  // bytes of text_ no record points to
};

}  // namespace platform::dom
