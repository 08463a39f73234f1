// Word2000.cpp - conditional sections, Word's markup and attributes, bullet and code paragraphs.
#include "cleaner/engine/Word2000.h"

#include <string_view>
#include <vector>

#include "cleaner/engine/CleanUp.h"
#include "cleaner/engine/Lexer.h"
#include "cleaner/engine/Parser.h"
#include "cleaner/engine/TreeOps.h"
#include "cleaner/engine/TreeWalk.h"

namespace scrivane::cleaner {

namespace {

std::string_view textOf(const LexerState& lexer, const DocNode* n) {
    return std::string_view(lexer.text).substr(n->textStart, n->textEnd - n->textStart);
}

// A prefix test, so "if gte mso 9" counts as an "if"; an "endif" does not, since it begins with
// "e".
bool sectionStarts(const LexerState& lexer, const DocNode* n, std::string_view word) {
    return n->kind == NodeKind::Section && textOf(lexer, n).substr(0, word.size()) == word;
}

// Where a sibling walk goes on when the nodes after the removed ones ran out.
DocNode* climbFrom(DocNode* parent, const DocNode* top) {
    // Null ends the caller's walk: there is no level above, or the next one up is the boundary
    // that must not be left.
    if (!parent || parent == top) return nullptr;
    return walk::SkipSubtree(parent, top);
}

// The match is exact and case-sensitive, and an attribute without a value never matches.
bool hasValue(const DocNode* n, std::string_view name, std::string_view value) {
    const NodeAttribute* a = AttributeByName(n, name);
    return a && a->value && *a->value == value;
}

void purgeAttributes(LexerState& lexer, DocNode* n) {
    const WellKnownTags& t = lexer.T();
    const bool cell = n->tag && (n->tag == t.td || n->tag == t.tr || n->tag == t.th);
    // The walk holds the pointer that leads to the current attribute, so dropping the first one
    // needs no special case. After a drop it stays put, because it already leads to the next
    // attribute.
    for (NodeAttribute** link = &n->attributes; *link;) {
        NodeAttribute* a = *link;
        const std::string& name = a->name;
        bool drop = false;
        if (!a->isServerEntry()) {
            // A class survives only with the exact value "Code"; a class without a value goes too.
            if (name == "class") drop = !(a->value && *a->value == "Code");
            else if (name == "style" || name == "lang" || name.compare(0, 2, "x:") == 0) drop = true;
            else if (cell && (name == "width" || name == "height")) drop = true;
        }
        if (drop) {
            *link = a->next;
            // The list was relinked past the attribute before this, as its next pointer can't be
            // read once it is deleted.
            DeleteAttribute(a);
        } else {
            link = &a->next;
        }
    }
}

// Every no-break space of the text nodes of n's subtree becomes a space, in place.
void spacesForNoBreakSpaces(LexerState& lexer, DocNode* n) {
    for (DocNode* m = n; m; m = walk::NextInOrder(m, n->parent)) {
        // The walk is bounded by n's parent and would otherwise run on into n's following
        // siblings.
        if (m != n && m->parent == n->parent) break;  // stay inside n's own subtree
        if (m->kind != NodeKind::Text) continue;
        // The write position never passes the read position, because two bytes become one and the
        // rest are copied one for one. A node over bytes 10 to 14 holding "a", C2 A0, "b" ends up
        // over 10 to 13; the buffer keeps its length and only textEnd moves.
        std::uint32_t out = m->textStart;
        for (std::uint32_t i = m->textStart; i < m->textEnd;) {
            if (static_cast<unsigned char>(lexer.text[i]) == 0xC2 && i + 1 < m->textEnd &&
                static_cast<unsigned char>(lexer.text[i + 1]) == 0xA0) {
                lexer.text[out++] = ' ';
                i += 2;
            } else {
                lexer.text[out++] = lexer.text[i++];
            }
        }
        m->textEnd = out;
    }
}

// What becomes of a walk's owner once its children have been cleaned.
enum class After : std::uint8_t { Nothing, Unwrap, UnwrapWithNewline };

// One level of the explicit stack that stands in for recursion in StripWord2000Markup.
struct SiblingWalk {
    // The next sibling to visit; null means the level is finished.
    DocNode* cursor;
    DocNode* currentList = nullptr;  // the ul or pre that bullet or code paragraphs join
    DocNode* owner = nullptr;        // the element whose children this walk cleans
    After after = After::Nothing;
    // Put after the owner when it is unwrapped, so that a code paragraph still ends its line.
    DocNode* newline = nullptr;
};

}  // namespace

// The mere presence of the attribute decides; its value is not looked at.
bool LooksLikeWord2000(LexerState& lexer, DocNode* root) {
    DocNode* html = FindHtmlElement(root, lexer.tags());
    return html && AttributeByName(html, "xmlns:o");
}

void DropConditionalSections(LexerState& lexer, DocNode* node) {
    // Taking the parent as the boundary lets the walk cover node's following siblings but not
    // climb past their level.
    const DocNode* top = node->parent;
    DocNode* n = node;
    while (n) {
        if (n->kind != NodeKind::Section) {
            n = walk::NextInOrder(n, top);
            continue;
        }
        // Read before any removal, since n is gone by the time the walk may need to climb.
        DocNode* parent = n->parent;
        // A section that opens nothing, such as a stray endif, is removed alone and its neighbours
        // stay.
        if (!sectionStarts(lexer, n, "if")) {
            DocNode* next = RemoveAndDelete(n);
            n = next ? next : climbFrom(parent, top);
            continue;
        }
        // Everything up to the matching endif goes; the search stays on this level.
        int depth = 0;
        DocNode* after = nullptr;
        // Nested sections are counted: for if, if, endif, endif the depth goes 1, 2, 1, 0, and the
        // last endif closes. Without a matching endif on this level, all the remaining siblings
        // are removed.
        for (DocNode* m = n; m;) {
            DocNode* following = m->next;
            bool closes = false;
            if (sectionStarts(lexer, m, "if")) ++depth;
            else if (sectionStarts(lexer, m, "endif")) closes = --depth == 0;
            RemoveAndDelete(m);
            if (closes) {
                after = following;
                break;
            }
            m = following;
        }
        // Nothing follows when the endif was the last sibling or was never found, so the walk goes
        // on above this level.
        n = after ? after : climbFrom(parent, top);
    }
}

void StripWord2000Markup(LexerState& lexer, DocNode* node) {
    const WellKnownTags& t = lexer.T();
    std::vector<SiblingWalk> walks;
    walks.push_back(SiblingWalk{node});
    while (!walks.empty()) {
        // This reference dies when the stack grows or shrinks, so changes to the level must be
        // made before a push, and nothing may use it after one.
        SiblingWalk& w = walks.back();
        DocNode* n = w.cursor;
        if (!n) {
            // Copied because the pop destroys the entry that w refers to.
            SiblingWalk done = w;
            walks.pop_back();
            // The newline goes in while the owner is still in the tree to mark the place; after
            // unwrapping it would have no anchor.
            if (done.after == After::UnwrapWithNewline) InsertAfter(done.owner, done.newline);
            if (done.after != After::Nothing) {
                DocNode* ignored = nullptr;
                UnwrapElement(done.owner, ignored);
            }
            continue;
        }
        // Advanced before n is handled, as n may be deleted or moved below. The removals that
        // follow leave currentList alone, so a comment or empty paragraph between two bullets does
        // not split their list.
        w.cursor = n->next;
        const bool element = walk::IsElementNode(n);
        if (n->kind == NodeKind::Comment || (element && n->tag && (n->tag == t.style || n->tag == t.meta))) {
            RemoveAndDelete(n);
            continue;
        }
        if (element && n->tag && n->tag == t.span) {
            // Its content is cleaned first, then takes its place; the current list stays.
            walks.push_back(SiblingWalk{n->firstChild, nullptr, n, After::Unwrap});
            continue;
        }
        if (element && n->tag && n->tag == t.link && hasValue(n, "rel", "File-List")) {
            RemoveAndDelete(n);
            continue;
        }
        const bool paragraph = element && n->tag && n->tag == t.p;
        if (paragraph && !n->firstChild) {
            RemoveAndDelete(n);
            continue;
        }
        if (paragraph && hasValue(n, "class", "MsoListBullet") && t.li) {
            RetagElement(lexer, n, t.li);
            // A run of bullets shares one list. The first makes a ul in its own place and later
            // ones join it; a current pre does not count, so a bullet after code starts a new ul.
            if (!w.currentList || w.currentList->tag != t.ul) {
                DocNode* ul = MakeImpliedElement(lexer, "ul");
                InsertBefore(n, ul);
                w.currentList = ul;
            }
            purgeAttributes(lexer, n);
            RemoveFromTree(n);
            InsertAtEnd(w.currentList, n);
            // The paragraph now sits inside the list, so this level resumes at the list's next
            // sibling. The paragraph's children get a walk of their own with no current list.
            w.cursor = w.currentList->next;
            walks.push_back(SiblingWalk{n->firstChild, nullptr, n, After::Nothing});
            continue;
        }
        if (paragraph && hasValue(n, "class", "Code")) {
            DocNode* newline = NewlineTextNode(lexer);
            // Done while the paragraph still holds its text, since unwrapping later leaves no
            // single subtree to walk.
            spacesForNoBreakSpaces(lexer, n);
            if (!w.currentList || w.currentList->tag != t.pre) {
                DocNode* pre = MakeImpliedElement(lexer, "pre");
                InsertBefore(n, pre);
                w.currentList = pre;
            }
            RemoveFromTree(n);
            InsertAtEnd(w.currentList, n);
            w.cursor = w.currentList->next;
            // When the children are done, the paragraph dissolves into the pre with a newline
            // behind it, so two code paragraphs "a" and "b" become two lines of one pre.
            walks.push_back(SiblingWalk{n->firstChild, nullptr, n, After::UnwrapWithNewline, newline});
            continue;
        }
        // Any node that gets this far ends the run, even a text node between two paragraphs, and
        // the next bullet or code paragraph opens a new container.
        w.currentList = nullptr;
        if (element) {
            // This also removes the "xmlns:o" that LooksLikeWord2000 looks for, so that test has
            // to come before this function.
            if (n->tag && n->tag == t.html) DeleteAttributes(n);
            else purgeAttributes(lexer, n);
        }
        if (n->firstChild) walks.push_back(SiblingWalk{n->firstChild, nullptr, n, After::Nothing});
    }
}

}  // namespace scrivane::cleaner
