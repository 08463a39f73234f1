// AttrDictionary.cpp - the built-in attribute table.
#include "cleaner/engine/AttrDictionary.h"

#include <unordered_map>
#include <vector>

#include "cleaner/engine/DocNode.h"
#include "cleaner/engine/TagDef.h"

namespace scrivane::cleaner {

namespace {

// Turns rows of space-separated attribute names, each row with one version mask and one checker,
// into a lookup table. The first lookup builds the single Table: its constructor splits the rows
// into AttrDef records, then indexes them by name and resolves the well-known ones. Lookups return
// pointers into that table's vector, so they stay good until statics are destroyed at exit and can
// be compared by address, as the attribute checks do.
struct Group {
    std::uint32_t versions;
    AttrChecker checker;
    const char* names;  // separated by spaces
};

// validateAttribute ANDs these masks into the lexer's candidate versions, so a bit left out here
// rules that version out. bgcolor, under V32_4LF, drops VersionHtml40Strict but leaves the 3.2,
// loose and frameset bits alone.
constexpr std::uint32_t All = VersionAllHtml;
constexpr std::uint32_t V32_4 = VersionHtml32 | VersionHtml40Strict | VersionHtml40Loose | VersionHtml40Frameset;
constexpr std::uint32_t V32_4LF = VersionHtml32 | VersionHtml40Loose | VersionHtml40Frameset;
constexpr std::uint32_t V4 = VersionHtml40Strict | VersionHtml40Loose | VersionHtml40Frameset;
constexpr std::uint32_t V4LF = VersionHtml40Loose | VersionHtml40Frameset;

// Adjacent literals join without a separator, so a list continued on the next line needs a space
// before its closing quote. Without the one after "value", the first row would define a single
// attribute "valueversion".
const Group kAttributeTable[] = {
    {All, AttrChecker::None,
     "accept alt content enctype height hspace http-equiv maxlength method rel rev rows rowspan start value "
     "version width xmlns"},
    {V32_4, AttrChecker::None, "cellpadding cellspacing colspan coords shape type"},
    {V32_4LF, AttrChecker::None, "alink bgcolor clear code color face language link prompt size text vlink vspace"},
    {V4, AttrChecker::None,
     "abbr accept-charset accesskey archive axis char charoff charset class codetype datetime dir for frame "
     "headers hreflang label lang media rules scheme scope span standby style summary tabindex target title "
     "valuetype"},
    {V4LF, AttrChecker::None, "cols marginheight marginwidth scrolling"},
    {VersionHtml40Loose, AttrChecker::None, "object"},
    {VersionHtml40Frameset, AttrChecker::None, "frameborder"},
    {VersionVendorA, AttrChecker::None, "add_date last_modified last_visit wrap"},
    {VersionVendorB, AttrChecker::None,
     "bordercolor bottommargin datafld dataformatas datapagesize leftmargin rightmargin topmargin"},
    {VersionProprietary, AttrChecker::None, "bgproperties framespacing gridx gridy"},
    {VersionXml, AttrChecker::None, "xml:lang"},
    {All, AttrChecker::Url, "action href src"},
    {V32_4LF, AttrChecker::Url, "background"},
    {V4, AttrChecker::Url, "cite classid codebase data longdesc profile"},
    {VersionVendorB, AttrChecker::Url, "datasrc"},
    {VersionProprietary, AttrChecker::Url, "lowsrc"},
    {All, AttrChecker::Align, "align"},
    {V32_4, AttrChecker::Valign, "valign"},
    {All, AttrChecker::Mark, "border checked compact ismap multiple name selected usemap"},
    {V32_4, AttrChecker::Mark, "nohref"},
    {V32_4LF, AttrChecker::Mark, "noshade nowrap"},
    {V4, AttrChecker::Mark,
     "declare defer disabled id onblur onchange onclick ondblclick onkeydown onkeypress onkeyup onload "
     "onmousedown onmousemove onmouseout onmouseover onmouseup onsubmit onreset onselect onunload readonly"},
    {VersionHtml40Frameset, AttrChecker::Mark, "noresize"},
    {VersionVendorB, AttrChecker::Mark,
     "onafterupdate onbeforeupdate onerrorupdate onrowenter onrowexit onbeforeunload ondatasetchanged "
     "ondataavailable ondatasetcomplete"},
    {VersionProprietary, AttrChecker::Mark, "showgrid showgridx showgridy"},
};

// The keys of byName view the strings inside defs and its values point at the records, so defs
// must not grow or be reordered once the index is filled.
struct Table {
    std::vector<AttrDef> defs;
    std::unordered_map<std::string_view, const AttrDef*> byName;
    WellKnownAttrs well{};

    Table() {
        defs.reserve(160);
        for (const Group& g : kAttributeTable) {
            std::string_view names = g.names;
            while (!names.empty()) {
                std::size_t sp = names.find(' ');
                std::string_view n = names.substr(0, sp);
                names = sp == std::string_view::npos ? std::string_view() : names.substr(sp + 1);
                // A name loaded again takes the new versions and checker and loses noWrap.
                bool found = false;
                for (AttrDef& d : defs) {
                    if (d.name == n) {
                        d.versions = g.versions;
                        d.checker = g.checker;
                        d.noWrap = false;
                        found = true;
                    }
                }
                if (!found) defs.push_back(AttrDef{std::string(n), false, g.versions, g.checker});
            }
        }
        // Runs after every row is loaded, when addresses and positions are final. Setting noWrap
        // here also keeps the reset in the loading loop from undoing it.
        for (AttrDef& d : defs) {
            d.index = static_cast<std::uint16_t>(&d - defs.data());
            if (d.name == "alt" || d.name == "value" || d.name == "content") d.noWrap = true;
            byName.emplace(d.name, &d);
        }
        // A name missing from the rows makes at throw std::out_of_range, so the first lookup fails
        // instead of leaving a null pointer here. The initializer is positional and its fields
        // share one type: a swap against the order in WellKnownAttrs would compile unnoticed.
        auto at = [this](const char* n) { return byName.at(n); };
        well = WellKnownAttrs{at("href"), at("src"), at("id"), at("name"), at("summary"), at("alt"),
                              at("longdesc"), at("usemap"), at("ismap"), at("language"), at("type"),
                              at("title"), at("xmlns"), at("datafld"), at("value"), at("content"),
                              at("width"), at("height")};
    }
};

const Table& table() {
    static const Table t;
    return t;
}

}  // namespace

// The match is exact and the rows are in lower case, so "HREF" finds nothing and gives null.
const AttrDef* AttrDefByName(std::string_view name) {
    const Table& t = table();
    auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : it->second;
}

const AttrDef* AttrDefOf(const NodeAttribute& attribute) {
    if (attribute.isServerEntry()) return nullptr;
    return AttrDefByName(attribute.name);
}

bool IsUrlAttribute(std::string_view name) {
    const AttrDef* d = AttrDefByName(name);
    return d && d->checker == AttrChecker::Url;
}

bool IsMarkedAttribute(std::string_view name) {
    const AttrDef* d = AttrDefByName(name);
    return d && d->checker == AttrChecker::Mark;
}

// Reads the definition already attached to the attribute, without a lookup; an attribute with no
// definition is not marked.
bool HasMarkedDef(const NodeAttribute& attribute) { return attribute.def && attribute.def->checker == AttrChecker::Mark; }

const WellKnownAttrs& WellKnownAttributes() { return table().well; }

std::size_t AttributeTableSize() { return table().defs.size(); }

}  // namespace scrivane::cleaner
