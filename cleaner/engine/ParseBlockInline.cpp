// ParseBlockInline.cpp - the content of block containers and of text-level elements.
#include "cleaner/engine/InlineStack.h"
#include "cleaner/engine/ParserInternal.h"

namespace scrivane::cleaner {

using namespace parse;

namespace {

// Number of ancestors; the heading repairs below nest the tree without recursion, so they stop
// where the parse itself would stop.
int depthOf(const DocNode* n) {
    int d = 0;
    for (const DocNode* p = n->parent; p; p = p->parent) ++d;
    return d;
}

}  // namespace

// Reads tokens until the element ends. A token becomes a child and is parsed through ParseContent,
// is discarded, or is pushed back with a break, so that the caller's loop reads it next. The mode
// argument is ignored: reading starts by skipping space and turns to mixed once text or inline
// content has come.
void ParseBlockElement(LexerState& lexer, DocNode* element, int) {
    const WellKnownTags& t = lexer.T();
    if (Has(element, ContentEmpty)) return;
    if (Is(element, t.form) && HasAncestor(element, t.form)) Warn(lexer, element, nullptr, TagMessage::NestingDiscouraged);

    const bool object = Has(element, ContentObject);
    const std::size_t savedBase = lexer.inlineStackBase;
    // An object gets its own stretch of the open-inline stack. Raising the base to the present
    // count marks where that stretch begins, which is what leaveObject later pops back to.
    if (object) lexer.inlineStackBase = lexer.inlineStackCount();
    // Leaving an object: pop what it opened and give the enclosing context its base back.
    auto leaveObject = [&](bool pop) {
        if (!object) return;
        if (pop) PopInlinesTo(lexer, lexer.inlineStackBase);
        lexer.inlineStackBase = savedBase;
    };
    if (!Has(element, ContentMixed)) ReopenInlines(lexer, nullptr);

    int mode = ContentModeSkipSpace;
    // While this is true, the next text or inline child first gets the pending inlines reopened.
    // It is cleared after one try, so they are not reopened for each child, and set again after a
    // block child.
    bool checkStack = true;
    for (;;) {
        DocNode* node = NextToken(lexer, mode);
        if (!node) {
            if (!Has(element, ContentOptionalEnd)) Warn(lexer, element, nullptr, TagMessage::EndTagMissing);
            leaveObject(true);
            break;
        }
        // An element that was retagged still accepts the end tag it was opened with, through
        // formerTag.
        if (IsEnd(node) && node->tag && (node->tag == element->tag || node->tag == element->formerTag)) {
            Discard(node);
            element->closed = true;
            leaveObject(true);
            break;
        }
        if (Is(node, t.html) || Is(node, t.head) || Is(node, t.body)) {
            if (IsStartOrEmpty(node)) Warn(lexer, element, node, TagMessage::UnexpectedDiscarded);
            Discard(node);
            continue;
        }
        if (IsEnd(node)) {
            if (!node->tag) {
                DiscardUnexpected(lexer, element, node);
                continue;
            }
            if (Is(node, t.br)) {
                // A </br> is taken as a <br> and goes on below as a start tag.
                node->kind = NodeKind::StartTag;
            } else if (!Is(node, t.p)) {
                // The end tag of an open ancestor ends this element too. It is pushed back so that
                // every level in between can close in turn until the owner takes it. A </p> is
                // left out: it ends no block here and is discarded further down.
                if (HasAncestor(element, node->tag)) {
                    if (!Has(element, ContentOptionalEnd)) Warn(lexer, element, node, TagMessage::EndTagMissingBefore);
                    PushBackToken(lexer);
                    leaveObject(true);
                    break;
                }
                // The table is no ancestor at this point, as the test above has just shown, yet
                // its end tag still belongs to the table parser while content is being moved out
                // of a table.
                if (lexer.movedOutOfTable && Has(node, ContentTable)) {
                    PushBackToken(lexer);
                    break;
                }
            }
        }
        if (IsText(node)) {
            if (lexer.opts().encloseBlockText && !IsSingleSpace(lexer, node)) {
                // The text must be handed back before ParseContent runs, since the parser of the
                // implied p reads its content from the token stream.
                PushBackToken(lexer);
                DocNode* p = MakeImpliedElement(lexer, "p");
                InsertAtEnd(element, p);
                ParseContent(lexer, p, ContentModeMixed);
                continue;
            }
            if (checkStack && !Has(element, ContentMixed)) {
                checkStack = false;
                // With a count above zero the node is not inserted here; it was left to
                // ReopenInlines, and the loop goes on with the next token.
                if (ReopenInlines(lexer, node) > 0) continue;
            }
            InsertAtEnd(element, node);
            // Text directly in a block container rules out the strict version of HTML 4.0.
            lexer.versions &= ~VersionHtml40Strict;
            mode = ContentModeMixed;
            continue;
        }
        if (AppendSpecialNode(element, node)) continue;

        // A param or area in the wrong place skips both branches below and reaches the discard at
        // the end of the loop, whatever content kinds its tag has.
        bool unexpected = false;
        if (Is(node, t.param)) {
            if (Has(element, ContentParam) && IsStartOrEmpty(node)) {
                InsertAtEnd(element, node);
                continue;
            }
            unexpected = true;
        } else if (Is(node, t.area)) {
            if (Is(element, t.map) && IsStartOrEmpty(node)) {
                InsertAtEnd(element, node);
                continue;
            }
            unexpected = true;
        }

        if (!unexpected && node->tag && !Has(node, ContentInline)) {
            if (!IsStartOrEmpty(node)) {
                DiscardUnexpected(lexer, element, node);
                continue;
            }
            if (Is(element, t.td) || Is(element, t.th)) {
                if (Has(node, ContentHead)) {
                    MoveIntoHead(lexer, element, node);
                    continue;
                }
                // A list item or the like in a cell gets a list around it, and the list takes its
                // place as the node to insert. What is still no block after that, such as a new
                // row, ends the cell and goes back to the table parsers.
                if (DocNode* list = ImplyListFor(lexer, node)) node = list;
                if (!Has(node, ContentBlock)) {
                    PushBackToken(lexer);
                    leaveObject(true);
                    break;
                }
            } else if (Has(node, ContentBlock)) {
                // ParseBodyElement sets this flag when it implies a table around loose table
                // parts. A block then ends the element instead of nesting in it.
                if (lexer.noBlockContent) {
                    if (!Has(element, ContentOptionalEnd)) Warn(lexer, element, node, TagMessage::EndTagMissingBefore);
                    PushBackToken(lexer);
                    // The base is restored but the recorded inlines stay on the stack, as the
                    // content goes on outside this element.
                    leaveObject(false);
                    break;
                }
            } else {
                if (!Has(element, ContentOptionalEnd) && !element->implicit)
                    Warn(lexer, element, node, TagMessage::EndTagMissingBefore);
                if (Has(node, ContentHead)) {
                    MoveIntoHead(lexer, element, node);
                    continue;
                }
                // The tag goes back before a container is implied for it, so that the container's
                // own parser reads it as its first child. The implied list or table then falls
                // through to the insertion below like a start tag that was read.
                PushBackToken(lexer);
                const DocNode* parent = element->parent;
                if (Has(node, ContentList)) {
                    // When the parent is itself parsed as a list, the item belongs to that list,
                    // so this element ends. Otherwise the loose item gets a ul of its own inside
                    // this element.
                    if (parent && parent->tag && parent->tag->parser == ParserKind::List) {
                        leaveObject(true);
                        break;
                    }
                    node = MakeImpliedElement(lexer, "ul");
                    AppendClassName(node, "noindent");
                } else if (Has(node, ContentDefList)) {
                    if (parent && Is(parent, t.dl)) {
                        leaveObject(true);
                        break;
                    }
                    node = MakeImpliedElement(lexer, "dl");
                } else if (Has(node, ContentTable | ContentRow)) {
                    node = MakeImpliedElement(lexer, "table");
                } else {
                    leaveObject(true);
                    break;
                }
            }
        }

        if (!unexpected && IsStartOrEmpty(node)) {
            if (Has(node, ContentInline)) {
                if (checkStack && !node->implicit) {
                    checkStack = false;
                    if (ReopenInlines(lexer, node) > 0) continue;
                }
                mode = ContentModeMixed;
            } else {
                // A block child may have closed over inlines that are still pending, so the next
                // inline content has to check the stack again.
                checkStack = true;
                mode = ContentModeSkipSpace;
            }
            // Trimming comes before the insertion, while the text in front of the break is still
            // at the element's edge.
            if (Is(node, t.br)) TrimEdgeSpaces(lexer, element);
            if (node->implicit) Warn(lexer, element, node, TagMessage::ImplicitInserted);
            InsertAtEnd(element, node);
            ParseContent(lexer, node, ContentModeSkipSpace);
            continue;
        }
        // No such inline is open in this element, but it may be recorded as pending. Dropping the
        // record keeps it from being reopened in later content.
        if (!unexpected && IsEnd(node) && Has(node, ContentInline)) DropOpenInline(lexer, node);
        DiscardUnexpected(lexer, element, node);
    }
    // Trimming goes first because it can leave the element with nothing in it, which the pruning
    // then has to see.
    TrimEdgeSpaces(lexer, element);
    PruneIfEmpty(lexer, element);
}

// Parses inline elements as well as headings, dt and other text holders. A heading or dt can be
// split on the way; element then points to the copy that receives the rest, while the caller's
// pointer stays with the first part.
void ParseInlineElement(LexerState& lexer, DocNode* element, int mode) {
    const WellKnownTags& t = lexer.T();
    if (Has(element, ContentEmpty)) return;
    if (Is(element, t.a) && !element->attributes) {
        // An anchor with nothing to say goes; its content and end tag belong to the parent.
        Warn(lexer, element->parent, element, TagMessage::UnexpectedDiscarded);
        RemoveAndDelete(element);
        return;
    }
    // Elements that act as blocks take up the pending inlines at their start, and inline elements
    // are recorded so that this can happen later. Anchors and spans are not recorded here, so they
    // are not carried over into a following block.
    if (Has(element, ContentBlock) || Is(element, t.dt)) ReopenInlines(lexer, nullptr);
    else if (Has(element, ContentInline) && !Is(element, t.a) && !Is(element, t.span)) RecordOpenInline(lexer, element);
    if (Is(element, t.nobr)) lexer.layoutFlags |= UsesNobr;
    else if (Is(element, t.font)) lexer.layoutFlags |= UsesFont;
    if (mode != ContentModePreformatted) mode = ContentModeMixed;

    for (;;) {
        DocNode* node = NextToken(lexer, mode);
        if (!node) {
            if (!Has(element, ContentOptionalEnd)) Warn(lexer, element, nullptr, TagMessage::EndTagMissing);
            PruneIfEmpty(lexer, element);
            return;
        }
        if (IsEndOf(node, element->tag)) {
            if (Has(element, ContentInline) && !Is(element, t.a)) DropOpenInline(lexer, node);
            Discard(node);
            if (mode != ContentModePreformatted) TrimEdgeSpaces(lexer, element);
            // A font around nothing but an anchor moves inside it, or it would not colour the link.
            DocNode* only = element->firstChild;
            if (Is(element, t.font) && only && only == element->lastChild && Is(only, t.a)) {
                // The font takes over the anchor's children, the anchor is unlinked completely,
                // and it is then put back around the font: <font><a>x</a></font> becomes
                // <a><font>x</font></a>. Stale links left in the anchor would tie it to its old
                // place.
                element->firstChild = only->firstChild;
                element->lastChild = only->lastChild;
                for (DocNode* c = element->firstChild; c; c = c->next) c->parent = element;
                only->firstChild = only->lastChild = nullptr;
                only->parent = only->prev = only->next = nullptr;
                InsertAsParent(element, only);
            }
            element->closed = true;
            TrimEdgeSpaces(lexer, element);
            PruneIfEmpty(lexer, element);
            return;
        }
        // A start tag repeated inside its own element, as in <b>one<b>, is probably a mistyped end
        // tag. It is taken so when the element has content and the tag has no attributes;
        // otherwise it nests with a warning. Implicit elements are exempt, and so are font, big
        // and small, which can sensibly be nested.
        if (IsStart(node) && node->tag == element->tag && IsOpenInline(lexer, node) && !node->implicit &&
            !element->implicit && Has(node, ContentInline) && !Is(node, t.a) && !Is(node, t.font) &&
            !Is(node, t.big) && !Is(node, t.small)) {
            if (element->firstChild && !node->attributes) {
                Warn(lexer, element, node, TagMessage::StartMeantAsEnd);
                node->kind = NodeKind::EndTag;
                // Handed back as an end tag, it is read again at the top of the loop and closes
                // the element in the usual way.
                PushBackToken(lexer);
                continue;
            }
            Warn(lexer, element, node, TagMessage::EmphasisNested);
        }
        if (IsText(node)) {
            if (node->textEnd > node->textStart) InsertAtEnd(element, node);
            else Discard(node);
            continue;
        }
        if (AppendSpecialNode(element, node)) continue;
        if (Is(node, t.html)) {
            if (IsStartOrEmpty(node)) {
                DiscardUnexpected(lexer, element, node);
                continue;
            }
            PushBackToken(lexer);
            break;
        }
        // In preformatted text and in dt a paragraph tag becomes a line break, so the element goes
        // on instead of being ended by a block.
        if (IsStartOrEmpty(node) && Is(node, t.p) &&
            (mode == ContentModePreformatted || Is(element, t.dt) || HasAncestor(element, t.dt))) {
            node->tag = t.br;
            node->name = "br";
            TrimEdgeSpaces(lexer, element);
            InsertAtEnd(element, node);
            continue;
        }
        if (IsEnd(node) && node->tag && !Is(node, t.param)) {
            if (Is(node, t.br)) {
                node->kind = NodeKind::StartTag;
            } else if (Has(node, ContentInline) && !Is(node, t.a) && !Has(node, ContentObject) &&
                       Has(element, ContentInline)) {
                // A wrong inline end tag, as in <b>x</i>, counts as the end of this element and is
                // thrown away. The record goes first, or b would be reopened later. An anchor
                // stays open, and there the tag is merely discarded.
                DropOpenInline(lexer, element);
                if (Is(element, t.a)) {
                    DiscardUnexpected(lexer, element, node);
                    continue;
                }
                Warn(lexer, element, node, TagMessage::UnexpectedReplacedByEnd);
                Discard(node);
                break;
            } else if (lexer.movedOutOfTable && Has(node, ContentTable)) {
                PushBackToken(lexer);
                TrimEdgeSpaces(lexer, element);
                PruneIfEmpty(lexer, element);
                return;
            } else if (Is(node, t.p) && !HasAncestor(element, t.p)) {
                // A </p> with no paragraph open stands for a line break.
                RetagElement(lexer, node, t.br);
                TrimEdgeSpaces(lexer, element);
                InsertAtEnd(element, node);
                continue;
            }
        }
        // A heading of the same level, as in <h2>one<h2>, is read as the missing end tag. One of
        // another level ends this heading and goes back to be parsed on its own.
        if (Has(node, ContentHeading) && Has(element, ContentHeading)) {
            if (node->tag == element->tag) {
                Warn(lexer, element, node, TagMessage::UnexpectedReplacedByEnd);
                Discard(node);
            } else {
                Warn(lexer, element, node, TagMessage::EndTagMissingBefore);
                PushBackToken(lexer);
            }
            break;
        }
        if (Has(element, ContentHeading) && (Is(node, t.center) || Is(node, t.div) || Is(node, t.hr))) {
            // Each div or center taken here puts the heading one level deeper in the same loop, so
            // parseDepth would not notice it. The tree itself is measured instead.
            if (!IsStartOrEmpty(node) || depthOf(element) >= kMaxParseDepth) {
                DiscardUnexpected(lexer, element, node);
                continue;
            }
            Warn(lexer, element, node, TagMessage::NotAllowedInside);
            if (Is(node, t.hr)) {
                // A rule splits the heading: <h1>a<hr>b</h1> becomes an h1 with a, the hr, and a
                // copied h1 that takes b. With nothing before the rule there is nothing to split,
                // and it goes in front.
                if (element->firstChild) {
                    InsertAfter(element, node);
                    DocNode* copy = CopyTagNode(lexer, element);
                    InsertAfter(node, copy);
                    element = copy;
                } else {
                    InsertBefore(element, node);
                }
                continue;
            }
            // Here the copy goes inside the new block: <h1>a<div>b gives an h1 with a, then a div
            // holding an h1 with b. A heading that is still empty is simply wrapped.
            if (element->firstChild) {
                InsertAfter(element, node);
                if (mode != ContentModePreformatted) TrimEdgeSpaces(lexer, element);
                DocNode* copy = CopyTagNode(lexer, element);
                InsertAtEnd(node, copy);
                element = copy;
            } else {
                InsertAsParent(element, node);
            }
            continue;
        }
        if (Is(element, t.dt) && Is(node, t.hr) && IsStartOrEmpty(node)) {
            Warn(lexer, element, node, TagMessage::NotAllowedInside);
            DocNode* dd = MakeImpliedElement(lexer, "dd");
            // A definition list has no place for a bare hr, so the rule gets a dd. With text
            // before it the dt is split: dt, dd with the rule, then a copied dt for the rest.
            if (element->firstChild) {
                InsertAfter(element, dd);
                InsertAtEnd(dd, node);
                DocNode* copy = CopyTagNode(lexer, element);
                InsertAfter(dd, copy);
                element = copy;
            } else {
                InsertBefore(element, dd);
                InsertAtEnd(dd, node);
            }
            continue;
        }
        if (IsEnd(node) && node->tag && HasAncestor(element, node->tag)) {
            if (!Has(element, ContentOptionalEnd) && !element->implicit)
                Warn(lexer, element, node, TagMessage::EndTagMissingBefore);
            if (Is(element, t.a)) DropOpenInline(lexer, element);
            PushBackToken(lexer);
            break;
        }
        if (node->tag && !Has(node, ContentInline)) {
            // An empty tag of a block (<hr/>) ends the element as its start tag would.
            if (!IsStartOrEmpty(node)) {
                DiscardUnexpected(lexer, element, node);
                continue;
            }
            if (!Has(element, ContentOptionalEnd)) Warn(lexer, element, node, TagMessage::EndTagMissingBefore);
            // Head content is moved away and the element goes on. A tag that may also stand in a
            // block, as a script may, is not moved but ends the element below.
            if (Has(node, ContentHead) && !Has(node, ContentBlock)) {
                MoveIntoHead(lexer, element, node);
                continue;
            }
            if (Is(element, t.a)) {
                if (!Has(node, ContentHeading)) {
                    DropOpenInline(lexer, element);
                    PushBackToken(lexer);
                    break;
                }
                // An anchor that is still empty when a heading comes is removed. This has to
                // return, since the code after the loop would work on a deleted node.
                if (!element->firstChild) {
                    PushBackToken(lexer);
                    RemoveAndDelete(element);
                    return;
                }
            }
            // The element's inline record is left in place, which is what lets it continue: after
            // <b>one<p>two the p reopens the b at its start.
            PushBackToken(lexer);
            break;
        }
        if (node->tag && IsStartOrEmpty(node)) {
            if (node->implicit) Warn(lexer, element, node, TagMessage::ImplicitInserted);
            if (Is(node, t.br)) TrimEdgeSpaces(lexer, element);
            InsertAtEnd(element, node);
            // The mode is passed down, so preformatted text stays so in nested inlines.
            ParseContent(lexer, node, mode);
            continue;
        }
        DiscardUnexpected(lexer, element, node);
    }
    if (mode != ContentModePreformatted) TrimEdgeSpaces(lexer, element);
    PruneIfEmpty(lexer, element);
}

}  // namespace scrivane::cleaner
