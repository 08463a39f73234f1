// ParseStructured.cpp - lists, tables, preformatted text and form fields.
#include "cleaner/engine/InlineStack.h"
#include "cleaner/engine/ParserInternal.h"

namespace scrivane::cleaner {

using namespace parse;

namespace {

// Content that cannot stand in a table goes in front of it; elements are parsed there.
void moveOutOfTable(LexerState& lexer, DocNode* at, DocNode* node, bool tableItself) {
    // ParseTableElement passes the table itself as the anchor. The row and row group parsers pass
    // an element inside it, so the place in front of the table has to be found from there.
    if (tableItself) InsertBefore(at, node);
    else MoveInFrontOfTable(lexer, at, node);
    Warn(lexer, at, node, TagMessage::NotAllowedInside);
    // A text token is already whole, but an element's content still waits in the lexer. It is
    // parsed once the node has its new place.
    if (!IsText(node)) {
        lexer.movedOutOfTable = true;
        ParseContent(lexer, node, ContentModeSkipSpace);
        lexer.movedOutOfTable = false;
    }
}

}  // namespace

// Appends li elements and wraps other content in an implied li. For a ul with the text x and then
// an li y, the text is pushed back, the implied li reads it again, and the list ends up with two
// items.
void ParseListElement(LexerState& lexer, DocNode* list, int) {
    const WellKnownTags& t = lexer.T();
    if (Has(list, ContentEmpty)) return;
    lexer.inlineInsertPoint = NoInlineEntry;
    // Retagging waits until the end tag has been compared, because IsEndOf looks at list->tag.
    // Done earlier, an end tag written with the obsolete name would no longer match.
    auto toUl = [&]() {
        if (Has(list, ContentObsolete)) RetagElement(lexer, list, t.ul);
    };
    for (;;) {
        DocNode* node = NextToken(lexer, ContentModeSkipSpace);
        if (!node) {
            toUl();
            Warn(lexer, list, nullptr, TagMessage::EndTagMissing);
            PruneIfEmpty(lexer, list);
            return;
        }
        if (IsEndOf(node, list->tag)) {
            Discard(node);
            toUl();
            list->closed = true;
            PruneIfEmpty(lexer, list);
            return;
        }
        if (AppendSpecialNode(list, node)) continue;
        if (IsText(node) || IsStartOrEmpty(node)) {
            if (Is(node, t.li)) {
                InsertAtEnd(list, node);
                ParseContent(lexer, node, ContentModeSkipSpace);
                continue;
            }
            PushBackToken(lexer);
            if (Has(node, ContentBlock) && lexer.noBlockContent) {
                Warn(lexer, list, node, TagMessage::EndTagMissingBefore);
                PruneIfEmpty(lexer, list);
                return;
            }
            DocNode* li = MakeImpliedElement(lexer, "li");
            AppendAttribute(li, "style", std::string_view("list-style: none"));
            Warn(lexer, list, li, TagMessage::StartTagMissing);
            InsertAtEnd(list, li);
            ParseContent(lexer, li, ContentModeSkipSpace);
            continue;
        }
        if (IsEnd(node)) {
            if (DiscardStrayFormEnd(lexer, list, node)) continue;
            // Inline end tags are handled before the ancestor test, so a b end tag is dropped here
            // even if an open b encloses the list; it does not end the list.
            if (Has(node, ContentInline)) {
                Warn(lexer, list, node, TagMessage::UnexpectedDiscarded);
                DropOpenInline(lexer, node);
                Discard(node);
                continue;
            }
            // The end tag belongs to an element around the list, for instance a div. It ends the
            // list and goes back to the lexer so that the parser of that element can consume it.
            if (node->tag && HasAncestor(list, node->tag)) {
                Warn(lexer, list, node, TagMessage::EndTagMissingBefore);
                PushBackToken(lexer);
                toUl();
                PruneIfEmpty(lexer, list);
                return;
            }
        }
        DiscardUnexpected(lexer, list, node);
    }
}

// Text gets an implied dt, other inline or block content an implied dd. The variable dl is
// reassigned when a center splits the list, so the code below works on the newest part: dt a,
// center b, dd c becomes a dl with a, the center, and a second dl with c.
void ParseDefListElement(LexerState& lexer, DocNode* dl, int mode) {
    const WellKnownTags& t = lexer.T();
    if (Has(dl, ContentEmpty)) return;
    lexer.inlineInsertPoint = NoInlineEntry;
    for (;;) {
        DocNode* node = NextToken(lexer, ContentModeSkipSpace);
        if (!node) {
            Warn(lexer, dl, nullptr, TagMessage::EndTagMissing);
            PruneIfEmpty(lexer, dl);
            return;
        }
        if (IsEndOf(node, dl->tag)) {
            Discard(node);
            dl->closed = true;
            PruneIfEmpty(lexer, dl);
            return;
        }
        if (AppendSpecialNode(dl, node)) continue;
        if (IsText(node)) {
            PushBackToken(lexer);
            node = MakeImpliedElement(lexer, "dt");
            Warn(lexer, dl, node, TagMessage::StartTagMissing);
        }
        if (IsEnd(node)) {
            if (DiscardStrayFormEnd(lexer, dl, node)) continue;
            if (node->tag && HasAncestor(dl, node->tag)) {
                Warn(lexer, dl, node, TagMessage::EndTagMissingBefore);
                PushBackToken(lexer);
                PruneIfEmpty(lexer, dl);
                return;
            }
        }
        if (IsStartOrEmpty(node) && Is(node, t.center)) {
            // A center splits the list: it stands between this list and a new one.
            DocNode* rest = MakeImpliedElement(lexer, "dl");
            // A dl with no children yet would stay behind as an empty list, so it is removed. The
            // center goes in first, because the old dl marks its position.
            if (dl->firstChild) {
                InsertAfter(dl, node);
            } else {
                InsertBefore(dl, node);
                RemoveAndDelete(dl);
            }
            InsertAfter(node, rest);
            ParseContent(lexer, node, mode);
            dl = rest;
            continue;
        }
        if (node->tag && !Is(node, t.dt) && !Is(node, t.dd)) {
            // The token is read again in each case below. Inline content goes into an implied dd
            // regardless; a block does so unless noBlockContent is set, and then it ends the list.
            PushBackToken(lexer);
            if (!Has(node, ContentBlock | ContentInline)) {
                Warn(lexer, dl, node, TagMessage::NotAllowedInside);
                PruneIfEmpty(lexer, dl);
                return;
            }
            if (Has(node, ContentInline) || !lexer.noBlockContent) {
                node = MakeImpliedElement(lexer, "dd");
                Warn(lexer, dl, node, TagMessage::StartTagMissing);
            } else {
                PruneIfEmpty(lexer, dl);
                return;
            }
        }
        if (node->tag && IsEnd(node)) {
            DiscardUnexpected(lexer, dl, node);
            continue;
        }
        if (node->tag && IsStartOrEmpty(node)) {
            InsertAtEnd(dl, node);
            ParseContent(lexer, node, ContentModeSkipSpace);
            continue;
        }
        DiscardUnexpected(lexer, dl, node);
    }
}

// A bare cell gets an implied tr, while text and block or inline content go in front of the table.
// The cell test comes first so that td, th and table are caught by name before the general content
// classes are looked at.
void ParseTableElement(LexerState& lexer, DocNode* table, int) {
    const WellKnownTags& t = lexer.T();
    CancelReopen(lexer);
    // Inlines opened around the table must survive its cells. With two open outside, the base
    // becomes 2; a cell that leaves a b open makes the count 3, and ParseRowElement pops back to
    // 2. The old base sits in a local, so nested tables restore their values in turn.
    const std::size_t savedBase = lexer.inlineStackBase;
    lexer.inlineStackBase = lexer.inlineStackCount();
    // Every return goes through here; a path that skipped it would leave this table's base in
    // force for the content after the table.
    auto finish = [&]() {
        lexer.inlineStackBase = savedBase;
        PruneIfEmpty(lexer, table);
    };
    for (;;) {
        DocNode* node = NextToken(lexer, ContentModeSkipSpace);
        if (!node) {
            Warn(lexer, table, nullptr, TagMessage::EndTagMissing);
            finish();
            return;
        }
        if (IsEndOf(node, table->tag)) {
            Discard(node);
            table->closed = true;
            finish();
            return;
        }
        if (AppendSpecialNode(table, node)) continue;
        if (IsStartOrEmpty(node) && (Is(node, t.td) || Is(node, t.th) || Is(node, t.table))) {
            PushBackToken(lexer);
            node = MakeImpliedElement(lexer, "tr");
            Warn(lexer, table, node, TagMessage::StartTagMissing);
        } else if (IsText(node) || (IsStartOrEmpty(node) && Has(node, ContentBlock | ContentInline))) {
            moveOutOfTable(lexer, table, node, true);
            continue;
        } else if (IsStartOrEmpty(node) && Has(node, ContentHead)) {
            MoveIntoHead(lexer, table, node);
            continue;
        } else if (IsEnd(node)) {
            if (DiscardStrayFormEnd(lexer, table, node)) continue;
            // Dropped before the ancestor test: a table nested in a cell has the outer row among
            // its ancestors, and a stray tr end tag would otherwise end the inner table.
            if (Has(node, ContentTable | ContentRow)) {
                DiscardUnexpected(lexer, table, node);
                continue;
            }
            if (node->tag && HasAncestor(table, node->tag)) {
                Warn(lexer, table, node, TagMessage::EndTagMissingBefore);
                PushBackToken(lexer);
                finish();
                return;
            }
        }
        if (IsStartOrEmpty(node) && Has(node, ContentTable)) {
            InsertAtEnd(table, node);
            ParseContent(lexer, node, ContentModeSkipSpace);
            continue;
        }
        if (node->tag) {
            PushBackToken(lexer);
            Warn(lexer, table, node, TagMessage::NotAllowedInside);
            finish();
            return;
        }
        DiscardUnexpected(lexer, table, node);
    }
}

// Takes col elements. Text or another start tag ends the group without a warning and is pushed
// back for the enclosing parser, as HTML lets the end tag be left out.
void ParseColGroupElement(LexerState& lexer, DocNode* colgroup, int) {
    const WellKnownTags& t = lexer.T();
    for (;;) {
        DocNode* node = NextToken(lexer, ContentModeSkipSpace);
        if (!node) return;
        if (IsEndOf(node, colgroup->tag)) {
            Discard(node);
            colgroup->closed = true;
            return;
        }
        if (IsEnd(node)) {
            if (DiscardStrayFormEnd(lexer, colgroup, node)) continue;
            if (node->tag && HasAncestor(colgroup, node->tag)) {
                PushBackToken(lexer);
                return;
            }
        }
        if (IsText(node)) {
            PushBackToken(lexer);
            return;
        }
        if (AppendSpecialNode(colgroup, node)) continue;
        if (!node->tag) {
            DiscardUnexpected(lexer, colgroup, node);
            continue;
        }
        if (!Is(node, t.col)) {
            PushBackToken(lexer);
            return;
        }
        if (IsEnd(node)) {
            DiscardUnexpected(lexer, colgroup, node);
            continue;
        }
        InsertAtEnd(colgroup, node);
        ParseContent(lexer, node, ContentModeSkipSpace);
    }
}

// Supplies missing rows: a td directly in a tbody is pushed back and read again by an implied tr.
// Text and block or inline content leave the table altogether.
void ParseRowGroupElement(LexerState& lexer, DocNode* group, int) {
    const WellKnownTags& t = lexer.T();
    for (;;) {
        DocNode* node = NextToken(lexer, ContentModeSkipSpace);
        if (!node) {
            PruneIfEmpty(lexer, group);
            return;
        }
        // Either tag ends the group. A tbody start inside a tbody begins the next group, so it is
        // pushed back, while the end tag is consumed.
        if (node->tag == group->tag) {
            if (IsEnd(node)) {
                Discard(node);
                group->closed = true;
                PruneIfEmpty(lexer, group);
            } else {
                PushBackToken(lexer);
            }
            return;
        }
        if (IsEndOf(node, t.table)) {
            PushBackToken(lexer);
            PruneIfEmpty(lexer, group);
            return;
        }
        if (AppendSpecialNode(group, node)) continue;
        if (!node->tag && !IsText(node)) {
            DiscardUnexpected(lexer, group, node);
            continue;
        }
        if (IsText(node) || IsStartOrEmpty(node)) {
            if (Is(node, t.td) || Is(node, t.th)) {
                PushBackToken(lexer);
                DocNode* tr = MakeImpliedElement(lexer, "tr");
                Warn(lexer, group, tr, TagMessage::StartTagMissing);
                InsertAtEnd(group, tr);
                ParseContent(lexer, tr, ContentModeSkipSpace);
                continue;
            }
            if (IsText(node) || Has(node, ContentBlock | ContentInline)) {
                moveOutOfTable(lexer, group, node, false);
                continue;
            }
            if (Has(node, ContentHead)) {
                MoveIntoHead(lexer, group, node);
                continue;
            }
        }
        if (IsEnd(node)) {
            if (DiscardStrayFormEnd(lexer, group, node)) continue;
            // Dropped before the ancestor test, since in a table nested in a cell the outer tr and
            // td are ancestors too, and a stray end tag would be taken for theirs.
            if (Is(node, t.tr) || Is(node, t.td) || Is(node, t.th)) {
                DiscardUnexpected(lexer, group, node);
                continue;
            }
            if (node->tag && HasAncestor(group, node->tag)) {
                PushBackToken(lexer);
                PruneIfEmpty(lexer, group);
                return;
            }
        }
        // Another group's tag ends this one either way. In a tbody, a tfoot start is pushed back
        // to be opened by the table, whereas a stray tfoot end tag is discarded.
        if (Has(node, ContentRowGroup)) {
            if (IsStartOrEmpty(node)) PushBackToken(lexer);
            else Discard(node);
            PruneIfEmpty(lexer, group);
            return;
        }
        if (IsEnd(node)) {
            DiscardUnexpected(lexer, group, node);
            continue;
        }
        if (!Is(node, t.tr)) {
            PushBackToken(lexer);
            node = MakeImpliedElement(lexer, "tr");
            Warn(lexer, group, node, TagMessage::StartTagMissing);
        }
        InsertAtEnd(group, node);
        ParseContent(lexer, node, ContentModeSkipSpace);
    }
}

// Collects the cells of a row. A row ended by a tr tag goes through EnsureRowCell; one cut short
// by an enclosing element, a row group or the end of input is pruned if empty.
void ParseRowElement(LexerState& lexer, DocNode* row, int) {
    const WellKnownTags& t = lexer.T();
    if (Has(row, ContentEmpty)) return;
    for (;;) {
        DocNode* node = NextToken(lexer, ContentModeSkipSpace);
        if (!node) {
            PruneIfEmpty(lexer, row);
            return;
        }
        if (node->tag == row->tag) {
            if (IsEnd(node)) {
                Discard(node);
                row->closed = true;
            } else {
                PushBackToken(lexer);
            }
            EnsureRowCell(lexer, row);
            return;
        }
        if (IsEnd(node)) {
            if (DiscardStrayFormEnd(lexer, row, node)) continue;
            if (Is(node, t.td) || Is(node, t.th)) {
                DiscardUnexpected(lexer, row, node);
                continue;
            }
            if (node->tag && HasAncestor(row, node->tag)) {
                PushBackToken(lexer);
                PruneIfEmpty(lexer, row);
                return;
            }
        }
        if (AppendSpecialNode(row, node)) continue;
        // A table start must not be pushed back. ParseTableElement wraps a bare table in an
        // implied tr, so returning the token would produce one implied row after another for the
        // same token.
        if (Is(node, t.table) || (!node->tag && !IsText(node))) {
            DiscardUnexpected(lexer, row, node);
            continue;
        }
        if (Has(node, ContentRowGroup)) {
            PushBackToken(lexer);
            PruneIfEmpty(lexer, row);
            return;
        }
        if (IsEnd(node)) {
            DiscardUnexpected(lexer, row, node);
            continue;
        }
        // Tested ahead of the content classes below, whose branch would move the form out of the
        // table instead of giving it a cell.
        if (IsStartOrEmpty(node) && Is(node, t.form)) {
            PushBackToken(lexer);
            node = MakeImpliedElement(lexer, "td");
            Warn(lexer, row, node, TagMessage::StartTagMissing);
        } else if (IsText(node) || Has(node, ContentBlock | ContentInline)) {
            moveOutOfTable(lexer, row, node, false);
            continue;
        } else if (Has(node, ContentHead)) {
            MoveIntoHead(lexer, row, node);
            continue;
        }
        if (Is(node, t.td) || Is(node, t.th)) {
            InsertAtEnd(row, node);
            // A cell may hold blocks even where the table itself stands in a place that bars them,
            // such as a table that split a pre. The old value returns afterwards for the rest of
            // the table.
            bool saved = lexer.noBlockContent;
            lexer.noBlockContent = false;
            ParseContent(lexer, node, ContentModeSkipSpace);
            lexer.noBlockContent = saved;
            // Inline elements left open in a cell do not reach the next one.
            PopInlinesTo(lexer, lexer.inlineStackBase);
            continue;
        }
        Warn(lexer, row, node, TagMessage::NotAllowedInside);
        Discard(node);
    }
}

// Keeps text and inline elements; a block splits the pre, and the variable pre then points to the
// new part, which takes what follows. Text a, an h2 and text c become a pre with a, the h2, and a
// pre with c.
void ParsePreElement(LexerState& lexer, DocNode* pre, int) {
    const WellKnownTags& t = lexer.T();
    if (Has(pre, ContentEmpty)) return;
    // The tag changes before the content is read, so the end tag test below has to accept
    // formerTag as well; the source still closes the element by its old name.
    if (Has(pre, ContentObsolete)) RetagElement(lexer, pre, t.pre);
    ReopenInlines(lexer, nullptr);
    for (;;) {
        DocNode* node = NextToken(lexer, ContentModePreformatted);
        if (!node) {
            Warn(lexer, pre, nullptr, TagMessage::EndTagMissing);
            PruneIfEmpty(lexer, pre);
            return;
        }
        if (IsEnd(node) && node->tag && (node->tag == pre->tag || node->tag == pre->formerTag)) {
            Discard(node);
            TrimEdgeSpaces(lexer, pre);
            pre->closed = true;
            PruneIfEmpty(lexer, pre);
            return;
        }
        if (Is(node, t.html)) {
            if (IsStartOrEmpty(node)) Warn(lexer, pre, node, TagMessage::UnexpectedDiscarded);
            Discard(node);
            continue;
        }
        if (IsText(node)) {
            if (!pre->firstChild) {
                // HTML ignores one line break right after the pre start tag. For a range from 10
                // to 14 holding a line break and abc, the start moves to 11. A line break alone
                // leaves an empty range, which is discarded.
                if (node->textEnd > node->textStart && lexer.text[node->textStart] == '\n') ++node->textStart;
                if (node->textEnd <= node->textStart) {
                    Discard(node);
                    continue;
                }
            }
            InsertAtEnd(pre, node);
            continue;
        }
        if (AppendSpecialNode(pre, node)) continue;
        if (Is(node, t.p)) {
            if (IsStartOrEmpty(node)) {
                Warn(lexer, pre, node, TagMessage::BrUsedInstead);
                // Trimmed before the br goes in, while the text ahead of it is still the last
                // child and its trailing spaces lie at the edge of the pre.
                TrimEdgeSpaces(lexer, pre);
                RetagElement(lexer, node, t.br);
                InsertAtEnd(pre, node);
            } else {
                DiscardUnexpected(lexer, pre, node);
            }
            continue;
        }
        if (Has(node, ContentHead) && !Has(node, ContentBlock)) {
            MoveIntoHead(lexer, pre, node);
            continue;
        }
        if (IsEnd(node)) {
            if (DiscardStrayFormEnd(lexer, pre, node)) continue;
            if (node->tag && HasAncestor(pre, node->tag)) {
                Warn(lexer, pre, node, TagMessage::EndTagMissingBefore);
                PushBackToken(lexer);
                TrimEdgeSpaces(lexer, pre);
                PruneIfEmpty(lexer, pre);
                return;
            }
        }
        if (node->tag && !Has(node, ContentInline)) {
            if (!IsStartOrEmpty(node)) {
                DiscardUnexpected(lexer, pre, node);
                continue;
            }
            // A block splits the pre: pre, the block, and a new pre that goes on.
            Warn(lexer, pre, node, TagMessage::EndTagMissingBefore);
            // While this is set, ParseListElement and ParseDefListElement end at a block that they
            // would otherwise wrap in an item.
            lexer.noBlockContent = true;
            if (DocNode* list = ImplyListFor(lexer, node)) {
                node = list;
            } else if (Has(node, ContentTable | ContentRow)) {
                PushBackToken(lexer);
                node = MakeImpliedElement(lexer, "table");
            }
            InsertAfter(pre, node);
            DocNode* rest = MakeImpliedElement(lexer, "pre");
            // Linked before the parse, because a list or table that turns out empty may be pruned
            // by its own parser and could then no longer serve as an anchor.
            InsertAfter(node, rest);
            ParseContent(lexer, node, ContentModeSkipSpace);
            lexer.noBlockContent = false;
            pre = rest;
            continue;
        }
        if (node->tag && IsStartOrEmpty(node)) {
            if (Is(node, t.br)) TrimEdgeSpaces(lexer, pre);
            InsertAtEnd(pre, node);
            ParseContent(lexer, node, ContentModePreformatted);
            continue;
        }
        DiscardUnexpected(lexer, pre, node);
    }
}

// Takes option, optgroup and script starts and discards other content. Unlike the list and table
// parsers it has no ancestor test, so just its own end tag or the end of input finishes it.
void ParseSelectElement(LexerState& lexer, DocNode* select, int) {
    const WellKnownTags& t = lexer.T();
    lexer.inlineInsertPoint = NoInlineEntry;
    for (;;) {
        DocNode* node = NextToken(lexer, ContentModeSkipSpace);
        if (!node) {
            Warn(lexer, select, nullptr, TagMessage::EndTagMissing);
            return;
        }
        if (IsEndOf(node, select->tag)) {
            Discard(node);
            select->closed = true;
            TrimEdgeSpaces(lexer, select);
            return;
        }
        if (AppendSpecialNode(select, node)) continue;
        if (IsStart(node) && (Is(node, t.option) || Is(node, t.optgroup) || Is(node, t.script))) {
            InsertAtEnd(select, node);
            ParseContent(lexer, node, ContentModeSkipSpace);
            continue;
        }
        DiscardUnexpected(lexer, select, node);
    }
}

// Reaches the end of input without a warning, unlike a select, since HTML lets the optgroup end
// tag be left out.
void ParseOptGroupElement(LexerState& lexer, DocNode* optgroup, int) {
    const WellKnownTags& t = lexer.T();
    lexer.inlineInsertPoint = NoInlineEntry;
    for (;;) {
        DocNode* node = NextToken(lexer, ContentModeSkipSpace);
        if (!node) return;
        if (IsEndOf(node, optgroup->tag)) {
            Discard(node);
            optgroup->closed = true;
            TrimEdgeSpaces(lexer, optgroup);
            return;
        }
        if (AppendSpecialNode(optgroup, node)) continue;
        if (IsStart(node) && (Is(node, t.option) || Is(node, t.optgroup))) {
            if (Is(node, t.optgroup)) Warn(lexer, optgroup, node, TagMessage::NestingForbidden);
            InsertAtEnd(optgroup, node);
            ParseContent(lexer, node, ContentModeMixed);
            continue;
        }
        DiscardUnexpected(lexer, optgroup, node);
    }
}

// Handles elements that hold plain text, such as option. The first foreign tag ends the element
// and is pushed back, except font, which is discarded so that the text goes on in the same
// element.
void ParseTextElement(LexerState& lexer, DocNode* element, int mode) {
    const WellKnownTags& t = lexer.T();
    lexer.inlineInsertPoint = NoInlineEntry;
    if (Is(element, t.textarea)) {
        // What a text area holds is its text: tags inside it are characters the user typed,
        // never elements to move out of it.
        bool closed = false;
        if (DocNode* text = ReadTextAreaContent(lexer, element, closed)) InsertAtEnd(element, text);
        element->closed = closed;
        TrimEdgeSpaces(lexer, element);
        return;
    }
    for (;;) {
        DocNode* node = NextToken(lexer, mode);
        if (!node) {
            if (!Has(element, ContentOptionalEnd)) Warn(lexer, element, nullptr, TagMessage::EndTagMissing);
            break;
        }
        if (IsEndOf(node, element->tag)) {
            Discard(node);
            element->closed = true;
            break;
        }
        if (AppendSpecialNode(element, node)) continue;
        if (IsText(node)) {
            if (node->textEnd > node->textStart) InsertAtEnd(element, node);
            else Discard(node);
            continue;
        }
        if (Is(node, t.font)) {
            DiscardUnexpected(lexer, element, node);
            continue;
        }
        if (node->tag) {
            // An element whose end tag is optional may end at the next tag, so the warning is kept
            // for the others.
            if (!Has(element, ContentOptionalEnd)) Warn(lexer, element, node, TagMessage::EndTagMissingBefore);
            PushBackToken(lexer);
            break;
        }
        DiscardUnexpected(lexer, element, node);
    }
    TrimEdgeSpaces(lexer, element);
}

}  // namespace scrivane::cleaner
