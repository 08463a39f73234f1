// WordFilter.cpp - Word list paragraphs into lists, and Word pictures' saved styles.
#include "editor/cleaning/WordFilter.h"

#include <string>
#include <string_view>
#include <vector>

#include "editor/cleaning/MarkupText.h"
#include "editor/control/DhtmlEdit.h"
#include "editor/control/StepRunner.h"
#include "platform/com/PassedOver.h"
#include "platform/dom/CharacterData.h"
#include "platform/com/NoCase.h"
#include "platform/dom/Document.h"
#include "platform/vb/Strings.h"

namespace scrivane::modWordFilter {

namespace dom = platform::dom;
using dom::Element;
using dom::ElementPtr;
using dom::Node;
using dom::NodePtr;
using steps::Try;

namespace {

// Rewrites markup that came from Word. FilterWordBody turns paragraphs whose style carries
// "mso-list:" into nested OL and UL lists, then sets aside the styles of pictures;
// FilterWordDocument does the same for the body of an editing surface. DropListNumberSections is a
// separate route that cuts out conditional list-number sections and gathers bullet paragraphs into
// UL lists. In the first route a Filter object carries the run between paragraphs: the list is
// built outside the document, and PlaceList inserts it at a remembered anchor when the run ends.
ElementPtr AsElement(Node* node) {
    return node && node->isElement() ? std::static_pointer_cast<Element>(node->self()) : nullptr;
}

// The name without a namespace prefix, lower case: "v:imagedata" is "imagedata".
std::string PlainName(const Element& e) {
    const std::string& name = e.localName();
    const std::size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// The single digit at `at` as a number (0 for anything else).
int DigitAt(std::string_view text, std::size_t at) {
    return at < text.size() && text[at] >= '0' && text[at] <= '9' ? text[at] - '0' : 0;
}

// Word's markers around a list number for browsers without list support.
bool IsListMarker(const Node& node) {
    if (node.nodeType() == dom::NodeType::Comment) {
        const std::string data = static_cast<const dom::CharacterData&>(node).data();
        return data == "[if !supportLists]" || data == "[endif]";
    }
    if (auto* raw = dynamic_cast<const dom::RawMarkup*>(&node); raw && raw->kind() == dom::MarkupKind::Declaration) {
        const std::string& text = raw->data();
        return markup::FindNoCase(text, "<![if") == 0 || markup::FindNoCase(text, "<![endif") == 0;
    }
    return false;
}

// The text of a conditional marker without its brackets ("if !supportLists", "endif"), as Word
// writes it in either form (`<![if ...]>` or `<!--[if ...]-->`); empty for any other node.
std::string MarkerText(const Node& node) {
    std::string text;
    if (node.nodeType() == dom::NodeType::Comment) {
        text = static_cast<const dom::CharacterData&>(node).data();
        if (text.size() < 2 || text.front() != '[' || text.back() != ']') return {};
        return text.substr(1, text.size() - 2);
    }
    if (auto* raw = dynamic_cast<const dom::RawMarkup*>(&node); raw && raw->kind() == dom::MarkupKind::Declaration) {
        text = raw->data();
        if (text.size() < 5 || text.compare(0, 3, "<![") != 0 || text.compare(text.size() - 2, 2, "]>") != 0) return {};
        return text.substr(3, text.size() - 5);
    }
    return {};
}

// The match must be at position 0, so "endif", which has "if" at position 3, does not count as
// opening.
bool OpensSection(const std::string& marker) { return markup::FindNoCase(marker, "if") == 0; }
bool ClosesSection(const std::string& marker) { return markup::FindNoCase(marker, "endif") == 0; }

void DropListNumberSectionsIn(Node& parent) {
    // Works on a copy of the child list, as children are removed from the parent during the loop.
    std::vector<NodePtr> children = parent.childNodes();
    for (std::size_t i = 0; i < children.size(); ++i) {
        const std::string marker = MarkerText(*children[i]);
        if (!OpensSection(marker) || markup::FindNoCase(marker, "supportlists") == std::string::npos) {
            // Only nodes that are not markers are searched further. Other conditional sections
            // keep their markers, and their content is visited as siblings on this level.
            if (marker.empty()) DropListNumberSectionsIn(*children[i]);
            continue;
        }
        // From the marker through its own end marker on this level (or to the level's end), the
        // sections opened inside it included.
        std::size_t j = i, open = 0;
        // The marker at i raises open to 1. A section nested in it makes that 2, its end 1 again,
        // and only the matching end reaches 0 and stops the loop.
        for (; j < children.size(); ++j) {
            const std::string m = MarkerText(*children[j]);
            if (OpensSection(m)) ++open;
            else if (ClosesSection(m) && --open == 0) break;
        }
        // Without an end marker j runs past the last child, so the removal stops at the final one.
        const std::size_t last = j < children.size() ? j : children.size() - 1;
        for (std::size_t k = i; k <= last; ++k) parent.removeChild(children[k].get());
        i = last;
    }
}

// The class has to be exactly this value; a paragraph with a further class is not taken.
bool IsBulletParagraph(const Node& n) {
    return n.isElement() && static_cast<const Element&>(n).is("p") &&
           static_cast<const Element&>(n).attribute("class") == "MsoListBullet";
}

bool IsBlankText(const Node& n) {
    return n.isText() && n.textContent().find_first_not_of(" \t\r\n") == std::string::npos;
}

void BulletParagraphsIntoListsIn(Node& parent) {
    std::vector<NodePtr> children = parent.childNodes();
    ElementPtr list;  // the list the run of bullet paragraphs goes into
    for (const NodePtr& child : children) {
        if (IsBulletParagraph(*child)) {
            auto& p = static_cast<Element&>(*child);
            if (!list) {
                // The list goes in front of the run's first paragraph, while that one is still in
                // the parent to mark the place.
                list = p.ownerDocument()->createElement("UL");
                parent.insertBefore(list, &p);
            }
            // Word's indentation and class of the paragraph are the list's now.
            ElementPtr li = p.ownerDocument()->createElement("LI");
            while (Node* n = p.firstChild()) li->appendChild(n->self());
            parent.removeChild(&p);
            list->appendChild(li);
            continue;
        }
        // Blank text between two bullet paragraphs does not end their list.
        if (list && IsBlankText(*child)) continue;
        // Anything but a bullet paragraph or blank text ends the run, so the next bullet paragraph
        // starts a list of its own.
        list.reset();
        if (child->isElement()) BulletParagraphsIntoListsIn(*child);
    }
}

// Takes out just the markers and keeps what stands between them, unlike DropListNumberSectionsIn,
// which removes the content too.
void RemoveListMarkers(Node& node) {
    std::vector<NodePtr> children = node.childNodes();
    for (auto& child : children) {
        if (IsListMarker(*child)) node.removeChild(child.get());
        else RemoveListMarkers(*child);
    }
}

// White space of every kind goes, as the browser's markup of a span shows none at its ends.
std::string Trimmed(const std::string& s) {
    const std::size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") + 1 - first);
}

void RemoveEmptySpans(Node& node) {
    std::vector<NodePtr> children = node.childNodes();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        ElementPtr span = AsElement(it->get());
        if (!span || !span->is("span")) continue;
        const std::string inner = Trimmed(span->innerHTML());
        // A span ending in a non-breaking space goes together with the text before it, so
        // "1.&nbsp;" is removed as a whole.
        if (inner.empty() || inner.ends_with("&nbsp;")) node.removeChild(span.get());
    }
    // Takes a fresh list of children, so that spans removed above are not entered.
    for (auto& child : std::vector<NodePtr>(node.childNodes())) RemoveEmptySpans(*child);
}

struct ListKind {
    std::string tag = "UL";
    std::string type;
    bool numberTaken = false;  // the number span has already left the paragraph
};

// Chooses the list from the paragraph's first child. No child, or one that is neither text nor a
// span, means UL. Text means OL with its first character as type, so "a) x" gives "a" and the text
// stays. A span means UL if its start tag names one of the bullet fonts, otherwise OL. The last
// case changes the paragraph, so this should run once for each.
ListKind KindOf(Element& p) {
    ListKind kind;
    Node* first = p.firstChild();
    if (!first) return kind;
    if (first->isText()) {
        kind.tag = "OL";
        kind.type = platform::vb::Left(first->textContent(), 1);
        return kind;
    }
    ElementPtr span = AsElement(first);
    if (!span || !span->is("span")) return kind;
    const std::string outer = span->outerHTML();
    // Only the part before the first '>' is searched, so a font named in the item's text does not
    // make it a bullet.
    const std::string start = platform::com::asciiLowerCopy(outer.substr(0, outer.find('>')));
    for (const char* font : {"courier new", "symbol", "wingdings"})
        if (start.find(font) != std::string::npos) return kind;
    kind.tag = "OL";
    // The span is the number: its own first character tells the numbering, and it goes, so
    // that the item keeps all of its text.
    kind.type = platform::vb::Left(Trimmed(span->textContent()), 1);
    p.removeChild(span.get());
    kind.numberTaken = true;
    return kind;
}

class Filter {
public:
    void ListPass(Element& e);
    void PlaceList();
    void ImagePass(Element& e);

private:
    // Clears every field at once, the previous list id and kind_ included.
    void Reset() { *this = Filter(); }
    ElementPtr NewList(Element& p, ListKind& kind);
    void MakeItem(Element& p, Element& x, const ListKind& kind);
    void OpenList(Element& p, int level);
    void AddItemAtDepth(Element& p);
    void AddItemAtLevel(Element& p, int level);

    // The outermost list of the current run, kept out of the document until PlaceList; null means
    // no run is open.
    ElementPtr list_;
    // The node the finished list goes behind, or, with atStart_ set, the parent it goes into as
    // first child.
    NodePtr anchor_;
    bool atStart_ = false;
    // Compared with each paragraph's level to choose between a deeper list, the current one and an
    // earlier one.
    int depth_ = 0;
    // Level of the run's first paragraph, from which nested lists are counted.
    int base_ = 0;
    // Number after "lfo" of the last list paragraph; at the same or a lower level, a different one
    // starts a new list.
    int previousId_ = 0;
    // What the kind of the run's first paragraph found.
    ListKind kind_;
};

// Fills kind for the caller, who must pass it on to MakeItem so that a number already taken out is
// not removed a second time.
ElementPtr Filter::NewList(Element& p, ListKind& kind) {
    kind = KindOf(p);
    ElementPtr list = p.ownerDocument()->createElement(kind.tag);
    if (!kind.type.empty()) list->setAttribute("type", kind.type);
    return list;
}

void Filter::MakeItem(Element& p, Element& x, const ListKind& kind) {
    ElementPtr li = x.ownerDocument()->createElement("LI");
    const bool ordered = x.is("ol") || (x.is("li") && x.parentElement() && x.parentElement()->is("ol"));
    // In a UL the first span left after the empty ones are gone is taken as the bullet and
    // removed.
    if (!x.is("ol") && !x.is("li")) {
        RemoveEmptySpans(p);
        auto spans = p.getElementsByTagName("span");
        if (!spans.empty()) spans.front()->remove();
    } else if (ordered) {
        RemoveEmptySpans(p);
        // The first child is taken as the number. A lone child stays, because it holds the whole
        // text.
        if (!kind.numberTaken && p.childNodes().size() > 1) p.removeChild(p.firstChild());
    }
    // The item gets a copy of the markup; ListPass removes the paragraph itself afterwards.
    li->setInnerHTML(p.innerHTML());
    x.appendChild(li);
}

void Filter::OpenList(Element& p, int level) {
    if (!list_) {
        ElementPtr list = NewList(p, kind_);
        base_ = level;
        // ListPass adds one on return, so a run that begins at level 2 has base_ 2 and depth_ 1
        // here, then 2.
        depth_ = level - 1;
        MakeItem(p, *list, kind_);
        // The paragraph is about to be removed, so the place is remembered by its neighbour or,
        // for a first child, by its parent.
        if (Node* before = p.previousSibling()) {
            anchor_ = before->self();
        } else if (Element* parent = p.parentElement()) {
            anchor_ = parent->self();
            atStart_ = true;
        }
        list_ = list;
        return;
    }
    ElementPtr list = NewList(p, kind_);
    MakeItem(p, *list, kind_);
    Element* container = list_.get();
    // Counts the lists inside list_ from base_. With base_ 1 and level 3, the first one makes
    // count 2, and 2 + 1 is 3, so the new list goes into it. Level 2 stays with list_ itself.
    if (level >= 3) {
        int count = base_;
        for (const auto& d : list_->all()) {
            if (!d->is("ol") && !d->is("ul")) continue;
            if (++count + 1 == level) {
                container = d.get();
                break;
            }
        }
    }
    container->appendChild(list);
}

// Steps down from the list being built to the list of the current level: one last child per
// level below the first of the run (counted from the run's own first level, so that a list that
// begins at level 2 gets its items beside the first, not inside it).
void Filter::AddItemAtDepth(Element& p) {
    Element* x = list_.get();
    // With base_ 1 and depth_ 3 this takes two steps, stopping early where the last child is not
    // an element.
    for (int i = 0; i < depth_ - base_; ++i) {
        ElementPtr last = AsElement(x->lastChild());
        if (!last) break;
        x = last.get();
    }
    MakeItem(p, *x, ListKind());
}

// Returns to a level above the current one. With base_ 1 and level 2, the first inner list brings
// lists to 2 and gets the item; level 1 uses list_ itself. If no count matches, the last inner
// list seen is used.
void Filter::AddItemAtLevel(Element& p, int level) {
    Element* x = list_.get();
    int lists = base_, elements = 0;
    Element* found = nullptr;
    for (const auto& d : list_->all()) {
        ++elements;
        if (!d->is("ol") && !d->is("ul")) continue;
        found = d.get();
        if (++lists == level) break;
    }
    if (level >= 2 && elements >= 2 && found) x = found;
    MakeItem(p, *x, ListKind());
}

void Filter::PlaceList() {
    if (list_ && anchor_) {
        if (atStart_) {
            anchor_->insertBefore(list_, anchor_->firstChild());
        } else if (Node* parent = anchor_->parentNode()) {
            parent->insertBefore(list_, anchor_->nextSibling());
        }
    }
    // Runs even when no list was pending, so each call leaves an empty state for the next run.
    Reset();
}

void Filter::ListPass(Element& e) {
    try {
        for (const ElementPtr& c : e.children()) {
            const std::string css = c->style().cssText();
            const std::size_t mso = markup::FindNoCase(css, "mso-list:");
            if (mso != std::string::npos) {
                // These are real lists already, so they only lose their style attribute.
                if (c->is("li") || c->is("ol") || c->is("ul")) {
                    c->removeAttribute("style");
                } else {
                    const std::size_t level = markup::FindNoCase(css, "level", mso);
                    if (level == std::string::npos) continue;
                    // In "mso-list:l0 level2 lfo1" the digit behind "level" gives l = 2 and the
                    // one behind "lfo" gives id = 1.
                    const int l = DigitAt(css, level + 5);
                    const std::size_t lfo = markup::FindNoCase(css, "lfo", level);
                    const int id = lfo == std::string::npos ? previousId_ : DigitAt(css, lfo + 3);
                    RemoveListMarkers(*c);
                    // Tested before the id, so a deeper paragraph joins the open run even if its
                    // id differs.
                    if (l > depth_) {
                        OpenList(*c, l);
                        ++depth_;
                    } else if (id == previousId_) {
                        if (l == depth_) {
                            AddItemAtDepth(*c);
                        } else {
                            AddItemAtLevel(*c, l);
                            --depth_;
                        }
                    } else {
                        // The finished list has to be placed first: this clears list_, without
                        // which OpenList would nest the new list in the old one. id was read
                        // earlier and survives the reset.
                        PlaceList();
                        OpenList(*c, l);
                        ++depth_;
                    }
                    // Comes after the item is made and the anchor read, as both need the paragraph
                    // in its place.
                    e.removeChild(c.get());
                    previousId_ = id;
                }
            } else if (list_) {
                // An element without a list style ends the run.
                PlaceList();
            }
            if (!c->is("p")) ListPass(*c);
        }
    } catch (...) {
        platform::com::passOver("the lists are filtered as far as it went");
    }
}

void Filter::ImagePass(Element& e) {
    for (const ElementPtr& c : e.children()) {
        const std::string name = PlainName(*c);
        if (name != "imagedata" && name != "img") {
            ImagePass(*c);
            continue;
        }
        Try([&] {
            ElementPtr parent = AsElement(c->parentNode());
            const std::string parentName = parent ? PlainName(*parent) : std::string();
            std::string saved;
            // Inside a shape or span the parent's style describes the picture, so that one is
            // saved and the parent's alt text copied; elsewhere the picture's own style is used.
            const bool inShape = parentName == "shape" || parentName == "span";
            if (!inShape) {
                saved = c->attribute("style");
            } else {
                saved = parent->attribute("style");
                const std::string alt = parent->attribute("alt");
                if (!alt.empty()) c->setAttribute("alt", alt);
            }
            if (saved.empty()) return;
            c->setAttribute("tempStyleForWordFiltering", saved);
            // Only after the style is stored on the picture; with an empty style the parent is
            // left alone.
            if (inShape) parent->removeAttribute("style");
        });
    }
}

}  // namespace

void FilterWordBody(Element& body) {
    Filter filter;
    Try([&] { filter.ListPass(body); });
    // A run that reaches the end of the body has nothing after it to close it, so its list is
    // still outside the document until this call.
    Try([&] { filter.PlaceList(); });
    Try([&] { filter.ImagePass(body); });
}

void DropListNumberSections(Element& body) {
    // The number sections go first, because the second step moves whatever is left in a bullet
    // paragraph into its list item.
    Try([&] { DropListNumberSectionsIn(body); });
    Try([&] { BulletParagraphsIntoListsIn(body); });
}

void FilterWordDocument(CDhtmlEdit& surface) {
    Try([&] {
        auto doc = surface.HtmlDocument();
        Element* body = doc ? doc->body() : nullptr;
        if (!body) return;
        // Lives until the filtering is over, so the changes to the document fall within one batch.
        dom::Document::Batch batch(*doc);
        FilterWordBody(*body);
    });
}

}  // namespace scrivane::modWordFilter
