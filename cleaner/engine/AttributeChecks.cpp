// AttributeChecks.cpp - generic attribute validation and the tag checkers.
#include "cleaner/engine/AttributeChecks.h"

#include <string>
#include <vector>

#include "cleaner/engine/AttrDictionary.h"
#include "cleaner/engine/AttributeListing.h"
#include "cleaner/engine/CoreText.h"
#include "cleaner/engine/Lexer.h"
#include "cleaner/engine/Messages.h"
#include "cleaner/engine/TreeOps.h"

namespace scrivane::cleaner {

namespace {

// Validates a start tag's attributes against the dictionary and runs the checker its tag asks for.
// CheckTagAttributes is the entry: a tag with a checker gets the repeat check and then its own
// function, while other tags get the generic ValidateAttributes. Findings go out through
// ReportAttributeMessage and also collect in the lexer, whose versions mask is only narrowed here
// and whose accessFlags gather advice bits. Checkers go through the attribute listing first and
// append missing attributes last, so the listing still matches the list while it is in use.
bool repeatedLater(const NodeAttribute* a) {
    for (const NodeAttribute* b = a->next; b; b = b->next)
        if (!b->isServerEntry() && TextEqualsNoCase(a->name, b->name)) return true;
    return false;
}

// The listing of the node's attributes (AttributeListing.h): the lexer's, made as the tag was read,
// while it is of this list; otherwise one made by walking the list into `walked`.
const AttributeListing& listingOf(LexerState& lexer, const DocNode* node, AttributeListing& walked) {
    // The result may refer to walked, so the caller must keep that object alive as long as it uses
    // the listing.
    if (lexer.tagAttributes.isOf(node)) return lexer.tagAttributes;
    walked = AttributeListing::of(node);
    return walked;
}

const AttrDef* validateAttribute(LexerState& lexer, DocNode* node, NodeAttribute* a, bool repeated);

bool oneOf(const std::string& v, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (TextEqualsNoCase(v, w)) return true;
    return false;
}

// Serves valign on any tag and align on images. left and right pass only on an image: align="left"
// on img is silent, valign="left" on a cell is reported as bad. A missing value is reported under
// the attribute's name, a bad one under the value itself.
void checkValign(LexerState& lexer, DocNode* node, NodeAttribute* a) {
    if (!a->value) {
        ReportAttributeMessage(lexer, node, a->name, AttrMessage::AttributeValueMissing);
        return;
    }
    const std::string& v = *a->value;
    if (oneOf(v, {"top", "middle", "bottom", "baseline"})) return;
    if (oneOf(v, {"left", "right"})) {
        if (!node->has(ContentImage)) ReportAttributeMessage(lexer, node, v, AttrMessage::AttributeValueBad);
        return;
    }
    if (oneOf(v, {"texttop", "absmiddle", "absbottom", "textbottom"})) {
        lexer.versions &= VersionProprietary;
        ReportAttributeMessage(lexer, node, v, AttrMessage::AttributeValueProprietary);
        return;
    }
    ReportAttributeMessage(lexer, node, v, AttrMessage::AttributeValueBad);
}

void validateEach(LexerState& lexer, DocNode* node) {
    AttributeListing walked;
    const AttributeListing& listing = listingOf(lexer, node, walked);
    for (std::size_t i = 0; i < listing.size(); ++i) validateAttribute(lexer, node, listing.at(i), listing.repeatedLater(i));
}

}  // namespace

void CheckRepeatedAttributes(LexerState& lexer, DocNode* node) {
    AttributeListing walked;
    const AttributeListing& listing = listingOf(lexer, node, walked);
    // The list runs in reverse source order, so the report falls on the later duplicate in the
    // source. For class, id, CLASS the list is CLASS, id, class: entry 0 is reported and entry 2
    // is not. Three uses of a name give two reports.
    for (std::size_t i = 0; i < listing.size(); ++i)
        if (listing.repeatedLater(i)) ReportAttributeMessage(lexer, node, listing.at(i)->name, AttrMessage::AttributeRepeated);
}

const AttrDef* ValidateAttribute(LexerState& lexer, DocNode* node, NodeAttribute* a) {
    // Server entries are ruled out before their name is compared. This walks the rest of the list
    // for one attribute; whole-tag checks take the answer from the listing instead.
    return validateAttribute(lexer, node, a, !a->isServerEntry() && repeatedLater(a));
}

namespace {

const AttrDef* validateAttribute(LexerState& lexer, DocNode* node, NodeAttribute* a, bool repeated) {
    if (repeated) ReportAttributeMessage(lexer, node, a->name, AttrMessage::AttributeRepeated);
    const AttrDef* def = a->def;
    if (!def) {
        if (lexer.opts().inputXml) return nullptr;
        // Unknown attributes pass without a message on tags that carry the proprietary bit, and so
        // do server entries on any tag.
        bool vendorTag = node->tag && (node->tag->versions & VersionProprietary);
        if (!a->isServerEntry() && !vendorTag) ReportAttributeMessage(lexer, node, a->name, AttrMessage::AttributeUnknown);
        return nullptr;
    }
    const WellKnownAttrs& wa = WellKnownAttributes();
    // The table lists title under the HTML 4 versions only. On a and link it narrows to
    // VersionAllHtml instead, so a title there does not rule out HTML 3.2.
    if (def == wa.title && node->tag && (node->tag == lexer.T().a || node->tag == lexer.T().link)) {
        lexer.versions &= VersionAllHtml;
    } else if (def->versions & VersionXml) {
        // An XML-only attribute leaves versions untouched, since ANDing its mask in would say
        // nothing about which HTML version the document fits.
        if (!lexer.opts().inputXml && !lexer.opts().outputXml)
            ReportAttributeMessage(lexer, node, a->name, AttrMessage::AttributeXmlOnly);
    } else {
        lexer.versions &= def->versions;
    }
    switch (def->checker) {
    case AttrChecker::Url:
        if (!a->value) {
            ReportAttributeMessage(lexer, node, a->name, AttrMessage::AttributeValueMissing);
        } else if (lexer.opts().fixBackslash) {
            for (char& c : *a->value)
                if (c == '\\') c = '/';
        }
        break;
    case AttrChecker::Align:
        // On an image align also takes vertical positions, so "middle" is accepted there but
        // reported as bad on a paragraph.
        if (node->has(ContentImage)) {
            checkValign(lexer, node, a);
        } else if (!a->value) {
            ReportAttributeMessage(lexer, node, a->name, AttrMessage::AttributeValueMissing);
        } else if (!oneOf(*a->value, {"left", "center", "right", "justify"})) {
            ReportAttributeMessage(lexer, node, *a->value, AttrMessage::AttributeValueBad);
        }
        break;
    case AttrChecker::Valign: checkValign(lexer, node, a); break;
    case AttrChecker::Mark:
    case AttrChecker::None: break;
    }
    return def;
}

}  // namespace

void ValidateAttributes(LexerState& lexer, DocNode* node) { validateEach(lexer, node); }

void CheckHtmlTag(LexerState& lexer, DocNode* node) {
    CheckRepeatedAttributes(lexer, node);
    validateEach(lexer, node);
    if (AttributeByName(node, "xmlns")) lexer.sawXmlns = true;
}

void CheckImgTag(LexerState& lexer, DocNode* node) {
    CheckRepeatedAttributes(lexer, node);
    validateEach(lexer, node);
    // Both names stand in the table's All row, so the generic narrowing does not single out HTML
    // 2.0; it is excluded here.
    if (AttributeByName(node, "width") || AttributeByName(node, "height")) lexer.versions &= ~VersionHtml20;
    if (!AttributeByName(node, "alt")) {
        lexer.accessFlags |= ImageAltMissing;
        ReportAttributeMessage(lexer, node, "alt", AttrMessage::AttributeMissing);
        // The flag and the message stand even when the configured text fills the gap. Without a
        // configured text the image stays without alt.
        if (lexer.opts().altText) AppendAttribute(node, "alt", std::string_view(*lexer.opts().altText));
    }
    if (!AttributeByName(node, "src") && !AttributeByName(node, "datafld"))
        ReportAttributeMessage(lexer, node, "src", AttrMessage::AttributeMissing);
    if (AttributeByName(node, "ismap") && !AttributeByName(node, "usemap"))
        ReportAttributeMessage(lexer, node, "ismap", AttrMessage::ClientSideMapAdvised);
}

void CheckAreaTag(LexerState& lexer, DocNode* node) {
    CheckRepeatedAttributes(lexer, node);
    validateEach(lexer, node);
    if (!AttributeByName(node, "alt")) {
        lexer.accessFlags |= AreaAltMissing;
        ReportAttributeMessage(lexer, node, "alt", AttrMessage::AttributeMissing);
    }
    if (!AttributeByName(node, "href")) ReportAttributeMessage(lexer, node, "href", AttrMessage::AttributeMissing);
}

void CheckTableTag(LexerState& lexer, DocNode* node) {
    CheckRepeatedAttributes(lexer, node);
    validateEach(lexer, node);
    // Tables in documents declared as HTML 2.0 or 3.2 are exempt, because summary came with HTML
    // 4.
    if (!AttributeByName(node, "summary") && lexer.declaredVersion != VersionHtml20 &&
        lexer.declaredVersion != VersionHtml32) {
        lexer.accessFlags |= TableSummaryMissing;
        ReportAttributeMessage(lexer, node, "summary", AttrMessage::AttributeMissing);
    }
    if (lexer.opts().outputXml) {
        NodeAttribute* border = AttributeByName(node, "border");
        // XML does not allow an attribute without a value, so a bare border becomes border="1"; a
        // value already given is kept.
        if (border && !border->value) border->value = "1";
    }
}

void CheckAnchorTag(LexerState& lexer, DocNode* node) {
    CheckRepeatedAttributes(lexer, node);
    CheckNameAndId(lexer, node);
}

void CheckCellTag(LexerState& lexer, DocNode* node) {
    CheckRepeatedAttributes(lexer, node);
    if (AttributeByName(node, "width") || AttributeByName(node, "height")) lexer.versions &= ~VersionHtml40Strict;
}

void CheckCaptionTag(LexerState& lexer, DocNode* node) {
    CheckRepeatedAttributes(lexer, node);
    NodeAttribute* align = AttributeByName(node, "align");
    // An align without a value is passed over silently; "center" reaches the last branch and is
    // reported.
    if (align && align->value) {
        const std::string& v = *align->value;
        if (oneOf(v, {"left", "right"})) lexer.versions &= VersionHtml40Loose | VersionHtml40Frameset;
        else if (oneOf(v, {"top", "bottom"})) lexer.versions &= 0x1e;
        else ReportAttributeMessage(lexer, node, v, AttrMessage::AttributeValueBad);
    }
}

void CheckHrTag(LexerState& lexer, DocNode* node) {
    if (AttributeByName(node, "src")) ReportAttributeMessage(lexer, node, "src", AttrMessage::AttributeValueProprietary);
}

void CheckScriptTag(LexerState& lexer, DocNode* node) {
    CheckRepeatedAttributes(lexer, node);
    if (AttributeByName(node, "type")) return;
    ReportAttributeMessage(lexer, node, "type", AttrMessage::AttributeMissing);
    NodeAttribute* language = AttributeByName(node, "language");
    // No language at all counts as JavaScript, but a language without a value does not. Only the
    // prefix is compared, so "JavaScript1.2" gets the type added, while "VBScript" is reported and
    // left as it is.
    bool javascript = !language;
    if (language && language->value) {
        const std::string& v = *language->value;
        javascript = TextCompareNNoCase(v, "javascript", 10) == 0 || TextCompareNNoCase(v, "jscript", 7) == 0;
    }
    if (javascript) AppendAttribute(node, "type", std::string_view("text/javascript"));
}

void CheckStyleTag(LexerState& lexer, DocNode* node) {
    CheckRepeatedAttributes(lexer, node);
    if (!AttributeByName(node, "type")) {
        ReportAttributeMessage(lexer, node, "type", AttrMessage::AttributeMissing);
        AppendAttribute(node, "type", std::string_view("text/css"));
    }
}

void CheckLinkTag(LexerState& lexer, DocNode* node) {
    CheckRepeatedAttributes(lexer, node);
    NodeAttribute* rel = AttributeByName(node, "rel");
    // The comparison is exact and covers the whole value: "StyleSheet" or "alternate stylesheet"
    // gets neither the message nor the type.
    if (rel && rel->value && *rel->value == "stylesheet" && !AttributeByName(node, "type")) {
        ReportAttributeMessage(lexer, node, "type", AttrMessage::AttributeMissing);
        AppendAttribute(node, "type", std::string_view("text/css"));
    }
}

void RunTagChecker(LexerState& lexer, DocNode* node) {
    if (!node->tag) return;
    switch (node->tag->checker) {
    case CheckerKind::None: break;
    case CheckerKind::Html: CheckHtmlTag(lexer, node); break;
    case CheckerKind::Link: CheckLinkTag(lexer, node); break;
    case CheckerKind::Style: CheckStyleTag(lexer, node); break;
    case CheckerKind::Script: CheckScriptTag(lexer, node); break;
    case CheckerKind::Table: CheckTableTag(lexer, node); break;
    case CheckerKind::Hr: CheckHrTag(lexer, node); break;
    case CheckerKind::Caption: CheckCaptionTag(lexer, node); break;
    case CheckerKind::Cell: CheckCellTag(lexer, node); break;
    case CheckerKind::Anchor: CheckAnchorTag(lexer, node); break;
    case CheckerKind::Img: CheckImgTag(lexer, node); break;
    case CheckerKind::Area: CheckAreaTag(lexer, node); break;
    }
}

void CheckTagAttributes(LexerState& lexer, DocNode* node) {
    if (node->tag && node->tag->checker != CheckerKind::None) {
        CheckRepeatedAttributes(lexer, node);
        RunTagChecker(lexer, node);
    } else {
        // Tags unknown to the dictionary come here too. No separate repeat check is needed, as
        // validateAttribute reports repeats itself.
        ValidateAttributes(lexer, node);
    }
}

}  // namespace scrivane::cleaner
