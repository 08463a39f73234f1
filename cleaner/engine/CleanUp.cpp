// CleanUp.cpp - the tree steps of the clean-up and the declaration merging they share.
#include "cleaner/engine/CleanUp.h"

#include <map>
#include <vector>

#include "cleaner/engine/AttrDictionary.h"
#include "cleaner/engine/CoreText.h"
#include "cleaner/engine/Lexer.h"
#include "cleaner/engine/TreeOps.h"
#include "cleaner/engine/TreeWalk.h"

namespace scrivane::cleaner {

using walk::HasOnlyChild;
using walk::IsElementNode;

std::atomic<int>& GeneratedClassCounter() {
    static std::atomic<int> counter{1};
    return counter;
}

// Shared helpers

void UnwrapElement(DocNode* element, DocNode*& next) {
    DocNode* first = element->firstChild;
    DocNode* last = element->lastChild;
    DocNode* parent = element->parent;
    if (first) {
        // The children take over the element's place in the sibling chain; the parent's first and
        // last links change only where the element stood at that end.
        for (DocNode* c = first; c; c = c->next) c->parent = parent;
        first->prev = element->prev;
        last->next = element->next;
        if (element->prev) element->prev->next = first;
        else if (parent) parent->firstChild = first;
        if (element->next) element->next->prev = last;
        else if (parent) parent->lastChild = last;
        next = first;
        element->parent = element->prev = element->next = nullptr;
    } else {
        // Read before the removal, while the element is still linked to its siblings.
        next = element->next;
        RemoveFromTree(element);
    }
    // The element must let go of its former children before DeleteTree, which would otherwise
    // reach nodes that now live elsewhere in the tree.
    element->firstChild = element->lastChild = nullptr;
    DeleteTree(element);
}

// The element must have exactly one child: a null first child would be dereferenced, and further
// siblings would drop out of the tree. The child's attributes go with it, so callers merge what
// they want to keep before calling.
void AbsorbOnlyChild(DocNode* element) {
    DocNode* child = element->firstChild;
    element->firstChild = child->firstChild;
    element->lastChild = child->lastChild;
    for (DocNode* c = element->firstChild; c; c = c->next) c->parent = element;
    child->firstChild = child->lastChild = nullptr;
    child->parent = child->prev = child->next = nullptr;
    DeleteTree(child);
}

namespace {

// Does not look for an attribute of the same name; the callers check that first, so that a node
// does not get a second style.
NodeAttribute* insertAtHead(DocNode* node, std::string_view name, std::string value) {
    NodeAttribute* a = node->store->newAttribute();
    a->setName(std::string(name));
    a->value = std::move(value);
    a->quote = '"';
    a->next = node->attributes;
    node->attributes = a;
    return a;
}

}  // namespace

// Splits both texts at ":" and ";" and writes the result in one uniform form. "color: red;
// margin:0" with "color: blue; font-size: 80%" gives "color: red; font-size: 80%; margin: 0".
std::string MergeDeclarations(std::string_view first, std::string_view second) {
    std::map<std::string, std::string> properties;  // byte order of the names
    for (std::string_view text : {first, second}) {
        std::size_t i = 0;
        for (;;) {
            while (i < text.size() && text[i] == ' ') ++i;
            std::size_t colon = text.find(':', i);
            // Ends the text after a trailing ";" too; a remainder without a colon is dropped.
            if (colon == std::string_view::npos) break;
            std::size_t v = colon + 1;
            while (v < text.size() && text[v] == ' ') ++v;
            std::size_t semi = text.find(';', v);
            // emplace leaves an existing entry alone, and since the first text is read first, its
            // value stands.
            properties.emplace(std::string(text.substr(i, colon - i)),
                               std::string(text.substr(v, semi == std::string_view::npos ? std::string_view::npos : semi - v)));
            if (semi == std::string_view::npos) break;
            i = semi + 1;
        }
    }
    std::string out;
    for (const auto& [name, value] : properties) {
        if (!out.empty()) out += "; ";
        out += name;
        out += ": ";
        out += value;
    }
    return out;
}

// Declarations already in the style win over the new one, so an author's own text-align survives a
// generated one. Several steps rely on that and add their declarations without checking.
void AddStyleDeclaration(DocNode* node, std::string_view declaration) {
    if (NodeAttribute* style = AttributeByName(node, "style")) {
        style->value = MergeDeclarations(style->value ? *style->value : std::string(), declaration);
        return;
    }
    insertAtHead(node, "style", std::string(declaration));
}

void MergeChildStyle(DocNode* outer, const DocNode* inner) {
    const NodeAttribute* innerStyle = AttributeByName(inner, "style");
    if (!innerStyle || !innerStyle->value) return;
    NodeAttribute* outerStyle = AttributeByName(outer, "style");
    if (outerStyle && outerStyle->value) outerStyle->value = MergeDeclarations(*outerStyle->value, *innerStyle->value);
    else if (outerStyle) outerStyle->value = *innerStyle->value;
    else insertAtHead(outer, "style", *innerStyle->value);
}

// A digit from 0 to 6 in front picks an absolute size; "3" is the normal size and gives "", so no
// declaration is made. Otherwise the second character counts steps: "-2" gives 64% (0.8 twice) and
// "+3" gives 172% (1.2 three times, cut to a whole percent). Without a usable step the answer is
// "smaller" or "larger".
std::string FontSizeValue(std::string_view size) {
    static const char* const absolute[] = {"60%", "70%", "80%", "", "120%", "150%", "200%"};
    static const char* const smaller[] = {"100%", "80%", "64%", "51%", "40%", "32%", "26%"};
    static const char* const larger[] = {"100%", "120%", "144%", "172%", "207%", "248%", "298%"};
    if (size.empty()) return "";
    char first = size[0];
    if (first >= '0' && first <= '6') return absolute[first - '0'];
    char second = size.size() > 1 ? size[1] : '\0';
    if (second >= '0' && second <= '6') return first == '-' ? smaller[second - '0'] : larger[second - '0'];
    return first == '-' ? "smaller" : "larger";
}

void FontAttributesToStyle(LexerState& lexer, DocNode* node, const NodeAttribute* attributes) {
    // The declarations added below go to node's own list; take the font's list first.
    std::vector<std::pair<std::string, std::string>> named;
    for (const NodeAttribute* a = attributes; a; a = a->next)
        if (!a->isServerEntry() && a->value) named.emplace_back(a->name, *a->value);
    const WellKnownTags& t = lexer.T();
    for (const auto& [name, value] : named) {
        if (name == "face") {
            AddStyleDeclaration(node, "font-family: " + value);
        } else if (name == "color") {
            AddStyleDeclaration(node, "color: " + value);
        } else if (name == "size") {
            // A paragraph set wholly in a large font is treated as a heading: sizes 6, 5 and 4
            // give h1, h2 and h3 and no font-size is added. Name and tag have to change together,
            // since later steps compare the tag.
            if (t.p && node->tag == t.p && (value == "6" || value == "5" || value == "4")) {
                node->name = value == "6" ? "h1" : value == "5" ? "h2" : "h3";
                node->tag = lexer.tags().TagByName(node->name);
                continue;
            }
            std::string size = FontSizeValue(value);
            if (!size.empty()) AddStyleDeclaration(node, "font-size: " + size);
        }
    }
}

// The always-on steps and logical emphasis

void CollapseNestedEmphasis(LexerState& lexer, DocNode* node) {
    // Walks parents before children and unwraps a b directly inside a b, or an i directly inside
    // an i; the outer one stays. The node's parent bounds the walk, so following siblings are
    // covered as well.
    const WellKnownTags& t = lexer.T();
    const DocNode* top = node->parent;
    DocNode* n = node;
    while (n) {
        const bool nested = n->parent && ((t.b && n->tag == t.b && n->parent->tag == t.b) ||
                                          (t.i && n->tag == t.i && n->parent->tag == t.i));
        if (nested && IsElementNode(n)) {
            DocNode* parent = n->parent;
            DocNode* next = nullptr;
            UnwrapElement(n, next);
            // Go on with the first former child, so chains of any depth collapse.
            n = next ? next : (parent == top ? nullptr : walk::SkipSubtree(parent, top));
            continue;
        }
        n = walk::NextInOrder(n, top);
    }
}

// A list whose single item was supplied by the parser served as indentation, so it becomes a
// blockquote. It is marked implicit because BlockquotesToDivs converts just those, leaving
// blockquotes from the source as they are; that step therefore has to come later.
void ListsToBlockquotes(LexerState& lexer, DocNode* node) {
    const WellKnownTags& t = lexer.T();
    const DocNode* top = node->parent;
    for (DocNode* n = walk::FirstInPostOrder(node); n;) {
        // Children come before their parent in this order, so the next node lies outside n's
        // subtree and survives the absorption below.
        DocNode* next = walk::NextInPostOrder(n, top);
        if (IsElementNode(n) && n->tag && n->tag->parser == ParserKind::List && HasOnlyChild(n) &&
            n->firstChild->implicit && t.blockquote) {
            AbsorbOnlyChild(n);
            n->name = "blockquote";
            n->tag = t.blockquote;
            n->implicit = true;
        }
        n = next;
    }
}

void BlockquotesToDivs(LexerState& lexer, DocNode* node) {
    const WellKnownTags& t = lexer.T();
    const DocNode* top = node->parent;
    for (DocNode* n = node; n; n = walk::NextInOrder(n, top)) {
        if (!t.blockquote || n->tag != t.blockquote || !n->implicit || !IsElementNode(n)) continue;
        int indent = 1;
        // The outermost blockquote swallows the chain below it and counts the levels: three nested
        // ones leave a single div with "margin-left: 6em", 2em for each.
        while (HasOnlyChild(n) && n->firstChild->tag == t.blockquote) {
            AbsorbOnlyChild(n);
            ++indent;
        }
        n->name = "div";
        n->tag = t.div;
        AppendAttribute(n, "style", "margin-left: " + std::to_string(2 * indent) + "em");
    }
}

// Changes tag and name in place and leaves the links alone. As the em and strong tags no longer
// match the tests for i and b, blockChildToStyle will not turn these elements into declarations if
// it runs afterwards.
void UseLogicalEmphasis(LexerState& lexer, DocNode* node) {
    const WellKnownTags& t = lexer.T();
    const DocNode* top = node->parent;
    for (DocNode* n = node; n; n = walk::NextInOrder(n, top)) {
        if (t.i && n->tag == t.i && t.em) {
            n->tag = t.em;
            n->name = t.em->name;
        } else if (t.b && n->tag == t.b && t.strong) {
            n->tag = t.strong;
            n->name = t.strong->name;
        }
    }
}

// ConvertPresentationalMarkup

namespace {

bool isList(const DocNode* n, const WellKnownTags& t) { return n && n->tag && (n->tag == t.ul || n->tag == t.ol); }

// <ul><li><ul>...</ul></li></ul>: the inner list takes the outer one's place and, after a list,
// nests under its last item. Declines when the item holds anything besides the inner list.
bool flattenNestedList(const WellKnownTags& t, DocNode* node, DocNode*& moved, DocNode*& outerNext) {
    if (!isList(node, t) || !HasOnlyChild(node)) return false;
    DocNode* li = node->firstChild;
    if (!t.li || li->tag != t.li || !HasOnlyChild(li)) return false;
    DocNode* inner = li->firstChild;
    // Only lists of the same kind are merged: a ul inside an ol has a meaning of its own and
    // stays.
    if (!isList(inner, t) || inner->name != node->name || !IsElementNode(inner)) return false;
    // Taken before the move, because the inner list may end up under the previous list, where its
    // own next no longer leads on through these siblings.
    outerNext = node->next;
    RemoveFromTree(inner);
    // The inner list must be out of the outer one and back in the tree before the outer one is
    // deleted, or it would go with it.
    InsertBefore(node, inner);
    RemoveAndDelete(node);
    DocNode* prev = inner->prev;
    if (isList(prev, t) && prev->lastChild && IsElementNode(prev->lastChild) && TakesContent(prev->lastChild)) {
        RemoveFromTree(inner);
        InsertAtEnd(prev->lastChild, inner);
    }
    moved = inner;
    return true;
}

// Either turns the center into a div with a text-align declaration or, when font tags are dropped,
// unwraps it and puts a br after its content. In the second case node is changed to the br, as the
// center no longer exists; the caller then goes on after content that has been processed already.
bool replaceCenter(LexerState& lexer, DocNode*& node) {
    const WellKnownTags& t = lexer.T();
    if (!t.center || node->tag != t.center) return false;
    if (!lexer.opts().dropFontTags) {
        node->name = "div";
        node->tag = t.div;
        AddStyleDeclaration(node, "text-align: center");
        return true;
    }
    DocNode* br = MakeImpliedElement(lexer, "br");
    InsertAfter(node, br);
    DocNode* next = nullptr;
    UnwrapElement(node, next);
    node = br;
    return true;
}

// The child's style is merged before the child is deleted. For a property set on both divs the
// outer value is kept.
bool mergeNestedDivs(const WellKnownTags& t, DocNode* node) {
    if (!t.div || node->tag != t.div || !HasOnlyChild(node) || node->firstChild->tag != t.div) return false;
    MergeChildStyle(node, node->firstChild);
    AbsorbOnlyChild(node);
    return true;
}

// Turns a block's align into text-align, then folds a single b, i or font child into the block's
// style. The result tells whether a child was absorbed; a changed align alone returns false, since
// it opens the way to no further step.
bool blockChildToStyle(LexerState& lexer, DocNode* node) {
    const WellKnownTags& t = lexer.T();
    if (!node->has(ContentBlock | ContentList | ContentDefList | ContentTable)) return false;
    if (node->tag == t.table || node->tag == t.tr || node->tag == t.li) return false;
    if (node->tag != t.caption) {
        if (NodeAttribute* align = AttributeByName(node, "align")) {
            // Copied first, so that nothing is read from the attribute once it has been detached.
            std::optional<std::string> value = align->value;
            DetachAttribute(node, align);
            if (value) AddStyleDeclaration(node, "text-align: " + LowerAscii(*value));
        }
    }
    if (!HasOnlyChild(node)) return false;
    DocNode* child = node->firstChild;
    if (!IsElementNode(child) || !child->tag) return false;
    if (child->tag == t.b || child->tag == t.i) {
        // The child's own style goes in before the generated declaration and so wins over it: a b
        // with "font-weight: normal" leaves the block at normal.
        MergeChildStyle(node, child);
        AddStyleDeclaration(node, child->tag == t.b ? "font-weight: bold" : "font-style: italic");
    } else if (child->tag == t.font) {
        MergeChildStyle(node, child);
        FontAttributesToStyle(lexer, node, child->attributes);
    } else {
        return false;
    }
    // The caller tries again after this, so nested wrappers fold one by one:
    // <p><b><i>x</i></b></p> ends as a p with "font-style: italic; font-weight: bold".
    AbsorbOnlyChild(node);
    return true;
}

bool inlineChildToStyle(LexerState& lexer, DocNode* node) {
    const WellKnownTags& t = lexer.T();
    // A font is left out as the receiver: simplifyElement unwraps it or makes it a span, and as a
    // span it can take in a font child on the next round.
    if (node->tag == t.font || !node->has(ContentInline | ContentRow) || !HasOnlyChild(node)) return false;
    DocNode* child = node->firstChild;
    if (!IsElementNode(child) || !t.font || child->tag != t.font) return false;
    MergeChildStyle(node, child);
    FontAttributesToStyle(lexer, node, child->attributes);
    AbsorbOnlyChild(node);
    return true;
}

void fontToSpan(LexerState& lexer, DocNode* font) {
    FontAttributesToStyle(lexer, font, font->attributes);
    // The link points at the pointer leading to each entry, so removing the first one needs no
    // special case. Everything but style goes, server entries included.
    for (NodeAttribute** link = &font->attributes; *link;) {
        NodeAttribute* a = *link;
        if (!a->isServerEntry() && a->name == "style") {
            link = &a->next;
            continue;
        }
        *link = a->next;
        DeleteAttribute(a);
    }
    font->name = "span";
    font->tag = lexer.T().span;
}

// Applies the transforms to one node until none applies; returns the node the walk of its
// sibling list goes on with. Every node given here has had its children processed, and the
// returned node is one that has not been processed yet.
DocNode* simplifyElement(LexerState& lexer, DocNode* node) {
    const WellKnownTags& t = lexer.T();
    DocNode* resume = nullptr;
    // A separate flag is needed because null is a valid place to resume: it means the outer list
    // was the last sibling.
    bool resumeSet = false;
    while (IsElementNode(node)) {
        DocNode* moved = nullptr;
        DocNode* outerNext = nullptr;
        if (flattenNestedList(t, node, moved, outerNext)) {
            // Only the first move sets the place to resume; later rounds work on a node that may
            // already sit elsewhere in the tree.
            if (!resumeSet) {
                resume = outerNext;
                resumeSet = true;
            }
            node = moved;
            continue;
        }
        if (replaceCenter(lexer, node)) continue;
        if (mergeNestedDivs(t, node)) continue;
        if (blockChildToStyle(lexer, node)) continue;
        if (inlineChildToStyle(lexer, node)) continue;
        if (t.font && node->tag == t.font) {
            if (lexer.opts().dropFontTags) {
                // The font's children were processed already: go on after them.
                DocNode* after = node->next;
                DocNode* ignored = nullptr;
                UnwrapElement(node, ignored);
                return resumeSet ? resume : after;
            }
            // An only child is left as a font for now: its parent's turn comes later, and
            // blockChildToStyle or inlineChildToStyle may then take its declarations without
            // needing a span.
            if (node->parent && HasOnlyChild(node->parent)) break;
            fontToSpan(lexer, node);
            continue;
        }
        break;
    }
    if (resumeSet) return resume;
    return node ? node->next : nullptr;
}

}  // namespace

void ConvertPresentationalMarkup(LexerState& lexer, DocNode* root) {
    // Children first: a node is simplified once all of its children are.
    std::vector<DocNode*> parents{root};
    DocNode* cursor = root->firstChild;
    for (;;) {
        if (!cursor) {
            DocNode* parent = parents.back();
            parents.pop_back();
            // The last one popped is the root, which is not simplified itself.
            if (parents.empty()) break;
            cursor = simplifyElement(lexer, parent);
            continue;
        }
        if (cursor->firstChild) {
            parents.push_back(cursor);
            cursor = cursor->firstChild;
            continue;
        }
        cursor = simplifyElement(lexer, cursor);
    }
    // With drop-font-tags alone the declarations stay in the style attributes. The classes have to
    // be generated first, as that fills the rules the style element is written from.
    if (lexer.opts().clean) {
        StylesToClasses(lexer, root);
        WriteStyleElement(lexer, root);
    }
}

}  // namespace scrivane::cleaner
