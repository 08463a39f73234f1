// ParserSupport.cpp - the parse dispatcher, space trimming, pruning and the parser's tree moves.
#include <climits>

#include "cleaner/engine/CoreText.h"
#include "cleaner/engine/ParserInternal.h"

namespace scrivane::cleaner {

using namespace parse;

namespace {

// Counts the parse routines in progress, so that nesting never outgrows the stack.
struct DepthGuard {
    LexerState& lexer;
    // The count lives in the lexer, so ParseContent and ParseContentWith draw on one limit, and
    // the destructor gives the level back on whichever path the routine leaves.
    explicit DepthGuard(LexerState& l) : lexer(l) { ++lexer.parseDepth; }
    ~DepthGuard() { --lexer.parseDepth; }
};

// A text node over one fresh space at the end of the buffer (never over bytes another node uses).
DocNode* freshSpace(LexerState& lexer) {
    // The node's range is taken from the buffer length before and after the append: with 120 bytes
    // in the buffer it covers 120 to 121. It comes back unlinked, so the caller has to insert it.
    DocNode* n = CreateNode(lexer.store);
    n->textStart = lexer.textLength();
    AppendTextByte(lexer, ' ');
    n->textEnd = lexer.textLength();
    return n;
}

// Takes one space off the element's first text. For an inline element with something in front of
// it the space still separates words, so it is handed to the outside first; elsewhere it is simply
// dropped. The text node may end up empty but stays in the tree, which trimEndSpace allows for.
void trimLeadingSpace(LexerState& lexer, DocNode* element, DocNode* text) {
    if (text->textEnd <= text->textStart || lexer.text[text->textStart] != ' ') return;
    if (Has(element, ContentInline) && !Has(element, ContentField) && element->parent &&
        element->parent->firstChild != element) {
        // The space moves out in front of the inline element.
        DocNode* prev = element->prev;
        if (prev && IsText(prev)) {
            bool endsWithSpace = prev->textEnd > prev->textStart && lexer.text[prev->textEnd - 1] == ' ';
            if (!endsWithSpace) {
                // When the byte right after the previous text is already a space, widening that
                // range by one is enough. With neighbours at 10 to 14 and 14 to 20 the space at 14
                // changes owner, giving 10 to 15 and 15 to 20. Otherwise a new space node is
                // needed, because the byte there belongs to something else.
                if (prev->textEnd < lexer.textLength() && lexer.text[prev->textEnd] == ' ') ++prev->textEnd;
                else InsertBefore(element, freshSpace(lexer));
            }
        } else {
            InsertBefore(element, freshSpace(lexer));
        }
        ++element->textStart;
    }
    ++text->textStart;
}

void trimEndSpace(LexerState& lexer, DocNode* element, DocNode* text) {
    if (text->textEnd <= text->textStart) return;
    unsigned char last = static_cast<unsigned char>(lexer.text[text->textEnd - 1]);
    const WellKnownTags& t = lexer.T();
    bool cell = Is(element, t.td) || Is(element, t.th);
    if (last == 0xA0) {
        // The end of a no-break space (or another character ending in that byte): the character
        // stays, and an inline element asks for a space after its end as a trimmed space would.
        if (!cell && Has(element, ContentInline) && !Has(element, ContentField)) lexer.insertSpace = true;
        return;
    }
    if (last != ' ') return;
    // A cell's last text gives up its final space only if something remains: "a " becomes "a",
    // while a lone space after another child of the cell stays.
    if (cell) {
        if (text->textEnd > text->textStart + 1) --text->textEnd;
        return;
    }
    --text->textEnd;
    // The request is raised before the text node may be deleted, so a space that was the whole
    // text still separates the inline element from what follows. An emptied node is removed here,
    // and the caller must not use its pointer afterwards.
    if (Has(element, ContentInline) && !Has(element, ContentField)) lexer.insertSpace = true;
    if (text->textEnd == text->textStart) RemoveAndDelete(text);
}

}  // namespace

namespace parse {

// Takes over the doctype, which must not be linked anywhere: it ends up either in front of the
// nearest html, counting from itself, or released. The caller must not touch it after the call.
void MoveDoctypeBeforeHtml(LexerState& l, DocNode* from, DocNode* doctype) {
    for (DocNode* p = from; p; p = p->parent) {
        if (Is(p, l.T().html)) {
            InsertBefore(p, doctype);
            return;
        }
    }
    Discard(doctype);
}

// The token is handed back so that the list's own routine reads it again as its first item.
// PushBackToken is not told which token, so node has to be the one just read. The list is returned
// unlinked and the caller inserts it; an element with both content bits gets a ul.
DocNode* ImplyListFor(LexerState& l, DocNode* node) {
    DocNode* list = nullptr;
    if (Has(node, ContentList)) {
        PushBackToken(l);
        list = MakeImpliedElement(l, "ul");
        AppendClassName(list, "noindent");
    } else if (Has(node, ContentDefList)) {
        PushBackToken(l);
        list = MakeImpliedElement(l, "dl");
    }
    if (list) l.noBlockContent = true;
    return list;
}

void ParseContentWith(LexerState& l, DocNode* node, int mode, void (*routine)(LexerState&, DocNode*, int)) {
    // At the limit nothing is read, so the tokens of the content stay in the input for whoever
    // called. Unlike ParseContent, this entry does not look at the tag, its empty bit or the
    // pending space.
    if (l.parseDepth >= kMaxParseDepth) {
        Warn(l, node, node, TagMessage::NestingForbidden);
        return;
    }
    DepthGuard depth(l);
    routine(l, node, mode);
}

}  // namespace parse

void ParseContent(LexerState& lexer, DocNode* node, int mode) {
    if (!node->tag) return;
    if (node->tag->has(ContentEmpty)) {
        lexer.lastWasWhite = false;
        return;
    }
    // A space that trimEndSpace asked for makes sense only while inline content goes on, so
    // entering any other element cancels it.
    if (!Has(node, ContentInline)) lexer.insertSpace = false;
    // An element written as an empty tag has no content to read. Leaving before the depth check
    // also means that such a leaf at the limit causes no warning.
    if (node->tag->parser == ParserKind::None || node->kind == NodeKind::EmptyTag) return;
    if (lexer.parseDepth >= kMaxParseDepth) {
        // Deeper content goes to the enclosing element; the element itself stays.
        Warn(lexer, node, node, TagMessage::NestingForbidden);
        return;
    }
    DepthGuard depth(lexer);
    switch (node->tag->parser) {
    case ParserKind::None: break;
    case ParserKind::Html: ParseHtmlElement(lexer, node, mode); break;
    case ParserKind::Head: ParseHeadElement(lexer, node, mode); break;
    case ParserKind::Title: ParseTitleElement(lexer, node, mode); break;
    case ParserKind::Script: ParseScriptElement(lexer, node, mode); break;
    case ParserKind::Body: ParseBodyElement(lexer, node, mode); break;
    case ParserKind::Frameset: ParseFramesetElement(lexer, node, mode); break;
    case ParserKind::NoFrames: ParseNoFramesElement(lexer, node, mode); break;
    case ParserKind::Block: ParseBlockElement(lexer, node, mode); break;
    case ParserKind::Inline: ParseInlineElement(lexer, node, mode); break;
    case ParserKind::List: ParseListElement(lexer, node, mode); break;
    case ParserKind::DefList: ParseDefListElement(lexer, node, mode); break;
    case ParserKind::Pre: ParsePreElement(lexer, node, mode); break;
    case ParserKind::Table: ParseTableElement(lexer, node, mode); break;
    case ParserKind::ColGroup: ParseColGroupElement(lexer, node, mode); break;
    case ParserKind::RowGroup: ParseRowGroupElement(lexer, node, mode); break;
    case ParserKind::Row: ParseRowElement(lexer, node, mode); break;
    case ParserKind::Select: ParseSelectElement(lexer, node, mode); break;
    case ParserKind::OptGroup: ParseOptGroupElement(lexer, node, mode); break;
    case ParserKind::Text: ParseTextElement(lexer, node, mode); break;
    }
}

// The leading trim adds nodes only beside the element, never among its children, so the last child
// can be read afterwards. If first and last are the same single space, the first step empties it
// and the second returns at once. A pre keeps its leading space but not its trailing one.
void TrimEdgeSpaces(LexerState& lexer, DocNode* element) {
    DocNode* first = element->firstChild;
    if (first && IsText(first) && !Is(element, lexer.T().pre)) trimLeadingSpace(lexer, element, first);
    DocNode* last = element->lastChild;
    if (last && IsText(last)) trimEndSpace(lexer, element, last);
}

// Every text node counts as prunable, whatever it holds, so callers must pass only text they want
// gone. An element has to be childless, and attributes that scripts, links or text direction may
// depend on keep it, as does any attribute on an a element.
bool IsPrunable(const LexerState& lexer, const DocNode* element) {
    if (IsText(element)) return true;
    if (element->firstChild) return false;
    const WellKnownTags& t = lexer.T();
    if (Is(element, t.a) && element->attributes) return false;
    if (Is(element, t.p) && !lexer.opts().dropEmptyParas) return false;
    if (!element->tag) return false;
    if (Has(element, ContentRow)) return false;
    if (Is(element, t.applet) || Is(element, t.object)) return false;
    if (AttributeByName(element, "id") || AttributeByName(element, "dir") || AttributeByName(element, "name"))
        return false;
    return true;
}

void PruneIfEmpty(LexerState& lexer, DocNode* element) {
    if (!IsPrunable(lexer, element)) return;
    // The report comes first because it reads the element, which is freed right after. Text goes
    // without a message. Callers have to fetch any sibling they still need before the call.
    if (!IsText(element)) Warn(lexer, element, nullptr, TagMessage::EmptyTrimmed);
    RemoveAndDelete(element);
}

bool HasAncestor(const DocNode* element, const TagDef* tag) {
    // Without this test a null tag would match the first ancestor that has no tag of its own. The
    // search starts at the parent, so the element itself never counts.
    if (!tag) return false;
    for (const DocNode* p = element->parent; p; p = p->parent)
        if (p->tag == tag) return true;
    return false;
}

bool IsCustomElement(const DocNode* node) { return !node || !node->tag || node->tag->has(ContentCustom); }

void AppendClassName(DocNode* node, std::string_view name) {
    if (NodeAttribute* a = AttributeByName(node, "class")) {
        // The name is added without looking for it in the list, so a second call repeats it.
        // "wide" becomes "wide noindent"; an attribute without a value ends up with a leading
        // space.
        std::string v = a->value ? *a->value : std::string();
        v += ' ';
        v += name;
        a->value = std::move(v);
        return;
    }
    AppendAttribute(node, "class", name);
}

bool KeepsWhiteSpace(const DocNode* node) {
    // An xml:space attribute settles the question alone, so any value other than "preserve" makes
    // even a pre give up its white space. The tests below go by name first because an element may
    // have no tag definition.
    if (const NodeAttribute* a = AttributeByName(node, "xml:space")) return a->value && *a->value == "preserve";
    if (TextEqualsNoCase(node->name, "pre") || TextEqualsNoCase(node->name, "script") ||
        TextEqualsNoCase(node->name, "style") || TextEqualsNoCase(node->name, "xsl:text"))
        return true;
    return node->tag && node->tag->parser == ParserKind::Pre;
}

void RetagElement(LexerState& lexer, DocNode* node, const TagDef* tag) {
    // The replacement exists only to give the message the new name, and the report has to precede
    // the changes below while node still carries the old one. Attributes and children are left as
    // they are; tag must not be null.
    DocNode replacement;
    replacement.kind = NodeKind::StartTag;
    replacement.name = tag->name;
    Warn(lexer, node, &replacement, TagMessage::ElementReplaced);
    node->formerTag = node->tag;
    node->tag = tag;
    node->name = tag->name;
    node->kind = NodeKind::StartTag;
    node->implicit = true;
}

void MoveIntoHead(LexerState& lexer, DocNode* element, DocNode* node) {
    if (!IsStartOrEmpty(node)) {
        DiscardUnexpected(lexer, element, node);
        return;
    }
    Warn(lexer, element, node, TagMessage::NotAllowedInside);
    const WellKnownTags& t = lexer.T();
    DocNode* head = nullptr;
    // Only the nearest html is searched, and the outer loop stops there even if it holds no head;
    // the node is then released. In every case the caller has given up the node.
    for (DocNode* p = element; p && !head; p = p->parent) {
        if (!Is(p, t.html)) continue;
        for (DocNode* c = p->firstChild; c; c = c->next)
            if (Is(c, t.head)) {
                head = c;
                break;
            }
        break;
    }
    if (!head) {
        Discard(node);
        return;
    }
    // The node is linked before its content is parsed, so that code looking upwards from it, such
    // as HasAncestor or a further MoveIntoHead, finds the head and html above it.
    InsertAtEnd(head, node);
    if (node->tag && node->tag->parser != ParserKind::None) ParseContent(lexer, node, ContentModeSkipSpace);
}

void MoveInFrontOfTable(LexerState& lexer, DocNode* row, DocNode* node) {
    // The nearest table counts, so content misplaced in a nested table lands in front of the inner
    // one and stays within the outer cell. A row without a table above it takes the node directly
    // in front of itself.
    for (DocNode* p = row->parent; p; p = p->parent) {
        if (Is(p, lexer.T().table)) {
            InsertBefore(p, node);
            return;
        }
    }
    InsertBefore(row, node);
}

void EnsureRowCell(LexerState& lexer, DocNode* row) {
    // Any child at all is enough; only a completely empty row receives an implied td.
    if (row->firstChild) return;
    DocNode* td = MakeImpliedElement(lexer, "td");
    InsertAtEnd(row, td);
    Warn(lexer, row, td, TagMessage::StartTagMissing);
}

}  // namespace scrivane::cleaner
