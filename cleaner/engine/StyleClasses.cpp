// StyleClasses.cpp - style attributes to generated classes, and the style element that holds them.
#include <string>
#include <unordered_map>

#include "cleaner/engine/AttrDictionary.h"
#include "cleaner/engine/CleanUp.h"
#include "cleaner/engine/Lexer.h"
#include "cleaner/engine/Messages.h"
#include "cleaner/engine/Printer.h"
#include "cleaner/engine/TreeOps.h"
#include "cleaner/engine/TreeWalk.h"

namespace scrivane::cleaner {

using walk::IsElementNode;

namespace {

// The class of (element, declarations): an existing rule's, or a new rule's.
class RuleBook {
public:
    // Indexes the rules the lexer already holds, so that a repeated pair reuses its class. If a
    // pair occurs twice, emplace keeps the first position.
    explicit RuleBook(LexerState& lexer) : lexer_(lexer) {
        for (std::size_t i = 0; i < lexer.styles.size(); ++i) index_.emplace(key(lexer.styles[i].element, lexer.styles[i].properties), i);
    }
    // The index entry is made first, with the position the new rule will take: with three rules
    // present it stores 3, and push_back then fills that place. The declarations are compared as
    // exact text, so "color:red" and "color: red" get separate classes. The result refers into
    // lexer_.styles, and the caller copies it before asking for another class.
    const std::string& classFor(const std::string& element, const std::string& properties) {
        auto [it, added] = index_.emplace(key(element, properties), lexer_.styles.size());
        if (added) {
            StyleRule rule;
            rule.element = element;
            // fetch_add returns the value before the increment: a counter at 7 gives "c7" and
            // moves on to 8. The counter is shared by all runs, so the numbering does not restart
            // with each document.
            rule.className = "c" + std::to_string(GeneratedClassCounter().fetch_add(1));
            rule.properties = properties;
            lexer_.styles.push_back(std::move(rule));
        }
        return lexer_.styles[it->second].className;
    }

private:
    static std::string key(const std::string& element, const std::string& properties) {
        std::string k = element;
        // The zero byte keeps the two parts apart; without it, "a" with "bc" and "ab" with "c"
        // would share one key.
        k.push_back('\0');
        k += properties;
        return k;
    }
    LexerState& lexer_;
    std::unordered_map<std::string, std::size_t> index_;
};

// A "</" inside a style element would end it early in the printed document.
std::string guardStyleText(std::string css) {
    // Turns "</" into "<\/", which CSS still reads as a slash. In "a</b" the match is at 1, the
    // backslash goes in at 2, and the search resumes at 4, just past the slash.
    for (std::size_t at = css.find("</"); at != std::string::npos; at = css.find("</", at + 3)) css.insert(at + 1, "\\");
    return css;
}

}  // namespace

// Visits children before their parents, so rules for inner elements are created first. The rules
// gather in lexer.styles, from which WriteStyleElement prints them, so that call has to come
// later.
void StylesToClasses(LexerState& lexer, DocNode* root) {
    RuleBook rules(lexer);
    for (DocNode* n = walk::FirstInPostOrder(root); n;) {
        DocNode* next = walk::NextInPostOrder(n, root->parent);
        NodeAttribute* style = IsElementNode(n) ? AttributeByName(n, "style") : nullptr;
        // A style attribute without a value is left in place; one with an empty value still gets a
        // class.
        if (style && style->value) {
            std::string className = rules.classFor(n->name, *style->value);
            if (NodeAttribute* cls = AttributeByName(n, "class")) {
                // The new class joins those present: class "a" becomes "a c7". A missing or empty
                // value is replaced instead, which avoids a leading space.
                if (cls->value && !cls->value->empty()) *cls->value += " " + className;
                else cls->value = className;
                DetachAttribute(n, style);
            } else {
                // With no class attribute to extend, the style attribute itself is renamed, so
                // nothing has to be added or detached.
                style->setName("class");
                style->value = className;
            }
        }
        n = next;
    }
}

void WriteStyleElement(LexerState& lexer, DocNode* root) {
    static const char* const bodyColours[] = {"background", "bgcolor", "text", "link", "vlink", "alink"};
    DocNode* body = FindBodyElement(root, lexer.tags());
    bool bodyHasColours = false;
    if (body)
        for (const char* name : bodyColours)
            if (AttributeByName(body, name)) bodyHasColours = true;
    // Without rules, a style element is still needed if the body has at least one of the six
    // presentational attributes, since these are turned into CSS below.
    if (lexer.styles.empty()) {
        if (!bodyHasColours) return;
        lexer.layoutFlags |= UsesBodyColors;
    }

    std::string css;
    if (body) {
        // Moves an attribute off the body and returns its value. The flag tells a missing
        // attribute from one without a value: a bare bgcolor is removed too and opens a body rule,
        // but adds no declaration to it.
        auto take = [body](const char* name, bool& present) {
            std::optional<std::string> value;
            present = false;
            if (NodeAttribute* a = AttributeByName(body, name)) {
                present = true;
                value = a->value;
                DetachAttribute(body, a);
            }
            return value;
        };
        bool hasBackground, hasBgcolor, hasText, unused;
        auto background = take("background", hasBackground);
        auto bgcolor = take("bgcolor", hasBgcolor);
        auto text = take("text", hasText);
        if (hasBackground || hasBgcolor || hasText) {
            css += " body {\n";
            if (background) css += "  background-image: url(" + *background + ");\n";
            if (bgcolor) css += "  background-color: " + *bgcolor + ";\n";
            if (text) css += "  color: " + *text + ";\n";
            css += " }\n";
        }
        const std::pair<const char*, const char*> links[] = {{"link", " :link"}, {"vlink", " :visited"}, {"alink", " :active"}};
        // Each link colour becomes a rule of its own: link="red" gives " :link { color: red }". An
        // attribute without a value is removed and gives no rule.
        for (const auto& [name, selector] : links)
            if (auto value = take(name, unused)) css += std::string(selector) + " { color: " + *value + " }\n";
    }
    // Newest rule first.
    for (auto it = lexer.styles.rbegin(); it != lexer.styles.rend(); ++it)
        css += " " + it->element + "." + it->className + " {" + it->properties + "}\n";

    DocNode* style = MakeImpliedElement(lexer, "style");
    AppendAttribute(style, "type", "text/css");
    DocNode* content = CreateNode(lexer.store);
    content->kind = NodeKind::Text;
    // The node holds no text itself, only a range of the lexer's text, so the length has to be
    // read before and after the append.
    content->textStart = lexer.textLength();
    AppendTextString(lexer, guardStyleText(std::move(css)));
    content->textEnd = lexer.textLength();
    InsertAtEnd(style, content);
    if (DocNode* head = FindHeadElement(root, lexer.tags())) InsertAtEnd(head, style);
    else DeleteTree(style);
}

}  // namespace scrivane::cleaner
