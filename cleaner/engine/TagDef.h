// TagDef.h - one entry of the tag dictionary: an element's content model, versions and routines.
//
// The content bits say what an element may hold and how the parser, clean-up and printer treat
// it; the version bits say in which HTML versions (or browser families) it is defined. The parser
// and checker kinds name the routine that parses the element's content and the one that checks
// its attributes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace scrivane::cleaner {

enum ContentBits : std::uint32_t {
    ContentEmpty = 0x1,
    ContentHtml = 0x2,
    ContentHead = 0x4,
    ContentBlock = 0x8,
    ContentInline = 0x10,
    ContentList = 0x20,
    ContentDefList = 0x40,
    ContentTable = 0x80,
    ContentRowGroup = 0x100,
    ContentRow = 0x200,
    ContentField = 0x400,
    ContentObject = 0x800,
    ContentParam = 0x1000,
    ContentFrames = 0x2000,
    ContentHeading = 0x4000,
    ContentOptionalEnd = 0x8000,
    ContentImage = 0x10000,
    ContentMixed = 0x20000,
    ContentNoIndent = 0x40000,
    ContentObsolete = 0x80000,
    ContentCustom = 0x100000,
    ContentOptionalStart = 0x200000,
};

enum VersionBits : std::uint32_t {
    VersionHtml20 = 0x1,
    VersionHtml32 = 0x2,
    VersionHtml40Strict = 0x4,
    VersionHtml40Loose = 0x8,
    VersionHtml40Frameset = 0x10,
    VersionXml = 0x20,
    VersionVendorA = 0x40,
    VersionVendorB = 0x80,
    VersionVendorC = 0x100,
    VersionAllHtml = 0x1f,
    VersionProprietary = 0x1c0,
};

// The routine that parses an element's content.
enum class ParserKind : std::uint8_t {
    None, Html, Head, Title, Script, Body, Frameset, Inline, List, DefList, Pre, Block, Table,
    ColGroup, RowGroup, Row, NoFrames, Select, Text, OptGroup,
};

// The tag checker that runs on an element's attributes; None runs the generic check.
enum class CheckerKind : std::uint8_t { None, Html, Link, Style, Script, Table, Hr, Caption, Cell, Anchor, Img, Area };

// What the unknown-tag look-ahead decided a name is.
enum class CustomTagKind : int { InlineContainer = 0, EmptyElement = 2 };

struct TagDef {
    std::uint32_t hash = 0;
    std::string name;
    std::uint32_t versions = 0;
    std::uint32_t model = 0;
    ParserKind parser = ParserKind::None;
    CheckerKind checker = CheckerKind::None;

    bool has(std::uint32_t bits) const { return (model & bits) != 0; }
};

// Hash of a dictionary name: h = h * 31 + byte (as a signed 8-bit value), wrapping in 32 bits,
// taken as unsigned modulo `modulus` (357 for tags and attributes, 731 for entities).
inline std::uint32_t DictionaryHash(std::string_view name, std::uint32_t modulus) {
    std::uint32_t h = 0;
    for (char c : name) h = h * 31u + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
    return h % modulus;
}

}  // namespace scrivane::cleaner
