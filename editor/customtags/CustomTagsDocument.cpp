// CustomTagsDocument.cpp - custom tags in the editing document: the occurrence at the selection
// and around it, the markup of a new occurrence and its insertion, the attribute write-back into
// a placeholder, and small text helpers over delimited attribute lists and tags.
#include "editor/customtags/CustomTagsColl.h"

#include "editor/commands/DhtmlSel.h"
#include "editor/control/DhtmlEdit.h"
#include "editor/customtags/CustomTagsInternal.h"
#include "editor/foundation/ParseHtml.h"
#include "editor/foundation/ParseHtmlInternal.h"
#include "editor/foundation/TableService.h"
#include "platform/com/NoCase.h"
#include "platform/com/PassedOver.h"
#include "platform/dom/TextRange.h"
#include "platform/xml/Escape.h"

namespace scrivane {

using customtags::chars;
using customtags::Markup;
using customtags::utf8;
using platform::dom::Element;

namespace {

// The element of the selection: the parent of a caret or text selection, the common parent of
// selected controls.
Element* selectionElement(IEditorDocument* editor) {
    CDhtmlSel* selection = editor ? editor->Selection() : nullptr;
    auto element = selection ? selection->Element() : nullptr;
    return element ? element.get() : nullptr;
}

// A null element answers an empty name, the same as an element that is no placeholder, so callers
// need no null test of their own.
std::string nomenOf(const Element* element) { return element ? element->attribute("ctagnomen") : ""; }

// Looks only at the direct children: a glyph nested deeper is not found. An IMG without ctagnomen
// is an ordinary picture and is passed over.
Element* firstGlyphChild(Element* span) {
    for (const auto& child : span->children())
        if (child->typeName() == "HTMLImg" && !child->attribute("ctagnomen").empty()) return child.get();
    return nullptr;
}

}  // namespace

// The two glyphs of a pair share one id and differ in ctagend, so the start glyph is the IMG in
// the document with the same id and ctagend "start". Where none is found, or there is no document,
// the glyph given is answered back; the result is null only when endGlyph is null.
Element* CCustomTagsColl::StartGlyphOf(IEditorDocument* editor, Element* endGlyph) {
    auto document = editor ? editor->HtmlDocument() : nullptr;
    if (!document || !endGlyph) return endGlyph;
    const std::string id = endGlyph->id();
    for (const auto& e : document->all())
        if (e->typeName() == "HTMLImg" && e->id() == id && e->attribute("ctagend") == "start") return e.get();
    return endGlyph;
}

// Climbs from `element` through its parents to the first placeholder, then builds a detached
// occurrence from the stored kind of that name. How the attributes are read depends on the
// placeholder: a glyph carries them in its own ctagattrs, while a SPAN or TABLE is measured in its
// outer markup, so that its attribute fields count too.
CustomTagPtr CCustomTagsColl::TagFromElement(Element*& element, IEditorDocument* editor) {
    try {
        bool inHeader = false;
        std::string name, id, markup, glyphAttributes;
        bool glyph = false;
        Element* at = element;
        while (at && name.empty()) {
            const std::string type = at->typeName();
            if (type == "HTMLTableCell") {
                // A named cell does not end the climb: it only records that the search came
                // through the header, and the table further up gives the name.
                if (!nomenOf(at).empty()) inHeader = true;
            } else if (type == "HTMLImg") {
                // An image inside a named SPAN takes its name from the SPAN, but `at` stays on the
                // image, so the attributes, the id and the element handed back are the image's.
                Element* parent = at->parentElement();
                if (parent && parent->typeName() == "HTMLSpanElement" && !nomenOf(parent).empty()) {
                    name = nomenOf(parent);
                } else if (!nomenOf(at).empty()) {
                    name = nomenOf(at);
                    // From here on the start glyph stands for the pair: SetGlyphAttributes writes
                    // the attributes there, so they must be read from there.
                    if (at->attribute("ctagend") == "end") at = StartGlyphOf(editor, at);
                }
                if (!name.empty()) {
                    glyph = true;
                    glyphAttributes = DecodeAttributeText(at->attribute("ctagattrs"));
                    break;
                }
            } else if (type == "HTMLSpanElement" && !nomenOf(at).empty()) {
                name = nomenOf(at);
                id = at->id();
                // A SPAN without an id borrows that of its first child, but only when that child
                // is a glyph of the same name; otherwise the id stays empty.
                if (id.empty()) {
                    auto children = at->children();
                    if (!children.empty() && children.front()->typeName() == "HTMLImg" &&
                        nomenOf(children.front().get()) == name)
                        id = children.front()->id();
                }
                markup = at->outerHTML();
                break;
            } else if (type == "HTMLTable" && !nomenOf(at).empty()) {
                name = nomenOf(at);
                id = at->id();
                markup = at->outerHTML();
                break;
            }
            at = at->parentElement();
        }
        // Set before the kind is looked up: when the collection holds no kind of that name the
        // answer is null, yet `element` stands on the placeholder, and AppliedTag can climb on
        // from there.
        element = name.empty() ? nullptr : at;
        if (name.empty()) return nullptr;
        if (id.empty()) id = at->id();
        CustomTagPtr occurrence = DuplicateTag(name);
        if (!occurrence) return nullptr;
        occurrence->CursorInHeader = inHeader;
        occurrence->ElementId(id);
        if (glyph) {
            occurrence->Attributes(glyphAttributes);
        } else if (!markup.empty()) {
            const Markup m(markup);
            // The outer markup begins with the placeholder itself, hence position 1 (positions
            // count from 1). Where it cannot be measured, the occurrence keeps the attributes it
            // was copied with.
            if (MeasurePlaceholder(*occurrence, m, 1))
                occurrence->Attributes(DecodeAttributesAt(m, occurrence->AttrSourcePos, true));
        }
        return occurrence;
    } catch (...) {
        // A null element also ends the loop in AppliedTag, which would otherwise go on from a
        // half-finished search.
        element = nullptr;
        return nullptr;
    }
}

std::shared_ptr<ICustomTag> CCustomTagsColl::SelectedTag(IEditorDocument* editor) {
    try {
        Element* element = selectionElement(editor);
        return TagFromElement(element, editor);
    } catch (...) {
        return nullptr;
    }
}

// Tries the enclosing placeholders from the inside out. With the caret in my:b inside my:a and the
// name "my:a", the first round answers my:b and leaves `element` on its placeholder; the second
// starts at that placeholder's parent and answers my:a.
std::shared_ptr<ICustomTag> CCustomTagsColl::AppliedTag(IEditorDocument* editor, const std::string& name) {
    try {
        Element* element = selectionElement(editor);
        while (element) {
            CustomTagPtr occurrence = TagFromElement(element, editor);
            if (occurrence && platform::com::iequals(occurrence->TagName(), name)) return occurrence;
            // The step to the parent is needed: a search begun on the placeholder itself would
            // find the same one again and the loop would not end.
            element = element ? element->parentElement() : nullptr;
        }
    } catch (...) {
        platform::com::passOver("no enclosing tag of that name is found");
    }
    return nullptr;
}

std::string CCustomTagsColl::WrapperTag(const ICustomTag& face) {
    // The icon setting is read from CCustomTag; for another implementation of the face the cast
    // gives null, and types 0 and 1 then answer "span".
    const auto* tag = dynamic_cast<const CCustomTag*>(&face);
    if (face.TagType() == -1) return face.TagName();
    if (!xmlMode_) return "span";
    switch (face.TagType()) {
    case 0:
    case 1:
        return tag && tag->TagShowIcon() ? "img" : "span";
    case 2:
    case 3:
        return "table";
    default:
        return "span";
    }
}

std::string CCustomTagsColl::GenerateHtmlFromTag(const std::string& tagName, const std::string& useAttributes,
                                                 std::string& content, IXmlSchemaService* schema) {
    std::string result;
    try {
        try {
            // `content` is the caller's string, so an empty paragraph is emptied there as well. A
            // check that throws is treated the same way.
            if (modParseHtml::IsEmptyParagraph(content)) content.clear();
        } catch (...) {
            content.clear();
        }
        std::string attributes = useAttributes;
        if (!attributes.empty() && attributes.front() != ' ') attributes = " " + attributes;
        const CustomTagPtr* kind = kinds_.find(tagName);
        if (!kind || !*kind) return {};
        // An element of type 0 holds nothing, so the content follows it: my:br with a='1' and the
        // content "x" gives "<my:br a='1'/>x" while emptyTagClose_ is "/>".
        if ((*kind)->TagType() == 0) return "<" + tagName + attributes + emptyTagClose_ + content;
        std::string defaults;
        if (schema) {
            try {
                defaults = schema->ChildElementsTemplate(tagName);
            } catch (...) {
                platform::com::passOver("the tag is made without its schema's child elements");
            }
        }
        // Empty: protecting gives its box the space the caret needs, and takes it out again.
        if (content.empty() && defaults.empty()) return "<" + tagName + attributes + "></" + tagName + ">";
        const Chars c = chars(content);
        Chars head, inner = c, tail;
        // Type 1 goes inside a leading paragraph, DIV or first table cell instead of around it.
        // For the content "<p>ab</p>", open is 3 and close is 6: head is "<p>", inner "ab" and
        // tail "</p>", so my:note gives "<p><my:note>ab</my:note></p>".
        if ((*kind)->TagType() == 1) {
            const long first = htmlscan::SkipWhiteSpace(c, 1);
            const Chars name = customtags::lowerChars(first <= text::len(c) ? htmlscan::GetTagToken(first, c) : Chars());
            long cellStart = 0;
            if (name == U"p" || name == U"div") {
                cellStart = first;
            } else if (name == U"table") {
                // The new element goes inside the first cell.
                cellStart = text::find(c, U"<TD", first, CompareMode::Text);
            }
            if (cellStart > 0) {
                const Chars cellName = customtags::lowerChars(htmlscan::GetTagToken(cellStart, c));
                const long open = htmlscan::FindTagEnd(cellStart, c);
                const long close = htmlscan::FindMatchingEndTag(cellStart, c, cellName);
                // Without a proper pair of tags head and tail stay empty, and the element wraps
                // the whole content.
                if (open > 0 && close > open) {
                    head = c.substr(0, static_cast<std::size_t>(open));
                    inner = c.substr(static_cast<std::size_t>(open), static_cast<std::size_t>(close - open - 1));
                    tail = c.substr(static_cast<std::size_t>(close - 1));
                }
            }
        }
        result = utf8(head) + "<" + tagName + attributes + ">" + defaults + utf8(inner) + "</" + tagName + ">" +
                 utf8(tail);
    } catch (...) {
        platform::com::passOver("the tag's markup is taken as empty");
    }
    return result;
}

void CCustomTagsColl::InsertTag(const std::string& tagText, IEditorDocument* editor) {
    if (!editor) return;
    try {
        const Chars given = chars(tagText);
        const long first = htmlscan::SkipWhiteSpace(given, 1);
        if (first > text::len(given)) return;
        Chars t = given.substr(static_cast<std::size_t>(first - 1));
        // Bare text is made into a tag, "my:note a='1'" becoming "<my:note a='1'>", because the
        // name and the attributes are both read from a start tag at position 1.
        if (t.front() != U'<') t = U"<" + t + U">";
        const std::string name = utf8(htmlscan::GetTagToken(1, t));
        // SureTag must come before GenerateHtmlFromTag, which knows stored kinds only. Where
        // SureTag answers a detached hidden kind for a name not held, the markup comes out empty
        // and nothing is inserted.
        if (name.empty() || !SureTag(name)) return;
        const std::string attributes = ExtractAttributesAt(Markup(t), "", 1, "");
        std::string markup, content;
        CDhtmlSel* selection = editor->Selection();
        const bool holdsHtml = selection && selection->RawHTMLLength() > 0;
        if (xmlService_ && xmlService_->FillRequired()) {
            // The selected content stays where it is; the new element goes before it.
            if (holdsHtml)
                if (auto range = selection->SelectionRange()) {
                    // Collapsing to the start and selecting the result leaves a caret before the
                    // content, so the insertion does not replace it. `content` stays empty, and
                    // the element is filled from the schema alone.
                    range->collapse(true);
                    range->select();
                }
            markup = GenerateHtmlFromTag(name, attributes, content, xmlService_.get());
        } else {
            if (holdsHtml) content = selection->RawHTML();
            markup = GenerateHtmlFromTag(name, attributes, content, nullptr);
        }
        // Nothing to put in the selection's place: the selection stays.
        if (markup.empty()) return;
        editor->InsertFragmentHTML(markup, true);
    } catch (...) {
        platform::com::passOver("the selection stays as it is");
    }
}

void CCustomTagsColl::SetGlyphAttributes(IEditorDocument* editor, Element* glyph, const std::string& text) {
    try {
        if (!glyph || glyph->typeName() != "HTMLImg") return;
        // An end glyph passes the text on to its start glyph, the one TagFromElement reads.
        if (glyph->attribute("ctagend") == "end") glyph = StartGlyphOf(editor, glyph);
        glyph->setAttribute("ctagattrs", text);
    } catch (...) {
        platform::com::passOver("the glyph keeps its attributes");
    }
}

void CCustomTagsColl::ModifyTagAttributes(const CCustomTag& tag, IEditorDocument* editor, CTableService* table,
                                          Element* useElement) {
    // The placeholder that took the text, whose fields then show it.
    Element* written = nullptr;
    try {
        // The wrapper goes first, since encoding would turn its quotes into "@zzquote;" and
        // StripAttrsWrapper counts on single characters. An empty result is written as one blank.
        std::string text = EncodeElementAttributes(StripAttrsWrapper(tag.Attributes()));
        if (text.empty()) text = " ";
        Element* element = useElement ? useElement : selectionElement(editor);
        if (!element) return;
        auto* surface = dynamic_cast<CDhtmlEdit*>(editor);
        // Repeats the step from end to start glyph that SetGlyphAttributes makes, so that
        // `written` names the element that took the text.
        auto writeGlyph = [&](Element* glyph) {
            SetGlyphAttributes(editor, glyph, text);
            written = glyph->attribute("ctagend") == "end" ? StartGlyphOf(editor, glyph) : glyph;
        };
        // The table around the selection, written only when it stands for this kind.
        auto writeTable = [&](Element* candidate) {
            if (candidate && platform::com::iequals(nomenOf(candidate), tag.TagName())) {
                candidate->setAttribute("ctagattrs", text);
                written = candidate;
                return true;
            }
            return false;
        };
        auto selectedTable = [&]() -> Element* {
            if (!table || !surface) return nullptr;
            auto found = table->FindSelectedTable(surface);
            return found ? found.get() : nullptr;
        };
        bool done = false;
        bool counted = false;
        const std::string type = element->typeName();
        const bool named = !nomenOf(element).empty();
        if (type == "HTMLImg") {
            writeGlyph(element);
            counted = true;
        } else if (type == "HTMLSpanElement" && named) {
            element->setAttribute("ctagattrs", text);
            written = element;
        } else if (type == "HTMLSpanElement" && !element->children().empty()) {
            if (Element* g = firstGlyphChild(element)) {
                writeGlyph(g);
                done = true;
            }
        } else if (type == "HTMLSpanElement") {
            writeTable(selectedTable());
        } else if (type == "HTMLTable" && named) {
            counted = writeTable(element);
        } else {
            counted = writeTable(selectedTable());
        }
        // Also runs after a named SPAN was written, as that branch sets neither flag: the glyph in
        // the selected SPAN then gets the same text, which matters because TagFromElement reads
        // the image's own ctagattrs when the image is selected. It goes by the selection, even
        // where useElement was given.
        if (!done && !counted) {
            Element* selected = selectionElement(editor);
            if (selected && selected->typeName() == "HTMLSpanElement" && !selected->children().empty())
                if (Element* g = firstGlyphChild(selected)) writeGlyph(g);
        }
    } catch (...) {
        platform::com::passOver("the glyphs are written as far as it went");
    }
    // Stands outside the try, so the fields are brought up to date even when a later step failed.
    // `written` is null where no placeholder took the text.
    RefreshAttributeFields(written, tag);
}

std::string CCustomTagsColl::StripAttrsWrapper(const std::string& text) {
    const std::string t = platform::vb::Trim(text);
    // The opening wrapper, ctagattrs with its equals sign and quote, takes 11 characters and the
    // closing quote one more. For ctagattrs="a=1", 15 long, Mid takes 3 characters from position
    // 12: a=1. Only the nine letters of the name are compared.
    if (platform::vb::Len(t) >= 11 && platform::com::iequals(platform::vb::Left(t, 9), "ctagattrs"))
        return platform::vb::Mid(t, 12, std::max(0L, platform::vb::Len(t) - 12));
    return t;
}

std::string CCustomTagsColl::PlaceholderOuterHtml(const Element* element) {
    try {
        if (!element) return {};
        const std::string type = element->typeName();
        return type == "HTMLSpanElement" || type == "HTMLTable" ? element->outerHTML() : "";
    } catch (...) {
        return {};
    }
}

std::string CCustomTagsColl::JoinDelimitedAttributes(const std::string& text, const std::string& delimiter) {
    if (text.empty()) return {};
    const std::vector<std::string> parts = platform::vb::Split(text, delimiter);
    // Text without the delimiter is no list and is given back unchanged.
    if (parts.size() <= 1) return text;
    std::string out;
    // Parts go in pairs of name and value: "a|1|b" split at "|" gives a the value 1 and b an empty
    // one. Each pair ends in a blank, the last included.
    for (std::size_t k = 0; k < parts.size(); k += 2) {
        const std::string name = platform::vb::Trim(parts[k]);
        const std::string value = k + 1 < parts.size() ? platform::vb::Trim(parts[k + 1]) : "";
        // XML has no bare attribute names: a name without a value gets an empty one, and every
        // value is written well-formed, whatever markup characters it was given with.
        out += name + "=" + platform::xml::quoteMarkupValue(value) + " ";
    }
    return out;
}

// Answers 0 when no start tag follows, when there is no scanner and on failure. In "<a></a><b>"
// with start 1, the search from 2 finds the end tag at 4 and passes it over, and the search from 5
// answers 8.
long CCustomTagsColl::NextStartTagElement(const std::string& html, long start) const {
    try {
        if (!scanner_) return 0;
        const Markup m(html);
        long r = start;
        for (;;) {
            const long n = NextTagAt(m, r + 1);
            if (n == 0) return 0;
            const long after = htmlscan::SkipWhiteSpace(m.c, n + 1);
            // Blanks between "<" and "/" still make an end tag. The test n != r stops the walk if
            // the scanner answers the same position twice, which would otherwise repeat forever.
            if (m.at(after) == U'/' && n != r) {
                r = n;
                continue;
            }
            return n;
        }
    } catch (...) {
        return 0;
    }
}

}  // namespace scrivane
