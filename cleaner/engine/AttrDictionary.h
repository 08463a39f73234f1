// AttrDictionary.h - the attributes the cleaner knows, their HTML versions and value checkers.
//
// The built-in table of 150 attributes is the same in every run and is never changed, so it is
// built once per process and shared read-only by all runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace scrivane::cleaner {

struct NodeAttribute;

// The value check of an attribute. Mark does no check: it marks the script-like and boolean
// attributes that are exempt from the missing-quote error and may print bare.
enum class AttrChecker : std::uint8_t { None, Url, Align, Valign, Mark };

struct AttrDef {
    std::string name;
    bool noWrap = false;  // the printer keeps the value on one line (alt, value, content)
    std::uint32_t versions = 0;
    AttrChecker checker = AttrChecker::None;
    std::uint16_t index = 0;  // its place in the built-in table, below AttributeTableSize()
};

// Direct references to the attributes the checks and the printer look for.
struct WellKnownAttrs {
    const AttrDef *href, *src, *id, *name, *summary, *alt, *longdesc, *usemap, *ismap, *language, *type, *title,
        *xmlns, *datafld, *value, *content, *width, *height;
};

const AttrDef* AttrDefByName(std::string_view name);
// By the attribute's name; null for a nameless ASP or PHP entry.
const AttrDef* AttrDefOf(const NodeAttribute& attribute);
bool IsUrlAttribute(std::string_view name);
bool IsMarkedAttribute(std::string_view name);
bool HasMarkedDef(const NodeAttribute& attribute);
const WellKnownAttrs& WellKnownAttributes();
// Number of distinct attributes of the built-in table.
std::size_t AttributeTableSize();

}  // namespace scrivane::cleaner
