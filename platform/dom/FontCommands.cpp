// FontCommands.cpp - FontName, FontSize, ForeColor, BackColor and RemoveFormat.
//
// The old browser's forms: FONT face, size and color attributes, and a FONT with the style
// "BACKGROUND-COLOR: ..." for the back colour. A text that is already the whole content of a FONT
// gets the attribute on that FONT instead of a new element.
#include <algorithm>

#include "platform/dom/CommandSteps.h"
#include "platform/dom/Document.h"
#include "platform/dom/InlineFormat.h"
#include "platform/dom/RangeEdit.h"
#include "platform/dom/Selection.h"
#include "platform/vb/Conversions.h"

namespace platform::dom {
namespace com = platform::com;
namespace {

std::string valueText(const com::Variant& v) {
    if (v.isString()) return v.asString();
    if (v.isNumber()) return std::to_string(static_cast<long long>(v.asDouble()));
    return {};
}

// "#rrggbb" written as the old browser answered it ("#RRGGBB"); names as given.
std::string colourText(std::string c) {
    if (c.size() == 7 && c[0] == '#')
        for (char& ch : c)
            if (ch >= 'a' && ch <= 'f') ch = static_cast<char>(ch - 'a' + 'A');
    return c;
}

void setFont(Document& d, Range& r, const std::string& attribute, const std::string& value, bool asStyle) {
    if (r.collapsed()) {
        // At the caret the setting waits for what is typed next, as Bold does.
        if (&r != &d.selection().range()) return;
        auto& pending = d.selection().pendingFont();
        auto same = std::find_if(pending.begin(), pending.end(), [&](const auto& s) { return s.name == attribute; });
        if (same != pending.end()) same->value = value;
        else pending.push_back({attribute, value, asStyle});
        return;
    }
    auto texts = selectedTexts(r);
    Element* last = nullptr;
    for (auto& t : texts) {
        Element* parent = t->parentElement();
        if (parent && parent->is("font") && parent->childNodes().size() == 1) {
            if (asStyle) parent->style().setProperty(attribute, value);
            else parent->setAttribute(attribute, value);
            last = nullptr;
            continue;
        }
        if (last && t->previousSibling() == last) {
            last->appendChild(t);
            continue;
        }
        auto font = d.createElement("font");
        if (asStyle) font->style().setProperty(attribute, value);
        else font->setAttribute(attribute, value);
        t->parentNode()->insertBefore(font, t.get());
        font->appendChild(t);
        last = font.get();
    }
    selectTexts(r, texts);
}

// The value waiting at the caret, or else that of the nearest FONT that sets it, from the start
// of the range.
std::string fontValue(Document& d, Range& r, const std::string& attribute, bool asStyle) {
    if (r.collapsed() && &r == &d.selection().range())
        for (const auto& setting : d.selection().pendingFont())
            if (setting.name == attribute) return setting.value;
    Node* n = r.start.node.get();
    if (!n->isText() && r.start.offset < n->childNodes().size()) n = n->childNodes()[r.start.offset].get();
    for (; n; n = n->parentNode()) {
        if (!n->isElement()) continue;
        auto* e = static_cast<Element*>(n);
        if (e->is("body")) break;
        if (!e->is("font") && !e->is("span")) continue;
        std::string v = asStyle ? e->style().getPropertyValue(attribute) : e->attribute(attribute);
        if (!v.empty()) return v;
    }
    return {};
}

}  // namespace

void registerFontCommands(CommandTable& table) {
    struct Row {
        const char* name;
        const char* attribute;
        bool asStyle;
    };
    for (auto row : {Row{"fontname", "face", false}, Row{"fontsize", "size", false}, Row{"forecolor", "color", false},
                     Row{"backcolor", "background-color", true}}) {
        CommandStep& step = table[row.name];
        std::string attribute = row.attribute;
        bool asStyle = row.asStyle;
        step.enabled = notControl;
        step.run = [attribute, asStyle](Document& d, Range& r, const com::Variant& v) {
            std::string value = valueText(v);
            if (value.empty()) return false;
            setFont(d, r, attribute, value, asStyle);
            return true;
        };
        std::string name = row.name;
        step.value = [attribute, asStyle, name](Document& d, Range& r) -> com::Variant {
            std::string v = fontValue(d, r, attribute, asStyle);
            if (name == "fontsize") return v.empty() ? com::Variant(std::int32_t{3}) : com::Variant(v);
            if (name == "forecolor" || name == "backcolor") return colourText(v);
            return v;
        };
    }
    table["removeformat"].enabled = notControl;
    table["removeformat"].run = [](Document& d, Range& r, const com::Variant&) {
        if (r.collapsed()) return false;
        removeInline(d, r, {"b", "strong", "i", "em", "u", "strike", "s", "sub", "sup", "font", "span", "big",
                            "small", "tt", "code", "kbd", "samp", "var", "cite", "dfn", "abbr", "acronym"});
        return true;
    };
}

}  // namespace platform::dom
