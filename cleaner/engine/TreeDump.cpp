// TreeDump.cpp - writing the text form of a tree.
#include "cleaner/engine/TreeDump.h"

#include <cstdio>
#include <vector>

#include "cleaner/engine/Lexer.h"

namespace scrivane::cleaner {

namespace {

// The loop takes bytes as unsigned char, so bytes from 0x80 up, such as parts of UTF-8 characters,
// are copied as they are; as signed values they could fall below 32 and be escaped. Other control
// bytes become four characters, for example byte 1 gives \x01, which fits buf with its terminator.
void appendEscaped(std::string& out, std::string_view s) {
    for (unsigned char c : s) {
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            if (c < 32) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02x", c);
                out += buf;
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
    }
}

// Writes one node without its children; DumpTree supplies the depth. The node's text is the
// half-open range textStart to textEnd in the lexer's buffer, so textStart must not lie past the
// end of that buffer.
void line(std::string& out, const LexerState& lexer, const DocNode* n, int depth) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    std::string_view text = std::string_view(lexer.text).substr(n->textStart, n->textEnd - n->textStart);
    switch (n->kind) {
    case NodeKind::Root: out += "#root"; break;
    case NodeKind::Text:
        out += '"';
        appendEscaped(out, text);
        out += '"';
        break;
    case NodeKind::Comment: out += "<!--" + std::string(text) + ">"; break;
    case NodeKind::DocType: out += "<!DOCTYPE " + std::string(text) + ">"; break;
    case NodeKind::ProcessingInstruction: out += "<?" + std::string(text) + ">"; break;
    case NodeKind::CData: out += "<![CDATA[" + std::string(text) + "]]>"; break;
    case NodeKind::Section: out += "<![" + std::string(text) + "]>"; break;
    case NodeKind::Asp: out += "<%" + std::string(text) + "%>"; break;
    case NodeKind::Jste: out += "<#" + std::string(text) + "#>"; break;
    case NodeKind::Php: out += "<?" + std::string(text) + "?>"; break;
    case NodeKind::StartTag:
    case NodeKind::EmptyTag:
    case NodeKind::EndTag: {
        out += n->kind == NodeKind::EndTag ? "</" : "<";
        out += n->name;
        std::vector<const NodeAttribute*> attrs;
        // The attribute list is collected first and then written backwards: a list linked c, b, a
        // comes out as a b c.
        for (const NodeAttribute* a = n->attributes; a; a = a->next) attrs.push_back(a);
        for (auto it = attrs.rbegin(); it != attrs.rend(); ++it) {
            const NodeAttribute* a = *it;
            out += ' ';
            // An entry that holds a server block is written as that block alone, without name or
            // value; aspNode wins if both are set.
            const DocNode* server = a->aspNode ? a->aspNode : a->phpNode;
            if (server) {
                std::string_view st = std::string_view(lexer.text).substr(server->textStart, server->textEnd - server->textStart);
                out += a->aspNode ? "<%" + std::string(st) + "%>" : "<?" + std::string(st) + "?>";
                continue;
            }
            out += a->name;
            // A missing value leaves the bare name, while an empty one is written as ="".
            if (a->value) {
                out += "=\"";
                appendEscaped(out, *a->value);
                out += '"';
            }
        }
        out += n->kind == NodeKind::EmptyTag ? "/>" : ">";
        if (n->implicit) out += '*';
        break;
    }
    }
    out += '\n';
}

}  // namespace

// Walks in pre-order from the root's first child at depth 0. A null root or one without children
// gives an empty string.
std::string DumpTree(const LexerState& lexer, const DocNode* root) {
    std::string out;
    if (!root) return out;
    const DocNode* n = root->firstChild;
    int depth = 0;
    while (n) {
        line(out, lexer, n, depth);
        if (n->firstChild) {
            n = n->firstChild;
            ++depth;
            continue;
        }
        // Climbs from a last child to the nearest ancestor with a next sibling, lowering depth at
        // each step. The root test comes before the root's own next could be followed, which keeps
        // the walk inside this tree.
        while (n && !n->next) {
            n = n->parent;
            --depth;
            if (n == root) return out;
        }
        if (n) n = n->next;
    }
    return out;
}

}  // namespace scrivane::cleaner
