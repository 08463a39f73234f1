// PlacedNames.h - the names of a list's named entries, for finding repeats, with each one's place.
//
// Server blocks between a tag's attributes have no name. The names go to a repeat finder
// (RepeatedNames.h), which numbers them as they come; the place of each in the whole list is
// kept only once an entry without a name has come, since until then the k-th name stands at
// place k.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace scrivane::cleaner {

template <typename Names>
class PlacedNames {
public:
    void clear() {
        names_.clear();
        places_.clear();
        inPlace_ = true;
    }
    // The entry at `place` (the next place of the list) has a name, or none.
    void add(std::size_t place, std::string_view name) {
        if (!inPlace_) places_.push_back(place);
        names_.add(name);
    }
    void skip() {
        if (!inPlace_) return;
        inPlace_ = false;
        for (std::size_t k = 0; k < names_.size(); ++k) places_.push_back(k);
    }

    std::size_t size() const { return names_.size(); }
    // The place in the list of the k-th name.
    std::size_t placeOf(std::size_t k) const { return inPlace_ ? k : places_[k]; }
    const Names& names() const { return names_; }

private:
    Names names_;
    std::vector<std::size_t> places_;
    bool inPlace_ = true;
};

}  // namespace scrivane::cleaner
