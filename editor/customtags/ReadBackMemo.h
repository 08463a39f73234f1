// ReadBackMemo.h - the answers of the protect pass's read-back check, kept for one pass by the
// shape of the placeholder checked.
//
// The check measures a placeholder on its own as the restore pass would. Its answer depends on
// the occurrence's name, type, icon switch, emptiness and attribute text, on the placeholder's
// text and on where its content stands, and not on:
// - the digits of the placeholder's id, which stand in a quoted value ("ID='nvkct5001'");
// - the letters and digits of a content that holds no "<".
// Every reading the check makes starts at a "<" and reads forward to the end of that tag, or
// looks for "<", "-->", "%>", blanks, quotes, "=", "/" and ">": where every tag of the
// placeholder around its content ends inside that tag to all of those readings (each value
// quoted right after its "=", no quote elsewhere), none of them reads the id's digits as anything
// but the inside of a value, and none reads a letter or digit of such a content at all. So a
// placeholder stands for every placeholder of its shape: the id's digits written "0", the
// content's letters and digits "a", the positions kept. A shape whose tags do not end so is
// checked every time.
//
// A page of many occurrences of one kind with short texts (prices, counts, server blocks of one
// form) is checked once per shape instead of once per occurrence.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "editor/foundation/TextChars.h"

namespace scrivane {

class CCustomTag;

namespace customtags {

class ReadBackMemo {
public:
    // The answer kept for the shape of this check, if any; the shape is remembered for keep().
    std::optional<bool> find(const CCustomTag& tag, bool empty, const Chars& placeholder, long contentStart,
                             long contentLength);
    // Keeps the answer of the check find() was last asked about and found none for, where its
    // shape allows.
    void keep(bool answer);
    void clear() {
        answers_.clear();
        key_.clear();
    }

    // Placeholders longer than this are checked every time.
    static constexpr std::size_t kLongestShape = 2048;

private:
    struct Hash {
        std::size_t operator()(const Chars& key) const;
    };
    struct Same {
        bool operator()(const Chars& a, const Chars& b) const;
    };
    std::unordered_map<Chars, bool, Hash, Same> answers_;
    Chars key_;  // the shape last asked about, empty where it may not be kept
};

// Whether every tag of `text`, outside [from, to), ends inside itself to every reading: "<!--"
// aside, each "<" opens a tag that closes with ">" before the text (or the stretch) ends, every
// "=" in it is followed at once by a quote that closes before the tag does, and no quote or "<"
// stands in it otherwise.
bool tagsEndWithin(CharsView text, std::size_t from, std::size_t to);

}  // namespace customtags
}  // namespace scrivane
