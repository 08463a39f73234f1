// BlockCommands.cpp - justification, paragraph formats, lists, indentation and direction.
//
// The old browser's forms: justification as the align attribute of the paragraph ("center",
// "right", "justify"; JustifyLeft and JustifyNone remove it), indentation as BLOCKQUOTE (a list
// item indents into a nested list), lists as OL/UL with LI, formats by the component's names
// ("Normal", "Heading 1", "Formatted", ...) or tags ("<H1>").
#include <algorithm>

#include "platform/dom/BlockEdit.h"
#include "platform/dom/CommandSteps.h"
#include "platform/dom/Document.h"
#include "platform/dom/DomText.h"
#include "platform/dom/EdgeSpaces.h"
#include "platform/dom/ElementInfo.h"
#include "platform/dom/InlineFormat.h"
#include "platform/dom/LinkEdges.h"
#include "platform/dom/Paragraphs.h"
#include "platform/dom/Placeholders.h"
#include "platform/dom/RangeEdit.h"
#include "platform/dom/Selection.h"

namespace platform::dom {
namespace com = platform::com;

bool isList(const Node* n) {
    if (!n || !n->isElement()) return false;
    auto* e = static_cast<const Element*>(n);
    return e->is("ol") || e->is("ul") || e->is("dir") || e->is("menu");
}

Element* listOf(Element* li) {
    Element* parent = li ? li->parentElement() : nullptr;
    return isList(parent) ? parent : nullptr;
}

Element* liftListItems(Document& d, Element* first, Element* last) {
    Element* list = listOf(first);
    if (!list) return nullptr;
    NodePtr keepList = list->shared_from_this();
    ElementPtr after = splitAt(*list, pointAfter(*last));
    ElementPtr middle = splitAt(*list, pointBefore(*first));
    if (after && !after->hasChildNodes()) after->remove();
    if (!list->hasChildNodes()) list->remove();
    if (!middle) return nullptr;
    Node* outer = middle->parentNode();
    const std::size_t begin = middle->indexInParent();
    const std::size_t count = middle->childNodes().size();
    unwrap(*middle);
    if (isList(outer)) return count ? static_cast<Element*>(outer->childNodes()[begin].get()) : nullptr;
    auto* parentLi = outer->isElement() && static_cast<Element*>(outer)->is("li") ? static_cast<Element*>(outer)
                                                                                  : nullptr;
    std::vector<NodePtr> items;
    for (std::size_t i = begin; i < begin + count; ++i) {
        auto* li = static_cast<Element*>(outer->childNodes()[i].get());
        items.push_back(renameElement(d, *li, parentLi ? "li" : "p")->shared_from_this());
    }
    if (items.empty()) return nullptr;
    if (!parentLi || !parentLi->parentNode()) return static_cast<Element*>(items.front().get());
    // The ranges' points between the items and after them go where those children go: left in
    // the item they leave, an end there would come before a start in the lifted items.
    // What followed the nested list in the item it leaves (the item's own text after it) goes
    // on after the lifted items, on a line of its own: it never runs onto the last one's line.
    bool restShows = false, restBeginsBlock = false;
    for (std::size_t i = begin + count; i < outer->childNodes().size() && !restShows; ++i) {
        Node& n = *outer->childNodes()[i];
        if (n.isText()) {
            restShows = static_cast<Text&>(n).data().find_first_not_of(" \t\r\n") != std::string::npos;
        } else if (n.isElement()) {
            auto& e = static_cast<Element&>(n);
            restBeginsBlock = info::isBlock(e.localName());
            restShows = restBeginsBlock || isAtom(e) || !showsNothing(e);
        }
    }
    if (restShows && !restBeginsBlock && !showsNothing(*items.back())) items.back()->appendChild(d.createElement("br"));
    const auto points = d.pointsIn(*outer);
    const std::size_t lastLength = items.back()->childNodes().size();
    outer->moveChildrenTo(begin + count, *items.back());
    Node* next = parentLi->nextSibling();
    for (auto& item : items) parentLi->parentNode()->insertBefore(item, next);
    for (const auto& held : points) {
        if (held.offset <= begin) continue;
        if (held.offset < begin + count)
            held.point() = pointBefore(*items[held.offset - begin]);
        else
            held.point() = {items.back(), lastLength + held.offset - (begin + count)};
    }
    return static_cast<Element*>(items.front().get());
}

bool splitParagraph(Document& d, Range& r, const char* separator) {
    // A space before the caret that the page did not show (the line's hidden trailing space)
    // stays unshown at the first part's end; one a deletion here leaves at the line's end showed.
    bool hiddenSpaceBefore = false;
    if (r.collapsed() && r.start.node->isText() && r.start.offset > 0) {
        const auto& t = static_cast<const Text&>(*r.start.node);
        hiddenSpaceBefore = t.data()[r.start.offset - 1] == ' ' && !spaceShows(t, r.start.offset - 1);
    }
    deleteContents(r);
    // At a link's edge the split is beside the link: the new line does not carry it on.
    r.start = r.end = besideLinkEdge(r.start);
    auto paragraphs = paragraphsOf(d, r);
    if (paragraphs.empty()) return false;
    Element* first = paragraphs.front();
    NodePtr keep = first->self();
    const std::string& name = first->localName();
    const bool heading = name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
    ElementPtr second = splitAt(*first, r.start);
    if (!second) return false;
    if (Element* item = first->parentElement(); item && item->is("li") && listOf(item)) {
        // A paragraph that holds an item's text splits into a new item: Enter makes one there
        // too. What follows the paragraph in its item stays there.
        NodePtr next = item->cloneNode(false);
        item->parentNode()->insertBefore(next, item->nextSibling());
        next->appendChild(second);
    }
    if (heading && showsEmptyLine(*second)) {
        // After a heading's end comes body text: a new element of its own, without the heading's
        // attributes.
        auto plain = d.createElement(separator);
        second->moveChildrenTo(0, *plain);
        second->parentNode()->replaceChild(plain, second.get());
        second = plain;
    }
    // The copies of the formats the split point stood in, left empty at a part's edge where the
    // part holds more, go: the first part's at its end, and the second's at its start, where the
    // caret then goes on in what follows (after a format's end at a block's end, the empty second
    // part keeps them, and what is typed there the format).
    if (!showsNothing(*first)) {
        Node* last = first->lastChild();
        while (last && last->isElement() && last->lastChild()) last = last->lastChild();
        if (last && last != first) pruneEmptied(*last);
    }
    if (!showsNothing(*second)) {
        Node* lead = second->firstChild();
        while (lead && lead->isElement() && lead->firstChild()) lead = lead->firstChild();
        if (lead && lead != second.get()) pruneEmptied(*lead);
    }
    if (!hiddenSpaceBefore) spellSplitSpaces(*first);
    keepLineShown(*first);
    keepLineShown(*second);
    // A part that begins with a block (an item's nested list) gets a line of its own before it,
    // held by a line break: the caret stands there, not in the block.
    Node* lead = second->firstChild();
    while (lead && lead->isText() && lead->nodeLength() == 0) lead = lead->nextSibling();
    if (lead && lead->isElement() && info::isBlock(static_cast<Element*>(lead)->localName()))
        second->insertBefore(d.createElement("br"), lead);
    // The caret goes into the inline elements the part begins with, so that what is typed there
    // keeps their format.
    Node* at = second.get();
    while (at->firstChild() && at->firstChild()->isElement() && !info::isVoid(static_cast<Element*>(at->firstChild())->localName()))
        at = at->firstChild();
    r.start = r.end = besideLinkEdge({at->self(), 0});
    return true;
}

namespace {

Element* firstParagraph(Range& r) {
    Node* n = r.start.node.get();
    if (!n->isText() && r.start.offset < n->childNodes().size()) n = n->childNodes()[r.start.offset].get();
    return paragraphOf(n);
}

struct FormatName {
    const char* name;
    const char* tag;
};
const FormatName kFormats[] = {
    {"Normal", "p"},         {"Formatted", "pre"},     {"Address", "address"},   {"Heading 1", "h1"},
    {"Heading 2", "h2"},     {"Heading 3", "h3"},      {"Heading 4", "h4"},      {"Heading 5", "h5"},
    {"Heading 6", "h6"},     {"Numbered List", "ol"},  {"Bulleted List", "ul"},  {"Directory List", "dir"},
    {"Menu List", "menu"},   {"Definition Term", "dt"}, {"Definition", "dd"},    {"Paragraph", "p"},
};

// The tag a FormatBlock value names: "<H1>", "h1" or a format name; empty when none.
std::string formatTag(const std::string& value) {
    for (const auto& f : kFormats)
        if (lower(value) == lower(f.name)) return f.tag;
    std::string v = lower(value);
    if (v.size() > 2 && v.front() == '<' && v.back() == '>') v = v.substr(1, v.size() - 2);
    if (isParagraphName(v) || v == "ol" || v == "ul" || v == "dir" || v == "menu") return v;
    return {};
}

void setAlign(Document& d, Range& r, const char* align) {
    for (Element* p : paragraphsOf(d, r)) {
        if (align) p->setAttribute("align", align);
        else p->removeAttribute("align");
    }
}

bool alignIs(Range& r, const char* align) {
    Element* p = firstParagraph(r);
    std::string a = p ? lower(p->attribute("align")) : std::string();
    if (!align) return a.empty() || a == "left";
    return a == align;
}

namespace {
// The list of `tag` right before (after) the node, past texts that show nothing; null when the
// neighbour is anything else.
Element* listBeside(Node* n, const std::string& tag, bool after) {
    Node* s = after ? n->nextSibling() : n->previousSibling();
    while (s && s->isText() && showsNothing(*s)) s = after ? s->nextSibling() : s->previousSibling();
    return s && isList(s) && static_cast<Element*>(s)->is(tag) ? static_cast<Element*>(s) : nullptr;
}
}  // namespace

// From paragraphs[i], a list item, to the last of the neighbouring items that follow it.
std::size_t runOfItems(const std::vector<Element*>& paragraphs, std::size_t i) {
    while (i + 1 < paragraphs.size() && paragraphs[i + 1]->is("li") &&
           paragraphs[i]->nextSibling() == paragraphs[i + 1])
        ++i;
    return i;
}

// The blocks the range touches become items of lists of `tag`, in their order: neighbouring
// paragraphs make one list, and join a list of the selection that they stand next to (a list of
// another kind is made one of `tag` first); lists that were already there stay lists of their
// own, but a list of `tag` right before or after the paragraphs takes them in, as the engine
// does. When every block is already an item of such a list, the items leave their lists instead.
void makeList(Document& d, Range& r, const std::string& tag) {
    auto paragraphs = paragraphsOf(d, r);
    if (paragraphs.empty()) return;
    // A block inside a list's item (a heading there) is that item's line: the item switches, as
    // the engine takes it, and no list is nested in it.
    for (Element*& p : paragraphs)
        if (Element* item = p->parentElement(); !p->is("li") && item && item->is("li") && listOf(item)) p = item;
    paragraphs.erase(std::unique(paragraphs.begin(), paragraphs.end()), paragraphs.end());
    bool allInList = std::all_of(paragraphs.begin(), paragraphs.end(), [&](Element* p) {
        return p->is("li") && listOf(p) && listOf(p)->is(tag);
    });
    if (allInList) {
        for (std::size_t i = 0; i < paragraphs.size(); ++i) {
            Element* first = paragraphs[i];
            i = runOfItems(paragraphs, i);
            liftListItems(d, first, paragraphs[i]);
        }
        return;
    }
    // The units in document order: a paragraph, or the list an item of the selection stands in
    // (once, and not when it lies inside the unit before it).
    std::vector<NodePtr> units;
    for (Element* p : paragraphs) {
        Element* unit = p->is("li") && listOf(p) ? listOf(p) : p;
        if (!units.empty() && units.back()->contains(unit)) continue;
        units.push_back(unit->shared_from_this());
    }
    Element* target = nullptr;  // the list the next unit joins when it stands right after it
    bool targetIsNew = false;
    Element* filled = nullptr;  // the list the last paragraph went into
    for (NodePtr& held : units) {
        auto* unit = static_cast<Element*>(held.get());
        if (!d.contains(unit)) continue;
        const bool next = target && unit->previousSibling() == target;
        if (isList(unit)) {
            if (!unit->is(tag)) {
                unit = renameElement(d, *unit, tag);
                // A list switched to the kind of the lists beside it is one list with them.
                if (Element* before = listBeside(unit, tag, false); before && !(next && targetIsNew)) {
                    NodePtr gone = unit->self();
                    unit->moveChildrenTo(0, *before);
                    unit->remove();
                    unit = before;
                }
                if (Element* after = listBeside(unit, tag, true)) {
                    NodePtr gone = after->self();
                    after->moveChildrenTo(0, *unit);
                    after->remove();
                }
            }
            if (next && targetIsNew) {
                // The paragraphs made into a list just before it become its first items.
                Node* first = unit->firstChild();
                NodePtr keep = first ? first->self() : nullptr;
                while (target->hasChildNodes()) unit->insertBefore(target->childNodes().front(), first);
                target->remove();
            }
            target = unit;
            targetIsNew = false;
            continue;
        }
        if (!next) {
            if (Element* before = listBeside(unit, tag, false)) {
                // A list of the kind right before the paragraph takes it as its next item.
                target = before;
                targetIsNew = false;
            } else {
                auto list = d.createElement(tag);
                unit->parentNode()->insertBefore(list, unit);
                target = list.get();
                targetIsNew = true;
            }
        }
        auto li = d.createElement("li");
        target->appendChild(li);
        unit->moveChildrenTo(0, *li);
        unit->remove();
        filled = target;
    }
    // ... and one right after the last paragraph made an item joins its list.
    if (Element* after = filled && filled == target ? listBeside(target, tag, true) : nullptr) {
        NodePtr keep = after->shared_from_this();
        while (after->hasChildNodes()) target->appendChild(after->childNodes().front());
        after->remove();
    }
}

// The element before the node, past empty texts.
Node* elementBefore(Node* n) {
    Node* prev = n->previousSibling();
    while (prev && prev->isText() && prev->nodeLength() == 0) prev = prev->previousSibling();
    return prev;
}

void indent(Document& d, Range& r) {
    auto paragraphs = paragraphsOf(d, r);
    Element* quote = nullptr;
    for (Element* p : paragraphs) {
        if (Element* list = listOf(p); list && p->is("li")) {
            // Neighbouring items go into one nested list, and join a nested list of the same
            // kind right before them.
            Node* prev = elementBefore(p);
            Element* nested = prev && isList(prev) && static_cast<Element*>(prev)->is(list->localName())
                                  ? static_cast<Element*>(prev)
                                  : nullptr;
            if (!nested) {
                auto made = d.createElement(list->localName());
                p->parentNode()->insertBefore(made, p);
                nested = made.get();
            }
            nested->appendChild(p->shared_from_this());
            continue;
        }
        if (!quote || p->previousSibling() != quote) {
            auto q = d.createElement("blockquote");
            p->parentNode()->insertBefore(q, p);
            quote = q.get();
        }
        quote->appendChild(p->shared_from_this());
    }
}

Element* quoteOf(Element* p) {
    for (Node* n = p->parentNode(); n && n->isElement(); n = n->parentNode()) {
        auto* e = static_cast<Element*>(n);
        if (e->is("blockquote")) return e;
        if (e->is("body") || e->is("td") || e->is("th")) return nullptr;
    }
    return nullptr;
}

bool canOutdent(Document& d, Range& r) {
    if (!notControl(d, r)) return false;
    Element* p = firstParagraph(r);
    return p && ((p->is("li") && listOf(p)) || quoteOf(p));
}

void outdent(Document& d, Range& r) {
    auto paragraphs = paragraphsOf(d, r);
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        Element* p = paragraphs[i];
        if (p->is("li") && listOf(p)) {
            i = runOfItems(paragraphs, i);
            liftListItems(d, p, paragraphs[i]);
            continue;
        }
        Element* q = quoteOf(p);
        if (!q) continue;
        // The quotation is split around the paragraph's branch and that part unwrapped.
        Node* branch = p;
        while (branch->parentNode() != q) branch = branch->parentNode();
        NodePtr keep = q->shared_from_this();
        ElementPtr after = splitAt(*q, pointAfter(*branch));
        ElementPtr middle = splitAt(*q, pointBefore(*branch));
        if (after && !after->hasChildNodes()) after->remove();
        if (!q->hasChildNodes()) q->remove();
        if (middle) unwrap(*middle);
    }
}

void formatBlock(Document& d, Range& r, const std::string& tag) {
    if (tag == "ol" || tag == "ul" || tag == "dir" || tag == "menu") {
        makeList(d, r, tag);
        return;
    }
    for (Element* p : paragraphsOf(d, r)) {
        if (p->is(tag)) continue;
        if (p->is("li")) {
            // The item's content goes into the new block, and the points in the item with it.
            auto inner = d.createElement(tag);
            const auto points = d.pointsIn(*p);
            p->moveChildrenTo(0, *inner);
            p->appendChild(inner);
            for (const auto& held : points) held.point() = {inner, held.offset};
            continue;
        }
        renameElement(d, *p, tag);
    }
}

com::Variant formatValue(Range& r) {
    Element* p = firstParagraph(r);
    if (!p) return std::string("Normal");
    std::string tag = p->localName();
    if (tag == "li" && listOf(p)) tag = listOf(p)->localName();
    for (const auto& f : kFormats)
        if (tag == f.tag) return std::string(f.name);
    return std::string("Normal");
}

}  // namespace

void registerBlockCommands(CommandTable& table) {
    struct Justify {
        const char* name;
        const char* align;
    };
    for (auto j : {Justify{"justifyleft", nullptr}, Justify{"justifycenter", "center"},
                   Justify{"justifyright", "right"}, Justify{"justifyfull", "justify"}}) {
        CommandStep& step = table[j.name];
        step.enabled = notControl;
        step.run = [j](Document& d, Range& r, const com::Variant&) {
            setAlign(d, r, j.align);
            return true;
        };
        step.state = [j](Document&, Range& r) { return alignIs(r, j.align); };
    }
    table["justifynone"].run = [](Document& d, Range& r, const com::Variant&) {
        setAlign(d, r, nullptr);
        return true;
    };
    table["justifynone"].enabled = notControl;
    for (auto list : {std::pair<const char*, const char*>{"insertorderedlist", "ol"}, {"insertunorderedlist", "ul"}}) {
        std::string tag = list.second;
        CommandStep& step = table[list.first];
        step.enabled = notControl;
        step.run = [tag](Document& d, Range& r, const com::Variant&) {
            makeList(d, r, tag);
            return true;
        };
        step.state = [tag](Document&, Range& r) {
            Element* p = firstParagraph(r);
            return p && p->is("li") && listOf(p) && listOf(p)->is(tag);
        };
    }
    table["indent"].enabled = notControl;
    table["indent"].run = [](Document& d, Range& r, const com::Variant&) {
        indent(d, r);
        return true;
    };
    table["outdent"].enabled = canOutdent;
    table["outdent"].run = [](Document& d, Range& r, const com::Variant&) {
        outdent(d, r);
        return true;
    };
    table["formatblock"].enabled = notControl;
    table["formatblock"].run = [](Document& d, Range& r, const com::Variant& v) {
        std::string tag = v.isString() ? formatTag(v.asString()) : std::string();
        if (tag.empty()) return false;
        formatBlock(d, r, tag);
        return true;
    };
    table["formatblock"].value = [](Document&, Range& r) { return formatValue(r); };
    for (auto dir : {std::pair<const char*, const char*>{"blockdirltr", "ltr"}, {"blockdirrtl", "rtl"}}) {
        std::string value = dir.second;
        table[dir.first].enabled = notControl;
        table[dir.first].run = [value](Document& d, Range& r, const com::Variant&) {
            for (Element* p : paragraphsOf(d, r)) p->setAttribute("dir", value);
            return true;
        };
        table[dir.first].state = [value](Document&, Range& r) {
            Element* p = firstParagraph(r);
            return p && lower(p->attribute("dir")) == value;
        };
    }
    for (auto dir : {std::pair<const char*, const char*>{"dirltr", "ltr"}, {"dirrtl", "rtl"}}) {
        std::string value = dir.second;
        table[dir.first].run = [value](Document& d, Range&, const com::Variant&) {
            if (!d.body()) return false;
            d.body()->setAttribute("dir", value);
            return true;
        };
        table[dir.first].state = [value](Document& d, Range&) {
            return d.body() && lower(d.body()->attribute("dir")) == value;
        };
    }
    table["insertparagraph"].enabled = notControl;
    table["insertparagraph"].run = [](Document& d, Range& r, const com::Variant&) { return splitParagraph(d, r, "p"); };
}

}  // namespace platform::dom
