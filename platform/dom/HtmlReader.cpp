// HtmlReader.cpp - the lenient tokenizer and tree builder (rules in HtmlReader.h).
#include "platform/dom/HtmlReader.h"

#include <algorithm>
#include <optional>

#include "platform/com/Ascii.h"
#include "platform/com/RepeatedNames.h"
#include "platform/dom/Document.h"
#include "platform/dom/DomText.h"
#include "platform/dom/ElementInfo.h"
#include "platform/dom/Entities.h"
#include "platform/dom/NodeRoom.h"
#include "platform/vb/Utf8.h"

namespace platform::dom {
namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool onlySpace(std::string_view s) { return std::all_of(s.begin(), s.end(), isSpace); }

// An element name the open elements are searched for: a known name by its id, another by itself.
struct Target {
    std::uint8_t id;
    std::string_view name;
    bool names(const Element& e) const { return id ? e.nameInfo().id == id : !e.isKnown() && e.localName() == name; }
};
constexpr Target named(std::string_view known) { return {info::idOf(known), known}; }
constexpr Target kP = named("p"), kLi = named("li"), kDd = named("dd"), kDt = named("dt"), kA = named("a"),
                 kTable = named("table");
constexpr std::uint8_t kHtml = info::idOf("html"), kBody = info::idOf("body"), kHead = info::idOf("head"),
                       kFrameset = info::idOf("frameset"), kOption = info::idOf("option"),
                       kOptgroup = info::idOf("optgroup"), kThead = info::idOf("thead"), kTbody = info::idOf("tbody"),
                       kTfoot = info::idOf("tfoot"), kCaption = info::idOf("caption"),
                       kColgroup = info::idOf("colgroup"), kTr = info::idOf("tr"), kTd = info::idOf("td"),
                       kTh = info::idOf("th"), kBr = info::idOf("br");
static_assert(kP.id && kTable.id && kBr && kTh, "the reader's names are known names");

struct Tag {
    std::string name;
    AttrList attrs;
    bool selfClosing = false;

    // Of two attributes with one name (in any case) the first stays, as in browsers. While a tag
    // has few attributes, the last one read goes at once when its name is held already; past
    // kIndexFrom each name is noted as it is read (RepeatedNames.h) and the repeats go when the tag
    // is read (finish), all at once, so that a tag with many costs no more per attribute than one
    // with few and its list is not read again.
    static constexpr std::size_t kIndexFrom = platform::com::kFewNames;
    void keepIfFirstOfItsName() {
        const std::size_t last = attrs.size() - 1;
        if (last < kIndexFrom) {
            for (std::size_t k = 0; k < last; ++k)
                if (info::sameName(attrs[k].name, attrs[last].name)) {
                    attrs.pop_back();
                    return;
                }
            return;
        }
        if (last == kIndexFrom)
            for (std::size_t k = 0; k < kIndexFrom; ++k) names.add(attrs[k].name);
        names.add(attrs[last].name);
    }
    void finish() {
        std::vector<std::size_t> repeats;  // in their order
        names.forEachAfterTheFirst([this](std::size_t i) -> std::string_view { return attrs[i].name; },
                                   [&](std::size_t i) { repeats.push_back(i); });
        if (!repeats.empty()) attrs.erase(repeats);
    }
    // Room for this many attributes in the list and their hashes, asked once.
    void expect(std::size_t count, std::size_t textBytes) {
        if (expected) return;
        expected = true;
        attrs.reserve(count, textBytes);
        names.expect(count);
    }
    platform::com::RepeatedNames names;  // the names in attrs, once there are more than kIndexFrom
    bool expected = false;
};

class Builder {
public:
    Builder(Document& document, Node& root, bool wholeDocument)
        : doc_(document), root_(root), whole_(wholeDocument) {}

    void run(std::string_view text);

private:
    enum class Phase { BeforeHtml, BeforeBody, InBody };

    Node& current() { return stack_.empty() ? root_ : *stack_.back(); }
    void appendText(std::string text);
    void appendNode(NodePtr node);
    // The page is built apart from the document (the HTML element joins it when the reading
    // ends, or the fragment's container holds it), so that nothing watching the document need be
    // told of each node; only what stands in the document itself, before the HTML element, is
    // put there at once.
    void attach(Node& parent, NodePtr node);
    void startTag(Tag& tag, std::string_view text, std::size_t& pos);
    void endTag(std::string name, std::string_view written);
    // The element of a start tag (its name lowered, and what that name is), attached to the
    // current node; pushed when it takes content, or, past the nesting limit, marked and counted
    // in overflow_ instead.
    void placeElement(Tag& tag, std::string& name, info::NameInfo what, std::string_view text, std::size_t& pos);
    bool full() const { return stack_.size() >= HtmlReader::kMaxDepth; }
    void ensureHtml();
    void ensureBody();
    // `boundaries`: the flag (info::NameFlag) of the elements at which the search stops.
    bool popTo(Target name, std::uint32_t boundaries, bool inclusive);
    bool inScope(Target name, std::uint32_t boundaries) const;
    void pushElement(const ElementPtr& e);
    void readRawText(Element& e, std::string_view text, std::size_t& pos);

    std::size_t parseTag(std::string_view text, std::size_t pos, Tag& tag);

    Document& doc_;
    Node& root_;
    bool whole_;
    Phase phase_ = Phase::BeforeHtml;
    std::vector<Element*> stack_;
    // The names of the elements open beyond the nesting limit, innermost last. While there are
    // any, every tag is read as it stands (no end tag implied, none closing an element held in
    // stack_), so that what the writer gives back reads the same way again.
    std::vector<std::string> overflow_;
    Element* html_ = nullptr;
    ElementPtr heldHtml_;  // html_ until the reading ends
    Element* head_ = nullptr;
    Element* body_ = nullptr;
    // The nodes of a page are made in a room of their own; the few of a short text (a typed or
    // pasted fragment) each on its own, so that none keeps a block alive for itself.
    static constexpr std::size_t kRoomFrom = 16 * 1024;  // bytes of markup
    std::optional<NodeRoom> room_;
    template <class T, class... Args>
    std::shared_ptr<T> make(Args&&... args) {
        return room_ ? room_->make<T>(doc_.nodeOwner(), std::forward<Args>(args)...)
                     : std::make_shared<T>(doc_.nodeOwner(), std::forward<Args>(args)...);
    }
};

bool Builder::inScope(Target name, std::uint32_t boundaries) const {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        if (name.names(**it)) return true;
        if ((*it)->nameInfo().has(boundaries)) return false;
    }
    return false;
}

bool Builder::popTo(Target name, std::uint32_t boundaries, bool inclusive) {
    if (!inScope(name, boundaries)) return false;
    while (!stack_.empty()) {
        Element* top = stack_.back();
        if (name.names(*top)) {
            if (inclusive) stack_.pop_back();
            return true;
        }
        if (top == body_ || top == head_ || top == html_) return false;
        stack_.pop_back();
    }
    return false;
}

void Builder::pushElement(const ElementPtr& e) {
    if (stack_.size() < HtmlReader::kMaxDepth) stack_.push_back(e.get());
}

void Builder::attach(Node& parent, NodePtr node) {
    if (&parent == &root_ && whole_) parent.appendChild(std::move(node));
    else parent.appendToNewTree(std::move(node));
}

void Builder::appendNode(NodePtr node) { attach(current(), std::move(node)); }

void Builder::appendText(std::string text) {
    if (text.empty()) return;
    if (whole_ && phase_ != Phase::InBody && !onlySpace(text)) ensureBody();
    Node& parent = current();
    if (Node* last = parent.lastChild(); last && last->isText()) {
        static_cast<Text*>(last)->appendData(text);
        return;
    }
    attach(parent, make<Text>(std::move(text)));
}

void Builder::ensureHtml() {
    if (html_) return;
    auto html = doc_.createElement("html");
    html_ = html.get();
    heldHtml_ = std::move(html);
    stack_.assign(1, html_);
    if (phase_ == Phase::BeforeHtml) phase_ = Phase::BeforeBody;
}

void Builder::ensureBody() {
    if (!whole_ || body_) return;
    ensureHtml();
    if (!head_) {
        auto head = doc_.createElement("head");
        attach(*html_, head);
        head_ = head.get();
    }
    auto body = doc_.createElement("body");
    attach(*html_, body);
    body_ = body.get();
    stack_.assign({html_, body_});
    phase_ = Phase::InBody;
}

// Parses the tag at text[pos] == '<' followed by a letter; returns the position after its ">",
// or 0 when the input ends inside the tag.
std::size_t Builder::parseTag(std::string_view text, std::size_t pos, Tag& tag) {
    std::size_t i = pos + 1;
    std::size_t n = text.size();
    std::size_t nameStart = i;
    while (i < n && !isSpace(text[i]) && text[i] != '>' && text[i] != '/') ++i;
    tag.name = std::string(text.substr(nameStart, i - nameStart));
    const std::size_t attrsStart = i;
    // A tag with many attributes gets room for the rest once its first ones are read, guessed from
    // their length and the bytes up to the next ">" (a ">" in a value makes that fewer, and the
    // list then grows as it must), and never more than one attribute for each 8 bytes.
    auto guessTheRest = [&] {
        if (tag.expected || tag.attrs.size() != Tag::kIndexFrom) return;
        const std::size_t gt = text.find('>', i);
        if (gt == std::string_view::npos) return;
        const std::size_t each = std::max<std::size_t>((i - attrsStart) / Tag::kIndexFrom, 8);
        tag.expect(tag.attrs.size() + (gt - i) / each + 1, tag.attrs.textSize() + (gt - i));
    };
    auto skipServerBlock = [&](std::size_t at) -> std::size_t {  // at: "<%"; returns after "%>"
        std::size_t e = text.find("%>", at + 2);
        return e == std::string_view::npos ? n : e + 2;
    };
    while (true) {
        while (i < n && isSpace(text[i])) ++i;
        if (i >= n) return 0;
        char c = text[i];
        if (c == '>') return i + 1;
        if (c == '/') {
            if (i + 1 < n && text[i + 1] == '>') {
                tag.selfClosing = true;
                return i + 2;
            }
            ++i;
            continue;
        }
        if (c == '<' && i + 1 < n && text[i + 1] == '%') {
            std::size_t e = skipServerBlock(i);
            if (e > n || text.compare(e - 2, 2, "%>") != 0) return 0;
            tag.attrs.add(text.substr(i, e - i), AttrQuoting::Bare, [](std::string&) {});
            i = e;
            tag.keepIfFirstOfItsName();
            guessTheRest();
            continue;
        }
        std::size_t s = i;
        while (i < n && !isSpace(text[i]) && text[i] != '>' && text[i] != '=' &&
               !(text[i] == '/' && i + 1 < n && text[i + 1] == '>') &&
               !(i > s && text[i] == '<' && i + 1 < n && text[i + 1] == '%'))
            ++i;
        if (i == s) ++i;  // a lone "=": skip it
        const std::string_view name = text.substr(s, i - s);
        AttrQuoting quoting = AttrQuoting::Bare;
        std::string_view raw;
        std::size_t j = i;
        while (j < n && isSpace(text[j])) ++j;
        if (j < n && text[j] == '=') {
            j++;
            while (j < n && isSpace(text[j])) ++j;
            if (j >= n) return 0;
            if (text[j] == '"' || text[j] == '\'') {
                char q = text[j++];
                std::size_t v = j;
                while (j < n && text[j] != q) {
                    if (text[j] == '<' && j + 1 < n && text[j + 1] == '%') j = skipServerBlock(j);
                    else ++j;
                }
                if (j >= n) return 0;
                raw = text.substr(v, j - v);
                ++j;
                quoting = AttrQuoting::Quoted;
            } else {
                std::size_t v = j;
                while (j < n && !isSpace(text[j]) && text[j] != '>') {
                    if (text[j] == '<' && j + 1 < n && text[j + 1] == '%') j = skipServerBlock(j);
                    else ++j;
                }
                // "<x a=b/>": for an unknown (XML-like) tag the slash closes the element.
                if (j < n && text[j] == '>' && j > v && text[j - 1] == '/' && !info::isKnown(lower(tag.name))) {
                    --j;
                }
                raw = text.substr(v, j - v);
                quoting = AttrQuoting::Unquoted;
            }
            i = j;
        }
        if (name.empty() || name == "=") continue;
        // Written in its place in the list's text: a value is decoded once, where it stays.
        tag.attrs.add(name, quoting, [&](std::string& out) { entities::decodeInto(out, raw, true); });
        tag.keepIfFirstOfItsName();
        guessTheRest();
    }
}

void Builder::readRawText(Element& e, std::string_view text, std::size_t& pos) {
    const bool decode = e.nameInfo().has(info::DecodesText);
    std::string close = "</" + e.localName();
    std::size_t end = pos;
    while (true) {
        end = text.find("</", end);
        if (end == std::string_view::npos) break;
        if (com::startsWithNoCase(text, end, close)) {
            std::size_t after = end + close.size();
            if (after >= text.size() || isSpace(text[after]) || text[after] == '>' || text[after] == '/') break;
        }
        end += 2;
    }
    std::string_view content = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    if (decode) {
        // Server blocks and comments (a template's markers) in a TITLE or TEXTAREA stay markup, so
        // that they are written back as is.
        std::size_t at = 0;
        while (at < content.size()) {
            std::size_t sb = content.find("<%", at), cb = content.find("<!--", at);
            std::size_t se = sb == std::string_view::npos ? sb : content.find("%>", sb + 2);
            std::size_t ce = cb == std::string_view::npos ? cb : content.find("-->", cb + 4);
            const bool comment = ce != std::string_view::npos && (se == std::string_view::npos || cb < sb);
            const std::size_t from = comment ? cb : sb, to = comment ? ce + 3 : se + 2;
            const bool markup = comment || se != std::string_view::npos;
            std::string_view plain = content.substr(at, markup ? from - at : std::string_view::npos);
            if (!plain.empty()) {
                std::string data;
                entities::decodeInto(data, plain, false);
                attach(e, make<Text>(std::move(data)));
            }
            if (!markup) break;
            if (comment)
                attach(e, make<Comment>(std::string(content.substr(cb + 4, ce - cb - 4))));
            else
                attach(e, make<RawMarkup>(MarkupKind::ServerBlock,
                                                      std::string(content.substr(sb, se + 2 - sb))));
            at = to;
        }
    } else if (!content.empty()) {
        attach(e, make<Text>(std::string(content)));
    }
    if (end == std::string_view::npos) {
        pos = text.size();
        return;
    }
    std::size_t gt = text.find('>', end);
    pos = gt == std::string_view::npos ? text.size() : gt + 1;
}

void Builder::startTag(Tag& tag, std::string_view text, std::size_t& pos) {
    std::string name = lower(tag.name);
    const info::NameInfo what = info::lookup(name);
    if (!overflow_.empty()) {
        placeElement(tag, name, what, text, pos);
        return;
    }
    const bool known = what.id != 0;
    const std::uint8_t id = what.id;
    if (whole_) {
        auto mergeInto = [&](Element* e) {
            for (const AttrView a : tag.attrs)
                if (!e->hasAttribute(a.name)) e->setAttribute(a);
        };
        if (id == kHtml) {
            ensureHtml();
            mergeInto(html_);
            return;
        }
        if (id == kBody && body_) {
            mergeInto(body_);
            return;
        }
        if (id == kHead) {
            ensureHtml();
            if (!head_ && phase_ != Phase::InBody) {
                auto head = doc_.createElement(tag.name);
                head->setAttributes(std::move(tag.attrs));
                attach(*html_, head);
                head_ = head.get();
                stack_.assign({html_, head_});
            }
            return;
        }
        if (phase_ != Phase::InBody) {
            if (id == kBody || id == kFrameset) {
                ensureHtml();
                if (!head_) {
                    auto head = doc_.createElement("head");
                    attach(*html_, head);
                    head_ = head.get();
                }
                auto body = doc_.createElement(tag.name);
                body->setAttributes(std::move(tag.attrs));
                attach(*html_, body);
                body_ = body.get();
                stack_.assign({html_, body_});
                phase_ = Phase::InBody;
                return;
            }
            if (what.has(info::HeadContent)) {
                ensureHtml();
                if (!head_) {
                    auto head = doc_.createElement("head");
                    attach(*html_, head);
                    head_ = head.get();
                }
                if (stack_.empty() || stack_.back() != head_) stack_.assign({html_, head_});
            } else {
                ensureBody();
            }
        }
    }
    // End tags that browsers imply.
    if (known) {
        auto topIs = [this](std::uint8_t id) { return stack_.back()->nameInfo().id == id; };
        if (what.has(info::Block) && inScope(kP, info::ElementScope)) popTo(kP, info::ElementScope, true);
        if (id == kLi.id) popTo(kLi, info::ListScope, true);
        if (id == kDd.id || id == kDt.id) {
            if (!popTo(kDd, info::DlScope, true)) popTo(kDt, info::DlScope, true);
        }
        if ((id == kOption || id == kOptgroup) && !stack_.empty() && topIs(kOption)) stack_.pop_back();
        if (id == kA.id) popTo(kA, info::ElementScope, true);
        if (what.has(info::Heading) && !stack_.empty() && stack_.back()->nameInfo().has(info::Heading))
            stack_.pop_back();
        bool inTable = inScope(kTable, info::TableScope);
        if (inTable && (id == kThead || id == kTbody || id == kTfoot || id == kCaption || id == kColgroup))
            popTo(kTable, info::TableScope, false);
        if (inTable && id == kTr) {
            while (!stack_.empty() && !topIs(kTable.id) && !stack_.back()->nameInfo().has(info::TableSection))
                stack_.pop_back();
            if (!stack_.empty() && topIs(kTable.id)) {
                if (full()) {
                    placeElement(tag, name, what, text, pos);
                    return;
                }
                auto tbody = doc_.createElement("tbody");
                tbody->setImplied(true);
                appendNode(tbody);
                pushElement(tbody);
            }
        }
        if (inTable && (id == kTd || id == kTh)) {
            while (!stack_.empty() && !stack_.back()->nameInfo().has(info::RowStop)) stack_.pop_back();
            if (!stack_.empty() && !topIs(kTr)) {
                if (full() || (topIs(kTable.id) && stack_.size() + 1 >= HtmlReader::kMaxDepth)) {
                    placeElement(tag, name, what, text, pos);
                    return;
                }
                if (topIs(kTable.id)) {
                    auto tbody = doc_.createElement("tbody");
                    tbody->setImplied(true);
                    appendNode(tbody);
                    pushElement(tbody);
                }
                auto tr = doc_.createElement("tr");
                appendNode(tr);
                pushElement(tr);
            }
        }
    }
    placeElement(tag, name, what, text, pos);
}

void Builder::placeElement(Tag& tag, std::string& name, info::NameInfo what, std::string_view text, std::size_t& pos) {
    const bool known = what.id != 0;
    // One name once each already (Tag::finish): the new element takes them as they stand.
    auto element = make<Element>(std::move(tag.name), name, what, std::move(tag.attrs));
    appendNode(element);
    if (what.has(info::RawText)) {
        readRawText(*element, text, pos);
        return;
    }
    if (what.has(info::Void)) return;
    if (!known && tag.selfClosing) {
        element->setSelfClosing(true);
        return;
    }
    if (overflow_.empty() && !full()) {
        pushElement(element);
        return;
    }
    element->setBeyondNesting(true);
    overflow_.push_back(std::move(name));
}

void Builder::endTag(std::string name, std::string_view written) {
    if (!overflow_.empty()) {
        // Kept as written: it ends an element beyond the limit or nothing, never one held.
        appendNode(make<RawMarkup>(MarkupKind::StrayEndTag, std::string(written)));
        auto it = std::find(overflow_.rbegin(), overflow_.rend(), name);
        if (it != overflow_.rend()) overflow_.erase(std::prev(it.base()), overflow_.end());
        return;
    }
    const info::NameInfo what = info::lookup(name);
    const bool known = what.id != 0;
    if (whole_) {
        if (what.id == kHtml || what.id == kBody) return;  // later content still belongs to the body
        if (what.id == kHead) {
            if (head_ && !stack_.empty() && stack_.back() == head_) stack_.pop_back();
            return;
        }
    }
    if (what.id == kBr) {
        if (whole_) ensureBody();
        appendNode(doc_.createElement("br"));
        return;
    }
    const std::uint32_t scope = what.has(info::TablePart) ? info::TableScope : info::ElementScope;
    if (popTo({what.id, name}, scope, true)) return;
    if (!known) appendNode(make<RawMarkup>(MarkupKind::StrayEndTag, std::string(written)));
}

void Builder::run(std::string_view text) {
    if (text.size() >= kRoomFrom) room_.emplace();
    std::size_t pos = 0, n = text.size();
    // The text not yet placed: every piece of it follows the one before in the input (markup
    // places what stands before it), so it is read from the input, not gathered into a copy.
    std::size_t pendingFrom = 0, pendingTo = 0;
    auto pend = [&](std::size_t from, std::size_t to) {
        if (pendingFrom == pendingTo) pendingFrom = from;
        pendingTo = to;
    };
    auto flushText = [&] {
        if (pendingFrom == pendingTo) return;
        std::string decoded;
        entities::decodeInto(decoded, text.substr(pendingFrom, pendingTo - pendingFrom), false);
        pendingFrom = pendingTo = 0;
        appendText(std::move(decoded));
    };
    auto markup = [&](MarkupKind kind, std::size_t end) {
        // Markup that the input cuts off is text: kept, and read the same when written back.
        if (end == std::string_view::npos) {
            pend(pos, n);
            pos = n;
            return;
        }
        flushText();
        auto node = make<RawMarkup>(kind, std::string(text.substr(pos, end - pos)));
        appendNode(std::move(node));
        pos = end;
    };
    while (pos < n) {
        std::size_t lt = text.find('<', pos);
        if (lt == std::string_view::npos) {
            pend(pos, n);
            break;
        }
        pend(pos, lt);
        pos = lt;
        char c = lt + 1 < n ? text[lt + 1] : '\0';
        if (c == '!' && text.compare(lt, 4, "<!--") == 0) {
            flushText();
            std::size_t e = text.find("-->", lt + 4);
            std::size_t dataEnd = e == std::string_view::npos ? n : e;
            appendNode(make<Comment>(std::string(text.substr(lt + 4, dataEnd - lt - 4))));
            pos = e == std::string_view::npos ? n : e + 3;
        } else if (c == '!') {
            std::size_t e = text.find('>', lt);
            std::size_t end = e == std::string_view::npos ? std::string_view::npos : e + 1;
            bool doctype = com::startsWithNoCase(text, lt, "<!doctype");
            if (com::startsWithNoCase(text, lt, "<![cdata[")) {
                std::size_t ce = text.find("]]>", lt);
                end = ce == std::string_view::npos ? ce : ce + 3;
            }
            markup(doctype ? MarkupKind::DocumentType : MarkupKind::Declaration, end);
        } else if (c == '%') {
            std::size_t e = text.find("%>", lt + 2);
            markup(MarkupKind::ServerBlock, e == std::string_view::npos ? e : e + 2);
        } else if (c == '?') {
            std::size_t gt = text.find('>', lt);
            std::size_t qgt = text.find("?>", lt);
            std::size_t next = text.find('<', lt + 1);
            std::size_t end = std::string_view::npos;
            if (qgt != std::string_view::npos && (next == std::string_view::npos || qgt < next)) end = qgt + 2;
            else if (gt != std::string_view::npos) end = gt + 1;
            markup(MarkupKind::Instruction, end);
        } else if (c == '/' && lt + 2 < n && isLetter(text[lt + 2])) {
            std::size_t s = lt + 2, i = s;
            while (i < n && !isSpace(text[i]) && text[i] != '>' && text[i] != '/') ++i;
            std::size_t gt = text.find('>', i);
            if (gt == std::string_view::npos) {  // cut off: keep as text
                pend(lt, n);
                pos = n;
                break;
            }
            flushText();
            endTag(lower(text.substr(s, i - s)), text.substr(lt, gt + 1 - lt));
            pos = gt + 1;
        } else if (isLetter(c)) {
            Tag tag;
            std::size_t end = parseTag(text, lt, tag);
            if (end != 0) tag.finish();
            if (end == 0) {
                pend(lt, n);
                pos = n;
                break;
            }
            flushText();
            pos = end;
            startTag(tag, text, pos);
        } else {
            pend(lt, lt + 1);
            pos = lt + 1;
        }
    }
    flushText();
    // The elements still open beyond the limit are ended here, in the markup, so that the end
    // tags the writer gives the held elements after them read as those elements' ends.
    for (auto it = overflow_.rbegin(); it != overflow_.rend(); ++it)
        appendNode(make<RawMarkup>(MarkupKind::StrayEndTag, "</" + *it + ">"));
    overflow_.clear();
    if (heldHtml_) root_.appendChild(std::move(heldHtml_));
}

}  // namespace

std::string HtmlReader::cleanInput(std::string_view html) {
    // Clean text is checked and copied a block at a time, each block checked while it is in the
    // cache, so that a long text is read from memory once. A block ends before a byte that
    // starts a character, so each is whole UTF-8 when the text is.
    constexpr std::size_t kBlock = 16384;
    std::string copy;
    copy.reserve(html.size());
    for (std::size_t at = 0; at < html.size();) {
        std::size_t end = std::min(html.size(), at + kBlock);
        while (end > at && end < html.size() && (static_cast<unsigned char>(html[end]) & 0xC0) == 0x80) --end;
        if (end == at) end = std::min(html.size(), at + kBlock);  // no character starts here: not UTF-8
        const std::string_view block = html.substr(at, end - at);
        if (block.find('\0') != std::string_view::npos || !platform::vb::utf8::isValid(block)) break;
        copy.append(block);
        at = end;
    }
    if (copy.size() == html.size()) return copy;
    std::string out = platform::vb::utf8::sanitize(html);
    std::string result;
    result.reserve(out.size());
    for (char c : out) {
        if (c == '\0') result += "\xEF\xBF\xBD";
        else result.push_back(c);
    }
    return result;
}

namespace {

// The text to read: clean text as it stands, other text cleaned into `cleaned`.
std::string_view readable(std::string_view html, std::string& cleaned) {
    if (html.find('\0') == std::string_view::npos && platform::vb::utf8::isValid(html)) return html;
    cleaned = HtmlReader::cleanInput(html);
    return cleaned;
}

}  // namespace

void HtmlReader::readDocument(Document& document, std::string_view html) {
    // The text may be the document's own: its old content is held until the new is read.
    std::string cleaned;
    const std::string_view text = readable(html, cleaned);
    Document::Batch batch(document);
    std::vector<NodePtr> old;
    while (Node* c = document.lastChild()) old.push_back(document.removeChild(c));
    Builder builder(document, document, true);
    builder.run(text);
    old.clear();
    // Every document has HTML, HEAD and BODY (or FRAMESET), as in the browser.
    if (!document.body()) {
        Element* html = document.documentElement();
        if (!html) {
            auto e = document.createElement("html");
            document.appendChild(e);
            html = e.get();
        }
        if (!document.head()) html->insertBefore(document.createElement("head"), html->firstChild());
        html->appendChild(document.createElement("body"));
    }
}

std::vector<NodePtr> HtmlReader::readFragment(Document& document, std::string_view contextName, std::string_view html) {
    std::string cleaned;
    const std::string_view text = readable(html, cleaned);
    auto container = document.createElement(contextName.empty() ? "body" : std::string(contextName));
    Builder builder(document, *container, false);
    builder.run(text);
    std::vector<NodePtr> nodes(container->childNodes().begin(), container->childNodes().end());
    while (Node* c = container->lastChild()) container->removeChild(c);
    return nodes;
}

}  // namespace platform::dom
