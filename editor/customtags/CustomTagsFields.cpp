// CustomTagsFields.cpp - the attribute fields of XML tags: one control per attribute the schema
// allows, built into a placeholder while protecting, and read back into the attribute text while
// restoring.
#include "editor/customtags/CustomTagsColl.h"

#include "editor/customtags/CustomTagsInternal.h"
#include "editor/foundation/ParseHtmlInternal.h"
#include "platform/com/NoCase.h"
#include "platform/com/PassedOver.h"
#include "platform/dom/Entities.h"
#include "platform/xml/Escape.h"

namespace scrivane {

using customtags::chars;
using customtags::lowerChars;
using customtags::Markup;
using customtags::utf8;

namespace {

// A value written into markup: as an attribute value between apostrophes, or as text.
std::string escapeValue(const std::string& value) {
    // Works character by character on the source value, so an ampersand it writes is not escaped a
    // second time: a&'b becomes a&amp;&#39;b. The apostrophe has to go too, because the text
    // fields put the result between apostrophes.
    std::string out;
    for (char c : value) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// Turns references back into characters; ReadFieldInputs uses it on text values and option texts,
// which AttributeFieldsHtml wrote through escapeValue.
std::string unescape(const Chars& raw) {
    std::string out;
    platform::dom::entities::decodeInto(out, utf8(raw), true);
    return out;
}

// Cuts at the first "@-": "yes@-x" gives "yes", and a value that begins with the marker gives an
// empty string.
std::string withoutMarker(const std::string& value) {
    const auto at = value.find("@-");
    return at == std::string::npos ? value : value.substr(0, at);
}

// Takes the four words in any case, but not "1" or "0", which only valueListKind accepts. So a
// list of just "1" and "0" becomes a select, not a checkbox.
bool isYesNoWord(const std::string& value) {
    const std::string v = platform::vb::LCase(value);
    return v == "no" || v == "yes" || v == "true" || v == "false";
}

// 1 when every value is a yes/no word (yesNo set when "no" or "yes" is among them), else 2.
int valueListKind(const std::vector<std::string>& values, bool& yesNo) {
    // Set before the loop so that nothing of the caller's earlier value remains. It can still be
    // true when the answer is 2, as for "no" followed by "maybe", so it means something only
    // together with the answer 1.
    yesNo = false;
    for (const std::string& value : values) {
        // The empty test has to come first, since front() needs a character. The first letter is
        // compared as written, before any lowering, and one value that fails decides for the whole
        // list.
        if (value.empty() || std::string("nytf10").find(value.front()) == std::string::npos) return 2;
        const std::string v = platform::vb::LCase(withoutMarker(value));
        if (!(v == "no" || v == "yes" || v == "true" || v == "false" || v == "1" || v == "0")) return 2;
        if (v == "no" || v == "yes") yesNo = true;
    }
    return 1;
}

// The attribute text without the attribute of exactly that name (and its value); `value` gets
// the last such attribute's value as written (without its quotes), where one is given.
std::string removeAttribute(const std::string& text, const std::string& name, std::optional<std::string>* value = nullptr) {
    // Compares and cuts in characters, not UTF-8 bytes, and looks for the name together with its
    // "=". With the name id, a='1' id="x" b='2' comes back as a='1' b='2' and value gets x.
    const Chars t = chars(text);
    const Chars wanted = chars(name) + U"=";
    Chars out;
    std::size_t i = 0;
    while (i < t.size()) {
        const bool startsName = i == 0 || htmlscan::isWhite(t[i - 1]);
        // The length test keeps t[i + k] inside the text when the name could only begin near its
        // end.
        if (startsName && i + wanted.size() <= t.size()) {
            bool same = true;
            for (std::size_t k = 0; k < wanted.size() && same; ++k)
                same = text::sameChar(t[i + k], wanted[k], CompareMode::Text);
            if (same) {
                // The value: quoted to its closing quote, else to the next white space.
                std::size_t j = i + wanted.size();
                if (j < t.size() && (t[j] == U'"' || t[j] == U'\'')) {
                    // A quote that is never closed takes everything up to the end of the text as
                    // the value, and the scan then stops there.
                    const std::size_t close = t.find(t[j], j + 1);
                    if (value) *value = utf8(t.substr(j + 1, (close == Chars::npos ? t.size() : close) - j - 1));
                    j = close == Chars::npos ? t.size() : close + 1;
                } else {
                    // An unquoted value may be empty: for "id= x" the scan stops at once on the
                    // blank, value gets an empty string and "x" stays in the text.
                    const std::size_t from = j;
                    while (j < t.size() && !htmlscan::isWhite(t[j])) ++j;
                    if (value) *value = utf8(t.substr(from, j - from));
                }
                // The scan goes on right behind the value, so further attributes of the same name
                // are removed as well, each overwriting value.
                i = j;
                // The blank that separated it goes with it.
                if (!out.empty() && htmlscan::isWhite(out.back())) out.pop_back();
                continue;
            }
        }
        out += t[i++];
    }
    return utf8(out);
}

}  // namespace

// An empty result means that the placeholder gets no fields, and then prefix and suffix are left
// out too. Otherwise each attribute becomes a text input when the schema lists fewer than two
// values, a checkbox when the values are yes/no words, and a select in the remaining cases. The
// ctag attributes written here are what RefreshAttributeFields and ReadFieldInputs later go by.
Chars CCustomTagsColl::AttributeFieldsHtml(const CCustomTag& tag, const std::string& prefix,
                                           const std::string& separator, const std::string& suffix,
                                           IXmlSchemaService* service) const {
    try {
        if (!fieldsEnabled_ || !service || tag.HideAttributes()) return {};
        const std::string name = tag.TagName();
        const auto colon = name.find(':');
        // The schema is asked by the local name: for "w:para" it gets "para". The controls still
        // carry the full name in ctagnomen, and RefreshAttributeFields compares against that full
        // name.
        service->CurrentElement(colon == std::string::npos ? name : name.substr(colon + 1));
        if (service->ErrorCode() != 0) return {};
        const auto attributes = service->ValidAttributes(true);
        if (!attributes || attributes->empty()) return {};
        std::string out = prefix + "<span ctagfields='1' unselectable='off' contenteditable='false'\r\n";
        if (!tag.AttributeStyle().empty()) out += " style='" + tag.AttributeStyle() + "'\r\n";
        out += ">";
        bool first = true;
        for (const std::string& attribute : *attributes) {
            if (!first) out += separator;
            first = false;
            // A field shows the value a reader of the document gets, not its references.
            std::string value = platform::xml::decodeReferences(tag.AttributeValue(attribute));
            // A field of an attribute the tag does not have shows what the schema gives it (its
            // default, an unchecked box) and says so, so that reading it back adds nothing that
            // nobody typed.
            const bool unset = value.empty();
            // Only emptiness is tested, so an attribute whose value comes back empty is treated as
            // one the tag does not have.
            if (unset) value = service->AttributeValueDefault(attribute);
            // No list from the service counts as an empty list, which leads to a plain text input
            // below.
            const std::vector<std::string> values = service->ValidValues(attribute, true).value_or(std::vector<std::string>{});
            bool checkbox = false, yesNo = false;
            // Exactly two values are judged by the words alone, without cutting an "@-" marker;
            // longer lists go through valueListKind, which cuts it. A list such as "true",
            // "false", "1", "0" therefore also ends up as one checkbox.
            if (values.size() == 2 && isYesNoWord(values[0]) && isYesNoWord(values[1])) {
                checkbox = true;
                // The second word picks the pair the box stands for: "yes", "no" gives a yes/no
                // box, "true", "false" a true/false box.
                const std::string second = platform::vb::LCase(values[1]);
                yesNo = second == "no" || second == "yes";
            } else if (values.size() > 2) {
                checkbox = valueListKind(values, yesNo) == 1;
            }
            // Starts with the apostrophe that closes the ctagattr value and ends with the ">" of
            // the tag, so each control must append it directly after the attribute's name.
            const std::string owner = "' ctagnomen='" + name + "'" + (unset ? " ctagunset='1'" : "") + ">";
            if (values.size() < 2) {
                out += attribute + ":<input type='text' value='" + escapeValue(value) + "' ctagattrtype='text' ctagattr='" +
                       attribute + owner + "\r\n";
            } else if (checkbox) {
                const std::string v = platform::vb::LCase(value);
                out += "<input type='Checkbox' ctagattrtype='checkbox'";
                // Without this mark ReadFieldInputs reads the box back as "true" or "false"
                // instead of "yes" or "no".
                if (yesNo) out += " ctagbintype='yes' ";
                if (v == "true" || v == "yes") out += " checked";
                out += " ctagattr='" + attribute + owner + "\r\n" + attribute + "\r\n";
            } else {
                out += attribute + ":\r\n<select ctagattrtype='list' ctagattr='" + attribute + owner + "\r\n";
                // The match ignores case. A value outside the list leaves every option unmarked.
                for (const std::string& option : values)
                    out += (platform::com::iequals(option, value) ? "<option selected>" : "<option>") + escapeValue(option);
                out += "</select>";
            }
        }
        out += "</span>" + suffix;
        return chars(out);
    } catch (...) {
        // A failure halfway drops the whole block, so no half-built span reaches the placeholder.
        return {};
    }
}

namespace {

// The ctagfields attribute must have a value, not merely be present; AttributeFieldsHtml writes it
// as '1'.
bool isFieldsBlock(const platform::dom::Element* e) { return e && e->is("span") && !e->attribute("ctagfields").empty(); }

// The fields block of a placeholder where the reader looks for it: in a table's first cell, in
// an inline span first, after a glyph before any table.
platform::dom::Element* fieldsBlockOf(platform::dom::Element* placeholder) {
    // The places searched here have to agree with those ReadFieldsAt walks in the markup.
    // Otherwise fields would be refreshed in one block and read back from another.
    if (!placeholder) return nullptr;
    if (placeholder->is("table")) {
        for (const auto& e : placeholder->all())
            if (e->is("td")) {
                // Only direct children of the first cell are looked at, and later cells are not
                // tried when it has no block.
                for (const auto& child : e->children())
                    if (isFieldsBlock(child.get())) return child.get();
                return nullptr;
            }
        return nullptr;
    }
    if (placeholder->is("span")) {
        const auto children = placeholder->children();
        return !children.empty() && isFieldsBlock(children.front().get()) ? children.front().get() : nullptr;
    }
    if (placeholder->is("img")) {
        // Text and other elements between the glyph and the block are passed over, but the first
        // span decides: if it is no fields block, a later one is not considered.
        for (platform::dom::Node* n = placeholder->nextSibling(); n; n = n->nextSibling()) {
            auto* e = dynamic_cast<platform::dom::Element*>(n);
            if (!e) continue;
            if (e->is("table")) return nullptr;
            if (e->is("span")) return isFieldsBlock(e) ? e : nullptr;
        }
    }
    return nullptr;
}

}  // namespace

void CCustomTagsColl::FieldEdited(platform::dom::Element& field) {
    // With the mark gone, ReadFieldInputs takes the field's value even when it still equals the
    // schema's default. Elements that are no field are left alone.
    if (!field.attribute("ctagattr").empty()) field.setBooleanAttribute("ctagunset", false);
}

void CCustomTagsColl::RefreshAttributeFields(platform::dom::Element* placeholder, const CCustomTag& tag) const {
    try {
        platform::dom::Element* block = fieldsBlockOf(placeholder);
        if (!block) return;
        // The values are looked up in a copy whose attribute text has been unwrapped and decoded,
        // in that order; the caller's tag stays as it is.
        CCustomTag plain(tag);
        plain.Attributes(DecodeAttributeText(StripAttrsWrapper(tag.Attributes())));
        const std::string name = tag.TagName();
        const auto colon = name.find(':');
        for (const auto& control : block->all()) {
            const std::string attribute = control->attribute("ctagattr");
            // Labels and options inside the block carry no ctagattr and drop out here, as do
            // controls made for an element of another name.
            if (attribute.empty() || !platform::com::iequals(control->attribute("ctagnomen"), name)) continue;
            // A field holds the value a reader gets, as the placeholder was built with it.
            std::string value = platform::xml::decodeReferences(plain.AttributeValue(attribute));
            // Cleared first and set again only for an empty value, so a mark from an earlier
            // filling does not outlive an attribute that has since been given a value.
            control->setBooleanAttribute("ctagunset", false);
            if (value.empty()) control->setAttribute("ctagunset", "1");
            if (value.empty() && xmlService_) {
                // The default is asked for the service's current element, so that is set to the
                // local name first. Without a service the field simply becomes empty.
                xmlService_->CurrentElement(colon == std::string::npos ? name : name.substr(colon + 1));
                value = xmlService_->AttributeValueDefault(attribute);
            }
            if (control->is("select")) {
                // Every option is set, not just the matching one, so the earlier selection is
                // cleared in the same pass.
                for (const auto& option : control->children())
                    if (option->is("option")) option->setBooleanAttribute("selected", platform::com::iequals(option->innerText(), value));
            } else if (control->is("input")) {
                if (platform::vb::LCase(control->attribute("type")) == "checkbox") {
                    const std::string v = platform::vb::LCase(value);
                    control->setBooleanAttribute("checked", v == "true" || v == "yes");
                } else {
                    // The value goes in unescaped, because this sets an attribute of the element
                    // and writes no markup.
                    control->setAttribute("value", value);
                }
            }
        }
    } catch (...) {
        platform::com::passOver("the fields are filled as far as it went");
    }
}

long CCustomTagsColl::ReadAttributeFields(const std::string& html, long position, FieldValues* names,
                                          FieldValues* values) const {
    // Builds a Markup for this one call; a caller that already has one can use ReadFieldsAt and
    // share the tag places it has found.
    return ReadFieldsAt(Markup(html), position, names, values);
}

// Positions are 1-based, and 0 stands for "not found" throughout. Both lists are emptied before
// anything is read, so a result of 0 also means that no earlier entries are left in them.
long CCustomTagsColl::ReadFieldsAt(const Markup& m, long position, FieldValues* names, FieldValues* values) const {
    if (!names || !values) return 0;
    names->Clear();
    values->Clear();
    // Fields are read only from a SPAN that names them: a text without the name has none.
    if (!m.mayHoldFields()) return 0;
    // A position below 1 is read as 1, and white space before the placeholder is skipped.
    const long p = htmlscan::SkipWhiteSpace(m.c, std::max(position, 1L));
    if (p > m.len()) return 0;
    const CharsView kind = htmlscan::TagTokenAt(p, m.c);
    auto fieldsAt = [&](long at) {
        return text::lowerIs(htmlscan::TagTokenAt(at, m.c), U"span") && !htmlscan::GetAttribute(m.c, U"ctagfields", at).empty();
    };
    if (text::lowerIs(kind, U"table")) {
        const long tableEnd = m.matchingEnd(p, U"table");
        if (tableEnd == 0) return 0;
        long at = htmlscan::FindTagEnd(p, m.c) + 1;
        auto nextStart = [&](long from) { return htmlscan::SkipWhiteSpace(m.c, from); };
        at = nextStart(at);
        // The TBODY is optional, so it is stepped over only when it is there.
        if (lowerChars(htmlscan::GetTagToken(at, m.c)) == U"tbody") at = nextStart(htmlscan::FindTagEnd(at, m.c) + 1);
        // Steps over two more tags, the places of the row and its first cell, without checking
        // their names. In <table><tbody><tr><td><span> the position moves from the TR to the TD to
        // the SPAN.
        for (int k = 0; k < 2 && at > 0 && at < tableEnd; ++k) at = nextStart(htmlscan::FindTagEnd(at, m.c) + 1);
        while (at > 0 && at < tableEnd) {
            if (m.at(at) != U'<') {
                // findChar counts from 0 and the positions here from 1, hence the -1 and the +1.
                // When nothing is found, the result turns negative in the cast and the position
                // becomes 0, which ends the loop.
                at = static_cast<long>(text::findChar(m.c, U'<', static_cast<std::size_t>(at - 1)));
                at = at < 0 ? 0 : at + 1;
                continue;
            }
            const Chars t = lowerChars(htmlscan::GetTagToken(at, m.c));
            if (t == U"/td") break;
            if (t == U"span" && fieldsAt(at)) {
                ReadFieldInputs(m, at, *names, *values);
                const long close = m.matchingEnd(at, U"span");
                // Reading goes on behind the block, so a cell may hold several; a block without an
                // end tag ends the walk.
                at = close > 0 ? htmlscan::FindTagEnd(close, m.c) + 1 : 0;
                continue;
            }
            const long end = htmlscan::FindTagEnd(at, m.c);
            if (end <= 0) break;
            // The 1-based place of the ">" is also the 0-based index of the character after it, so
            // the search starts just behind the tag.
            const std::size_t lt = text::findChar(m.c, U'<', static_cast<std::size_t>(end));
            at = lt == Chars::npos ? 0 : static_cast<long>(lt) + 1;
        }
    } else if (text::lowerIs(kind, U"img")) {
        long at = htmlscan::FindTagEnd(p, m.c);
        at = at > 0 ? htmlscan::SkipWhiteSpace(m.c, at + 1) : 0;
        if (at > 0 && m.at(at) != U'<') at = htmlscan::NextTagStart(at, m.c);
        while (at > 0 && at <= m.len()) {
            const Chars t = lowerChars(htmlscan::GetTagToken(at, m.c));
            // A table met before any span ends the search, the same rule fieldsBlockOf follows for
            // a glyph.
            if (t == U"table") return 0;
            if (t == U"span") {
                if (fieldsAt(at)) ReadFieldInputs(m, at, *names, *values);
                break;
            }
            at = htmlscan::NextTagStart(at, m.c);
        }
    } else if (text::lowerIs(kind, U"span")) {
        // An inline SPAN holds its fields first in its content.
        long at = htmlscan::FindTagEnd(p, m.c);
        at = at > 0 ? htmlscan::SkipWhiteSpace(m.c, at + 1) : 0;
        if (at > 0 && fieldsAt(at)) ReadFieldInputs(m, at, *names, *values);
    }
    return names->Count();
}

// Goes through the block from one "<" to the next and takes what each input or select holds.
// Entries are added to the lists, which ReadFieldsAt has emptied, so several blocks can contribute
// to one result.
void CCustomTagsColl::ReadFieldInputs(const Markup& m, long position, FieldValues& names, FieldValues& values) const {
    if (lowerChars(htmlscan::GetTagToken(position, m.c)) != U"span") return;
    const long close = m.matchingEnd(position, U"span");
    // A block without its end tag reaches to the end of the text; one past the last character
    // keeps the comparisons with blockEnd uniform.
    const long blockEnd = close > 0 ? close : m.len() + 1;
    const long open = htmlscan::FindTagEnd(position, m.c);
    if (open <= 0 || open + 1 >= blockEnd) return;
    long at = open + 1;
    while (at > 0 && at < blockEnd) {
        const std::size_t lt = text::findChar(m.c, U'<', static_cast<std::size_t>(at - 1));
        if (lt == Chars::npos || static_cast<long>(lt) + 1 >= blockEnd) break;
        at = static_cast<long>(lt) + 1;
        const Chars t = lowerChars(htmlscan::GetTagToken(at, m.c));
        std::string name, value;
        if (t == U"input") {
            name = utf8(htmlscan::GetAttribute(m.c, U"ctagattr", at));
            // Each input type other than checkbox is read as text.
            if (platform::vb::LCase(utf8(htmlscan::GetAttribute(m.c, U"type", at))) != "checkbox") {
                value = unescape(htmlscan::GetAttribute(m.c, U"value", at));
            } else {
                // A checkbox's "checked" stands bare: it counts by being there.
                const bool checked = htmlscan::FindAttributeName(at, m.c, U"checked") > 0;
                const bool yesNo = platform::vb::LCase(utf8(htmlscan::GetAttribute(m.c, U"ctagbintype", at))) == "yes";
                // An unticked box gives "no" or "false", never an empty value, so unticking it is
                // carried back like any other edit.
                value = checked ? (yesNo ? "yes" : "true") : (yesNo ? "no" : "false");
            }
        } else if (t == U"select") {
            name = utf8(htmlscan::GetAttribute(m.c, U"ctagattr", at));
            long option = htmlscan::FindTagEnd(at, m.c);
            option = option > 0 ? htmlscan::SkipWhiteSpace(m.c, option + 1) : 0;
            // Options must follow each other with nothing but white space between them; the first
            // thing that is no option ends the list, as does an option without an end tag.
            while (option > 0 && option < blockEnd && lowerChars(htmlscan::GetTagToken(option, m.c)) == U"option") {
                const long optionOpen = htmlscan::FindTagEnd(option, m.c);
                const long optionClose = m.matchingEnd(option, U"option");
                if (optionOpen <= 0 || optionClose <= optionOpen) break;
                const Chars startTag = lowerChars(m.slice(option, optionOpen + 1));
                // The word counts whether it stands bare or with a value. With several marked
                // options the last one gives the value, and with none the value stays empty.
                if (startTag.find(U"selected") != Chars::npos) value = unescape(m.slice(optionOpen + 1, optionClose));
                const long after = htmlscan::FindTagEnd(optionClose, m.c);
                option = after > 0 ? htmlscan::SkipWhiteSpace(m.c, after + 1) : 0;
            }
        }
        // A field that shows what the schema gives an attribute the tag does not have adds nothing.
        const bool unset = !htmlscan::GetAttribute(m.c, U"ctagunset", at).empty();
        // An empty value adds no entry, and MergeAttributeSelections then leaves that attribute as
        // it stands. Tags that are neither input nor select also arrive here with an empty value
        // and drop out.
        if (!value.empty() && !unset) SetFieldValue(name, value, names, values);
        const long end = htmlscan::FindTagEnd(at, m.c);
        if (end <= 0) break;
        at = end + 1;
    }
}

void CCustomTagsColl::SetFieldValue(const std::string& name, const std::string& value, FieldValues& names,
                                    FieldValues& values) {
    // The name is the key in both lists, so each value can be found by its name; adding to or
    // removing from one list alone would break that.
    if (!names.hasKey(name)) {
        names.Add(name, name);
        values.Add(value, name);
        return;
    }
    // The later field of the same attribute wins.
    if (name.empty() || value.empty()) return;
    names.Remove(name);
    values.Remove(name);
    names.Add(name, name);
    values.Add(value, name);
}

// Takes and returns the attribute text in its encoded form. Attributes that have a field come
// first, followed by those the fields did not name; without both lists the text comes back
// unchanged.
std::string CCustomTagsColl::MergeAttributeSelections(const std::string& usedAttributes, const FieldValues* names,
                                                      const FieldValues* values) const {
    if (!names || !values) return usedAttributes;
    try {
        std::string plain = DecodeAttributeText(usedAttributes);
        std::string added;
        for (const auto& entry : *names) {
            const std::string& name = entry.item;
            const std::string& value = values->at(name);
            // Only the attribute of exactly that name goes: "id" is not the tail of "tagid".
            std::optional<std::string> was;
            // The text shrinks with each field, so at the end it holds only attributes that no
            // field named, and none is written twice.
            plain = removeAttribute(plain, name, &was);
            // A field left as it was keeps the references the value was written with.
            const bool kept = was && platform::xml::decodeReferences(*was) == value;
            added += name + "=" + (kept ? platform::xml::quoteMarkupValue(*was) : platform::xml::quoteAttribute(value)) + " ";
        }
        return EncodeElementAttributes(platform::vb::Trim(added) + " " + platform::vb::Trim(plain));
    } catch (...) {
        // On a failure the field edits are dropped, but the tag keeps all the attributes it came
        // with.
        return usedAttributes;
    }
}

}  // namespace scrivane
