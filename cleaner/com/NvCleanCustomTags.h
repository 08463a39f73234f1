// NvCleanCustomTags.h - the tag scanner (ProgID nvClean3.NvCleanCustomTags) of the editor's
// custom-tag support: next tag, blanks, end of a tag, a tag's attributes, unprotected tags.
//
// Positions are 1-based character positions in the text, counted as platform/vb counts them
// (code points of the UTF-8 text), 0 meaning not found; a start of 0 means 1. A text is read up
// to its first zero character. Every member works on the text it is given and keeps nothing
// between calls; nothing fails: a missing text gives 0, an empty text or false, positions
// outside the text give 0, and no scan reads outside the text.
//
// A blank is a character below 20 (decimal), the space, U+00A0 or another Unicode white space.
// ProtectTags, UnprotectTags, TagRules and FindEndTag do nothing (FindEndTag answers 0).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Dispatch.h"

namespace scrivane::cleaner::com {

class NvCleanCustomTags : public platform::com::Dispatch {
public:
    using Text = std::optional<std::string_view>;  // none: the missing text

    std::string typeName() const override { return "NvCleanCustomTags"; }

    std::string ProtectTags(Text sourceStr) const;
    std::string UnprotectTags(Text sourceStr) const;
    // pStart itself when "<" stands there, else the next "<" outside a quoted attribute value.
    std::int32_t NextTagElement(Text html, std::int32_t pStart) const;
    // The first non-blank position from pStart on (backwards with bBack).
    std::int32_t SkipTagSpaces(Text html, std::int32_t pStart, bool bBack) const;
    // The position of the name of the tag after the one at pStart (an end tag's "/").
    std::int32_t NextTagName(Text html, std::int32_t pStart) const;
    // The ">" of the tag at pStart (of "-->" for a comment, of "]>" for "<!["), the text's length
    // + 1 for an unterminated tag, 0 when pStart holds no "<" or fewer than 3 characters remain.
    std::int32_t FindEndOfTag(Text html, std::int32_t pStart) const;
    // The attributes of the start tag at pStart in source order, without those named in
    // bstrSkipAttrs ("|"-separated, without regard to case); values keep their quotes. With a
    // delimiter, its first character stands for each "=" and each separating blank.
    std::string ExtractElementAttributes(Text html, std::int32_t pStart, Text bstrSkipAttrs, Text bstrDelim) const;
    std::int32_t FindEndTag(Text html, std::int32_t pStart, Text bstrTagName) const;
    // True at the first start tag (from BODY on, for a document) that is unknown to the editor or
    // never left unprotected in a body.
    bool HasUnprotectedTags(Text html) const;
    // True when the text holds the protection marker "ctagnomen" (case counts).
    bool HasProtectedTags(Text html) const;

    // The same scans on characters already decoded, for callers that scan one text many times;
    // the text is read whole (a zero character is a blank like any control character).
    std::int32_t NextTagElement(std::u32string_view chars, std::int32_t pStart) const;
    std::int32_t SkipTagSpaces(std::u32string_view chars, std::int32_t pStart, bool bBack) const;
    std::int32_t FindEndOfTag(std::u32string_view chars, std::int32_t pStart) const;
    std::string ExtractElementAttributes(std::u32string_view chars, std::int32_t pStart, Text bstrSkipAttrs,
                                         Text bstrDelim) const;
    bool HasUnprotectedTags(std::u32string_view chars) const;
    bool HasProtectedTags(std::u32string_view chars) const;

    platform::com::Variant get(std::string_view name) override;
    void put(std::string_view name, const platform::com::Variant& value) override;
    platform::com::Variant call(std::string_view name, std::vector<platform::com::Variant>& args) override;
};

}  // namespace scrivane::cleaner::com
