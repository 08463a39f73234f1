// Printer.cpp - lines, break points, entities, tags and the tree walk of the pretty printer.
#include "cleaner/engine/Printer.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "cleaner/engine/AttrDictionary.h"
#include "cleaner/engine/CharClasses.h"
#include "cleaner/engine/CoreText.h"
#include "cleaner/engine/Entities.h"
#include "cleaner/engine/Lexer.h"
#include "cleaner/engine/Parser.h"
#include "cleaner/engine/PlacedNames.h"
#include "cleaner/engine/Slides.h"
#include "cleaner/engine/TreeOps.h"
#include "cleaner/engine/XmlSafety.h"
#include "platform/com/RepeatedNames.h"

namespace scrivane::cleaner {

namespace {

// Stands in wrap_ while a part is written that must not be broken: tooLong then stays false for
// every line short of this width. Whoever sets it has to put the saved width back.
constexpr std::int64_t kNoWrap = 16777215;

// Only the opening characters are compared, and substr clips to the length, so short and empty
// values simply give false. A match keeps emitAttributeValue from escaping the server code's angle
// brackets.
bool isServerValue(std::string_view v) {
    return v.substr(0, 2) == "<%" || v.substr(0, 2) == "<@" || v.substr(0, 5) == "<?php";
}

// Decodes the character whose lead byte is at `i` of `text`: a lead byte of 2 to 6 bytes takes the
// low six bits of the bytes after it whatever they are; any other byte is a code of its own value.
// The sequence may run past the node's range but never past the buffer.
std::uint32_t decodeAt(std::string_view text, std::size_t& i) {
    // Moves i past the whole sequence, so i must be inside the text on entry. The bytes C3 A9 give
    // 3 from the lead, then 3 * 64 + 41 = 233. A stray continuation byte comes back as its own
    // value.
    unsigned c = static_cast<unsigned char>(text[i++]);
    int more;
    std::uint32_t value;
    if ((c & 0xE0) == 0xC0) { more = 1; value = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { more = 2; value = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { more = 3; value = c & 0x07; }
    else if ((c & 0xFC) == 0xF8) { more = 4; value = c & 0x03; }
    else if ((c & 0xFE) == 0xFC) { more = 5; value = c & 0x01; }
    else return c;
    // A sequence cut off by the end of the text yields the bits gathered so far instead of reading
    // on.
    for (int k = 0; k < more && i < text.size(); ++k) value = (value << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    return value;
}

// One level deeper; the indent-spaces setting is taken as it is, so the sum saturates.
int deeper(int indent, int spaces) {
    std::int64_t sum = static_cast<std::int64_t>(indent) + spaces;
    if (sum > INT32_MAX) return INT32_MAX;
    if (sum < INT32_MIN) return INT32_MIN;
    return static_cast<int>(sum);
}

}  // namespace

PrettyPrinter::PrettyPrinter(LexerState& lexer, OutputStream& out)
    : lexer_(lexer), tags_(lexer.core.tags), out_(out), wrap_(lexer.opts().wrap),
      quoteMarks_(lexer.opts().quoteMarks), xmlOut_(lexer.opts().outputXml) {}

DocNode* FindBodyElement(DocNode* root, const TagDictionary& tags) {
    DocNode* html = FindHtmlElement(root, tags);
    const TagDef* body = tags.well().body;
    for (DocNode* n = html ? html->firstChild : nullptr; n; n = n->next)
        if (body && n->tag == body) return n;
    return nullptr;
}

// Lines

bool PrettyPrinter::tooLong(int indent) const {
    // A line that exactly reaches the width is already too long: with a width of 68 and an indent
    // of 4, 64 codes are too many. The sum is made in 64 bits because deeper can return the
    // largest int.
    return static_cast<std::int64_t>(indent) + static_cast<std::int64_t>(line_.size()) >= wrap_;
}

void PrettyPrinter::setWrapPointIfRoom(int indent) {
    // The break point is an index into line_: codes before it go out on this line, the rest starts
    // the next. It moves forward only while the line fits, so a later break leaves a line below
    // the width.
    if (!tooLong(indent)) wrapPoint_ = line_.size();
}

void PrettyPrinter::appendAscii(std::string_view text) {
    // Each byte becomes one code without decoding, so this suits ASCII only; text that may hold
    // longer sequences has to go through emitText or emitTextSpan.
    for (char c : text) line_.push_back(static_cast<unsigned char>(c));
}

void PrettyPrinter::EmitLiteral(std::string_view text) { appendAscii(text); }

void PrettyPrinter::appendNumber(const char* prefix, std::uint32_t value, const char* suffix) {
    appendAscii(prefix);
    char digits[16];
    // The digits arrive lowest first and are written back from the end. The do loop runs once even
    // for zero, which gives "0", and a 32-bit value needs at most ten of the sixteen places.
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    while (n) line_.push_back(static_cast<unsigned char>(digits[--n]));
    appendAscii(suffix);
}

void PrettyPrinter::appendName(std::string_view name, bool upper) {
    // XML output writes qualified names only (XmlSafety.h); the start and end tag of an element go
    // through here alike.
    std::string qualified;
    // The view is pointed at the local string, which lives until the function returns, so both
    // paths below may read from it.
    if (xmlOut_ && name.find(':') != std::string_view::npos) name = qualified = XmlQualifiedName(name);
    const bool xml = lexer_.opts().inputXml;
    if (!upper || xml) {
        // Names are read lower-cased (or, from XML, as they are): nothing to fold.
        bool ascii = true;
        // A capital letter in HTML input forces the slow path, where it is folded to lower case;
        // under XML input case carries meaning, so capitals do not count against the quick copy.
        for (char c : name) ascii = ascii && static_cast<unsigned char>(c) < 0x80 && !(c >= 'A' && c <= 'Z' && !xml);
        if (ascii) {
            for (char c : name) line_.push_back(static_cast<unsigned char>(c));
            return;
        }
    }
    for (std::size_t i = 0; i < name.size();) {
        std::uint32_t c = decodeAt(name, i);
        line_.push_back(c < 128 ? static_cast<std::uint32_t>(FoldNameChar(static_cast<int>(c), upper, xml)) : c);
    }
}

void PrettyPrinter::writeIndent(int indent) {
    if (indent > 0) PutOutputSpaces(static_cast<std::size_t>(indent), out_);
}

void PrettyPrinter::writeCodes(std::size_t from, std::size_t to) {
    line_.forRange(from, to, [this](const auto* codes, std::size_t count) { PutOutputCodes(codes, count, out_); });
}

void PrettyPrinter::dropBeforeWrapPoint() {
    // Removes what has just been written and the single space at the break, since the line end
    // takes its place. For "alpha beta" with the break point at 5, six codes go and "beta"
    // remains. stringStart_ is an index into the same line, so it moves by the same amount and
    // stops at zero.
    if (wrapPoint_ < line_.size()) {
        std::size_t from = wrapPoint_;
        if (line_[from] == ' ') ++from;
        line_.dropFront(from);
        stringStart_ = stringStart_ > from ? stringStart_ - from : 0;
    } else {
        line_.clear();
    }
    wrapPoint_ = 0;
}

void PrettyPrinter::breakLine(int indent) {
    // Zero means that no break point is known. The line then stays as it is and grows past the
    // width until a point turns up, so callers cannot count on a shorter line afterwards.
    if (wrapPoint_ == 0) return;
    writeIndent(indent);
    writeCodes(0, wrapPoint_);
    // The continuation mark belongs inside the string only: a break point before the string's
    // opening quote (between the tag's name and its attributes) takes none.
    if (inString_ && wrapPoint_ > stringStart_) {
        PutOutputChar(' ', out_);
        PutOutputChar('\\', out_);
    }
    PutOutputChar('\n', out_);
    dropBeforeWrapPoint();
}

// Unlike breakLine, this writes a space before the line end, standing in for the one
// dropBeforeWrapPoint removes, so the value keeps its white space. It does not test for a missing
// break point, so the caller has to. Whether a backslash is due depends on the state at the break
// point, which is why it is passed in.
void PrettyPrinter::breakValueLine(int indent, bool inString) {
    writeIndent(indent);
    writeCodes(0, wrapPoint_);
    PutOutputChar(' ', out_);
    if (inString) PutOutputChar('\\', out_);
    PutOutputChar('\n', out_);
    dropBeforeWrapPoint();
}

void PrettyPrinter::EndLine(int indent) {
    // One last break is tried at the stored point before the rest goes out. The line end is
    // written even when nothing is pending, so a second call in a row makes a blank line;
    // EndLineIfPending is the form that does not.
    if (!line_.empty()) {
        if (tooLong(indent)) breakLine(indent);
        writeIndent(indent);
        writeCodes(0, line_.size());
    }
    PutOutputChar('\n', out_);
    line_.clear();
    wrapPoint_ = 0;
}

void PrettyPrinter::EndLineIfPending(int indent) {
    if (!line_.empty()) EndLine(indent);
}

// Characters

void PrettyPrinter::emitChar(std::uint32_t c, int mode) {
    const Options& o = lexer_.opts();
    // XML has no way to write these, not even as references. Under iso2022 the escape belongs to
    // the encoding's shift sequences and stays; server blocks are written as they are.
    const bool xml = xmlOut_ && !inServerBlock_;
    if (xml && !XmlAllowsChar(c) && !(c == 27 && o.charEncoding == CharEncoding::Iso2022)) c = 0xFFFD;
    // A preserved character skips everything below: no entity, no replacement and no break point.
    // Only the XML check above comes before it.
    if (c < 256 && lexer_.core.preserveChars.Contains(static_cast<int>(c))) {
        append(c);
        return;
    }
    // A space in running text is where a line may break. Where wrapping is forbidden it becomes a
    // no-break space instead, so a browser keeps the words together too. The number is used where
    // the name may be unknown to the reader.
    if (c == ' ' && !(mode & (ModePreformatted | ModeComment | ModeAttributeValue))) {
        if (mode & ModeNoWrap) {
            appendAscii(o.numericEntities || o.inputXml || numericOnly_ ? "&#160;" : "&nbsp;");
            return;
        }
        // The point is set even on a line that is already too long. A word wider than the line
        // therefore ends it at the first space after the word, when the caller's loop next tests
        // the length.
        wrapPoint_ = line_.size();
    }
    if (mode & ModeComment) {
        // Comments and CDATA sections hold no references, so under XML output a character the
        // encoding cannot carry is written as the text of one rather than cut to its low byte.
        const bool carried = o.charEncoding == CharEncoding::Utf8 || o.charEncoding == CharEncoding::Raw ||
                             o.charEncoding == CharEncoding::Iso2022 || c < 128 ||
                             (c < 256 && o.charEncoding == CharEncoding::Latin1);
        if (xml && !carried) appendNumber("&#", c, ";");
        else append(c);
        return;
    }
    // Script, CDATA-like and server content holds no markup of its own to protect, so it skips the
    // escapes but still goes through the encoding steps below. A case that ends in break falls
    // through to those steps as well.
    if (!(mode & ModeCData)) {
        switch (c) {
        case '<': appendAscii("&lt;"); return;
        case '>': appendAscii("&gt;"); return;
        case '&':
            if (o.quoteAmpersand) {
                appendAscii("&amp;");
                return;
            }
            break;
        case '"':
            if (quoteMarks_) {
                appendAscii("&quot;");
                return;
            }
            break;
        case '\'':
            if (quoteMarks_) {
                appendAscii("&#39;");
                return;
            }
            break;
        case 160:
            if (o.charEncoding != CharEncoding::Raw) {
                if (o.quoteNbsp) appendAscii(o.numericEntities || numericOnly_ ? "&#160;" : "&nbsp;");
                else append(c);
                return;
            }
            break;
        default: break;
        }
    }
    // These two encodings take each code unchanged, so no reference is written for anything beyond
    // the markup characters handled above.
    if (o.charEncoding == CharEncoding::Iso2022 || o.charEncoding == CharEncoding::Raw) {
        append(c);
        return;
    }
    // Only content written with ModeCData arrives here with a 160: the switch has returned for it
    // otherwise, and the raw encoding has left just above.
    if (c == 160 && (mode & ModePreformatted)) {
        append(' ');
        return;
    }
    // Typographic dashes and quotes become plain ones. This comes after the switch, so a quote
    // made here is not escaped through quoteMarks_; only the one matching the value's delimiter
    // must not stay plain.
    if (o.clean) {
        if (c == 0x2013 || c == 0x2014) c = '-';
        else if (c >= 0x2018 && c <= 0x201A) c = '\'';
        else if (c >= 0x201C && c <= 0x201E) c = '"';
        // A plain quote that would close the attribute value it stands in is written as the
        // reference the value printer writes for its delimiter.
        if ((mode & ModeAttributeValue) && c == valueQuote_) {
            appendAscii(c == '"' ? "&quot;" : "&#39;");
            return;
        }
    }
    // A character the output encoding cannot carry: its entity where names are allowed and it has
    // one, else its number.
    auto appendReference = [&] {
        const char* name = o.numericEntities || numericOnly_ ? nullptr : EntityNameOfCode(static_cast<int>(c), lexer_.core.preserveChars);
        if (name) {
            append('&');
            appendAscii(name);
            append(';');
        } else {
            appendNumber("&#", c, ";");
        }
    };
    if (o.charEncoding == CharEncoding::Latin1) {
        if (c > 255) {
            appendReference();
        } else if (c >= 127 && c <= 159) {
            // The codes 127 to 159 are control characters in Latin-1, so they go out as numbers
            // even though one byte could hold them; 160 to 255 are written directly.
            appendNumber("&#", c, ";");
        } else {
            append(c);
        }
        return;
    }
    if (o.charEncoding == CharEncoding::Utf8) {
        append(c);
        return;
    }
    if (o.inputXml) {
        // The mac stream sends codes as single bytes without conversion, so it carries no more
        // than ASCII does.
        const bool asciiOnly = o.charEncoding == CharEncoding::Ascii || o.charEncoding == CharEncoding::MacRoman;
        if (asciiOnly && c > 127) appendNumber("&#", c, ";");
        else append(c);
        return;
    }
    // Line feeds are turned into line ends by the text loops before they get here. Any other
    // control character except the tab becomes a reference, as does everything above 126.
    if (c == '\t' || (c >= 32 && c <= 126)) {
        append(c);
        return;
    }
    appendReference();
}

void PrettyPrinter::emitTextSpan(int mode, int indent, std::uint32_t start, std::uint32_t end) {
    std::string_view text(lexer_.text);
    if (end > text.size()) end = static_cast<std::uint32_t>(text.size());
    if (start >= end) return;
    // A sequence may run past the node's range but never past the buffer.
    std::string_view tail = text.substr(start);
    for (std::size_t i = 0; i < end - start;) {
        // The length is tested before each character, so a break uses the point set by an earlier
        // space and the character at hand starts out on the new line. A line feed in the source
        // ends the output line at once.
        if (tooLong(indent)) breakLine(indent);
        std::uint32_t c = decodeAt(tail, i);
        if (c == '\n') EndLine(indent);
        else emitChar(c, mode);
    }
}

void PrettyPrinter::emitText(int mode, int indent, std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (tooLong(indent)) breakLine(indent);
        std::uint32_t c = decodeAt(text, i);
        if (c == '\n') EndLine(indent);
        else emitChar(c, mode);
    }
}

// Script and style content under XML output: written as it is when it already reads as XML,
// otherwise inside a CDATA section whose markers a browser reading the page as HTML takes for
// comments of the script's own language.
void PrettyPrinter::emitScriptForXml(const DocNode* node) {
    // Only text children with a range inside the buffer are gathered. The whole content is joined
    // first because one decision, plain or CDATA, has to cover all of it.
    std::string content;
    for (const DocNode* c = node->firstChild; c; c = c->next)
        if (c->kind == NodeKind::Text && c->textEnd > c->textStart && c->textEnd <= lexer_.text.size())
            content.append(lexer_.text, c->textStart, c->textEnd - c->textStart);
    // Spaces set no break point in this mode, and visitHtmlElement has ended the line just before,
    // so breakLine finds no point and the script's lines are never split. The zero indent keeps
    // spaces from being added to the code.
    const int mode = ModePreformatted | ModeNoWrap | ModeCData;
    if (IsXmlSafeScript(content)) {
        emitText(mode, 0, content);
        return;
    }
    ScriptCommentStyle style = ScriptCommentStyle::SlashStar;
    if (tags_.well().script && node->tag == tags_.well().script) {
        const NodeAttribute* type = AttributeByName(node, "type");
        const NodeAttribute* language = AttributeByName(node, "language");
        auto names = [](const NodeAttribute* a, std::string_view what) {
            return a && a->value && TextContainsNoCase(*a->value, what);
        };
        // The vbscript test has to come first, because "text/vbscript" also contains "script" and
        // would get slashes, which are no comment in that language. A missing or empty type counts
        // as a script; "application/json" matches nothing and is left without comment marks.
        if (names(type, "vbscript") || names(language, "vbscript")) style = ScriptCommentStyle::Apostrophe;
        else if (!type || !type->value || type->value->empty() || names(type, "script") || names(type, "module"))
            style = ScriptCommentStyle::Slashes;
        else style = ScriptCommentStyle::None;  // a data block: its readers take the content as it is
    }
    emitText(mode, 0, WrapScriptForXml(content, style));
}

// A comment XML can hold, around a body that may have held anything.
void PrettyPrinter::emitAsXmlComment(int indent, std::string_view body) {
    appendAscii("<!--");
    emitText(ModeComment, indent, MendCommentForXml(body));
    appendAscii("-->");
}

bool PrettyPrinter::namesDeclared(const DocNode* root) const {
    // At the root node visit stores the opposite of this answer in numericOnly_, and from then on
    // emitChar and its references write "&#160;" instead of "&nbsp;". Outside XML output names are
    // always usable.
    if (!xmlOut_) return true;
    // Without an external DTD subset an XML reader knows only the five predefined entities; the
    // prolog step leaves only a DOCTYPE that XML reads, so one with white space has one.
    for (const DocNode* n = root ? root->firstChild : nullptr; n; n = n->next)
        if (n->kind == NodeKind::DocType) {
            std::string_view t = std::string_view(lexer_.text).substr(n->textStart, n->textEnd - n->textStart);
            return t.find("PUBLIC") != std::string_view::npos || t.find("SYSTEM") != std::string_view::npos;
        }
    return false;
}

// Tags and attributes

bool PrettyPrinter::followsSpace(const DocNode* node) const {
    // Tells whether white space already stands before the node, so that a line break there changes
    // nothing on the page. A node with nothing before it passes the question to its parent, and
    // reaching a parent that is not inline answers yes. Any earlier sibling other than non-empty
    // text answers no.
    for (const DocNode* n = node; n; n = n->parent) {
        if (!n->tag || !n->tag->has(ContentInline)) return true;
        if (const DocNode* prev = n->prev) {
            if (prev->kind == NodeKind::Text && prev->textEnd > prev->textStart) {
                unsigned char last = static_cast<unsigned char>(lexer_.text[prev->textEnd - 1]);
                return last == '\n' || last == ' ' || last == 0xA0;
            }
            return false;
        }
    }
    return true;
}

bool PrettyPrinter::indentsContent(const DocNode* node) const {
    const Options& o = lexer_.opts();
    if (!o.indent) return false;
    const WellKnownTags& t = tags_.well();
    // Under smart indenting an element marked as not indenting is opened up only when it has a
    // block among its children. A paragraph or list item with nothing but text and inline elements
    // thus stays on one line.
    if (o.indentSmart) {
        if (node->firstChild && node->has(ContentNoIndent)) {
            for (const DocNode* c = node->firstChild; c; c = c->next)
                if (c->has(ContentBlock)) return true;
            return false;
        }
        if (node->has(ContentHeading) || node->tag == t.p || node->tag == t.title) return false;
    }
    // Form fields, objects and map are indented even where they count as inline, which is why this
    // test precedes the general one.
    if (node->has(ContentField | ContentObject) || (t.map && node->tag == t.map)) return true;
    return !node->has(ContentInline);
}

void PrettyPrinter::emitStartTag(int mode, int indent, const DocNode* node) {
    const Options& o = lexer_.opts();
    append('<');
    if (node->kind == NodeKind::EndTag) append('/');
    appendName(node->name, o.uppercaseTags);
    emitAttributes(indent, node);
    const bool empty = node->kind == NodeKind::EmptyTag || node->has(ContentEmpty);
    // The closing slash is also written for HTML output once an xmlns was seen, because such a
    // page may be read as XML.
    if ((o.outputXml || lexer_.sawXmlns) && empty) appendAscii(" /");
    append('>');
    if (node->kind == NodeKind::EmptyTag || (mode & ModePreformatted)) return;
    if (tooLong(indent)) breakLine(indent);
    // If no earlier point shortened the line enough, the line ends right behind the tag instead of
    // growing further.
    if (tooLong(indent)) {
        EndLineIfPending(indent);
        return;
    }
    // A line break reads as white space in HTML, so one may follow the tag only where it cannot
    // split text: white space must already precede it, and the element must be a block, a br, or
    // an empty element that ends a link.
    if (!(mode & ModeNoWrap) && followsSpace(node)) {
        const WellKnownTags& t = tags_.well();
        bool breakable = !node->has(ContentInline) || node->tag == t.br ||
                         (empty && !node->next && node->parent && t.a && node->parent->tag == t.a);
        if (breakable) wrapPoint_ = line_.size();
    }
}

void PrettyPrinter::emitEndTag(const DocNode* node) {
    appendAscii("</");
    appendName(node->name, lexer_.opts().uppercaseTags);
    append('>');
}

void PrettyPrinter::emitAttributes(int indent, const DocNode* node) {
    const Options& o = lexer_.opts();
    // The list is held in reverse source order; printing it from its end restores that order.
    const std::size_t base = attributes_.size();
    // XML allows a name once per tag: the first in source order stands, as browsers read it.
    // Names are compared as they are written (two may become one qualified name). A tag with many
    // attributes notes their written names as its list is walked (RepeatedNames.h), and the
    // repeats are known once it is; a walk back serves a few.
    auto written = [](const std::string& n) { return n.find(':') == std::string::npos ? n : XmlQualifiedName(n); };
    auto checked = [&](const NodeAttribute* a) { return xmlOut_ && !a->name.empty() && !a->aspNode && !a->phpNode; };
    constexpr std::size_t kSetFrom = 16;
    PlacedNames<platform::com::ExactRepeatedNames> names;  // the checked names in list order, past kSetFrom
    auto note = [&](std::size_t place) {
        const NodeAttribute* a = attributes_[base + place];
        if (!checked(a)) names.skip();
        else if (a->name.find(':') == std::string::npos) names.add(place, a->name);
        else names.add(place, XmlQualifiedName(a->name));
    };
    // The vector is used as a stack: this tag's entries lie above base and are taken off again at
    // the end. Places handed to names count from base, and they must be noted in rising order
    // without gaps.
    for (const NodeAttribute* a = node->attributes; a; a = a->next) {
        attributes_.push_back(a);
        const std::size_t count = attributes_.size() - base;
        if (!xmlOut_ || count < kSetFrom) continue;
        // Nothing is noted for the first fifteen attributes. When the sixteenth arrives, places 0
        // to 14 are caught up on here and place 15 follows below; later ones are noted as they
        // come. Tags with few attributes so never build the set.
        if (count == kSetFrom)
            for (std::size_t p = 0; p + 1 < kSetFrom; ++p) note(p);
        note(count - 1);
    }
    const bool useSet = attributes_.size() - base >= kSetFrom;
    std::vector<char> repeatedAt;  // by place past base
    if (useSet && xmlOut_) {
        // A name that stands later in the list stood earlier in the source.
        names.names().forEachBeforeTheLast(
            [&](std::size_t k) { return written(attributes_[base + names.placeOf(k)]->name); },
            [&](std::size_t k) {
                // The flags are allocated only at the first repeat, so an empty vector means that
                // every name is unique.
                if (repeatedAt.empty()) repeatedAt.assign(attributes_.size() - base, 0);
                repeatedAt[names.placeOf(k)] = 1;
            });
    }
    // For a="1" b="2" a="3" in the source the list reads a=3, b=2, a=1. The walk from the end
    // prints a=1 and b=2, then finds the name a among the entries already passed and leaves out
    // a=3. Outside XML output checked is false and repeats are printed.
    for (std::size_t i = attributes_.size(); i > base; --i) {
        const NodeAttribute* a = attributes_[i - 1];
        if (checked(a)) {
            bool repeated = false;
            if (useSet) {
                repeated = !repeatedAt.empty() && repeatedAt[i - 1 - base];
            } else {
                const std::string name = written(a->name);
                for (std::size_t k = attributes_.size(); k > i; --k)
                    if (written(attributes_[k - 1]->name) == name && !attributes_[k - 1]->aspNode &&
                        !attributes_[k - 1]->phpNode)
                        repeated = true;
            }
            if (repeated) continue;
        }
        if (a->aspNode) {
            append(' ');
            emitServerBlock(indent, a->aspNode, "<%", "%>", o.wrapAsp, o.wrapAsp && o.wrapJste);
        } else if (a->phpNode) {
            append(' ');
            emitServerBlock(indent, a->phpNode, "<?", "?>", o.wrapPhp, o.wrapPhp);
        } else if (!a->name.empty()) {
            emitAttribute(indent, node, a);
        }
    }
    attributes_.resize(base);
    // KeepsWhiteSpace may be true because of this very attribute, so its absence is tested as
    // well; otherwise the tag would carry it twice.
    if (o.outputXml && o.addXmlSpace && KeepsWhiteSpace(node) && !AttributeByName(node, "xml:space"))
        appendAscii(" xml:space=\"preserve\"");
}

void PrettyPrinter::emitAttribute(int indent, const DocNode* node, const NodeAttribute* attribute) {
    const Options& o = lexer_.opts();
    // The pending part of the tag, or the previous attribute, is ended first, and this attribute
    // then starts a line one level deeper. The change to indent stays local to this call.
    if (o.indentAttributes) {
        EndLine(indent);
        indent = deeper(indent, o.indentSpaces);
    }
    if (tooLong(indent)) breakLine(indent);
    bool wrappable = false;
    // Values may be broken across lines only when neither side is XML and the attribute is a known
    // one, because a break inside a value alters its white space. An unknown attribute is
    // therefore never wrapped inside.
    if (!o.inputXml && !o.outputXml && attribute->def) {
        if (attribute->def->checker == AttrChecker::Mark) wrappable = o.wrapScriptLiterals;
        else wrappable = o.wrapAttributes && !attribute->def->noWrap;
    }
    // The point lies before the separating space, so the whole attribute can move to the next line
    // and dropBeforeWrapPoint removes the space. On a line that is already full, the line is ended
    // instead.
    if (!tooLong(indent)) wrapPoint_ = line_.size();
    else EndLineIfPending(indent);
    append(' ');
    appendName(attribute->name, o.uppercaseAttributes);
    if (tooLong(indent)) breakLine(indent);
    if (!attribute->value) {
        // XML does not allow an attribute without a value, so the name serves as its own value, as
        // in checked="checked". In HTML a marked attribute, or one on a custom element, stays bare
        // and the others get an empty value.
        if (o.inputXml || o.outputXml) {
            emitAttributeValue(indent, attribute->name, '"', wrappable);
        } else if (HasMarkedDef(*attribute) || IsCustomElement(node)) {
            if (!tooLong(indent)) wrapPoint_ = line_.size();
        } else {
            appendAscii("=\"\"");
        }
        return;
    }
    emitAttributeValue(indent, *attribute->value, attribute->quote, wrappable);
}

void PrettyPrinter::emitAttributeValue(int indent, std::string_view value, int quote, bool wrappable) {
    const Options& o = lexer_.opts();
    int mode = wrappable ? ModeAttributeValue : ModeAttributeValue | ModePreformatted;
    if (isServerValue(value)) mode |= ModeCData;
    if (quote == 0) quote = '"';
    append('=');
    if (!o.outputXml) {
        // A break between the equals sign and the quote is allowed here. If the line is already
        // full, an earlier point is tried first; after that this place becomes the point if the
        // line now fits, and otherwise the line ends here.
        if (!tooLong(indent)) wrapPoint_ = line_.size();
        if (tooLong(indent)) breakLine(indent);
        if (!tooLong(indent)) wrapPoint_ = line_.size();
        else EndLineIfPending(indent);
    }
    append(static_cast<std::uint32_t>(quote));
    inString_ = false;
    // emitChar compares its plain quotes against this, and it has to be reset at the end so that
    // no later text is taken for part of a value.
    valueQuote_ = static_cast<std::uint32_t>(quote);
    bool rememberedInString = false;
    for (std::size_t i = 0; i < value.size();) {
        unsigned char b = static_cast<unsigned char>(value[i]);
        if (wrappable) {
            // emitChar sets no break points inside values, so this loop does it. The string state
            // is saved together with the point, because by the time the line is full the string
            // around that space may have ended or another begun.
            if (b == ' ' && !tooLong(indent)) {
                wrapPoint_ = line_.size();
                rememberedInString = inString_;
            }
            if (wrapPoint_ != 0 && tooLong(indent)) breakValueLine(indent, rememberedInString);
        }
        // The delimiter itself can only appear as a reference, whatever quoteMarks_ says, or the
        // value would end early. Testing single bytes works because decodeAt consumes the
        // continuation bytes of longer characters.
        if (b == quote) {
            appendAscii(b == '"' ? "&quot;" : "&#39;");
            ++i;
            continue;
        }
        if (b == '"' || b == '\'') {
            if (quoteMarks_) appendAscii(b == '"' ? "&quot;" : "&#39;");
            else append(b);
            // In a value delimited by double quotes, each apostrophe opens or closes a script
            // string. In alert('a b') the first one sets inString_, and stringStart_ is the place
            // just after it; a break at the space between a and b then gets a backslash.
            inString_ = !inString_;
            if (inString_) stringStart_ = line_.size();
            ++i;
            continue;
        }
        std::uint32_t c = decodeAt(value, i);
        if (c == '\n') EndLine(indent);
        else emitChar(c, mode);
    }
    inString_ = false;
    valueQuote_ = 0;
    append(static_cast<std::uint32_t>(quote));
}

// Other node kinds

void PrettyPrinter::emitComment(int indent, const DocNode* node) {
    setWrapPointIfRoom(indent);
    if (xmlOut_) {
        // The text ends with the closing hyphens; what stands before them is the body.
        std::string_view body = std::string_view(lexer_.text).substr(node->textStart, node->textEnd - node->textStart);
        // The hyphens are taken off so that MendCommentForXml sees the body alone;
        // emitAsXmlComment writes them again.
        if (body.size() >= 2 && body.substr(body.size() - 2) == "--") body.remove_suffix(2);
        emitAsXmlComment(indent, body);
    } else {
        appendAscii("<!--");
        // The node's text still ends with the two closing hyphens, so only the bracket is added
        // after it.
        emitTextSpan(ModeComment, indent, node->textStart, node->textEnd);
        append('>');
    }
    if (node->newlineAfter) EndLine(indent);
}

void PrettyPrinter::emitDoctype(int indent, const DocNode* node) {
    // The quotes around the identifiers are syntax here and must not turn into entities, so
    // quoting is switched off for this node and then restored.
    const bool savedQuoteMarks = quoteMarks_;
    quoteMarks_ = false;
    setWrapPointIfRoom(indent);
    EndLineIfPending(indent);
    appendAscii("<!DOCTYPE ");
    setWrapPointIfRoom(indent);
    emitTextSpan(0, indent, node->textStart, node->textEnd);
    if (static_cast<std::int64_t>(line_.size()) < wrap_) wrapPoint_ = line_.size();
    append('>');
    quoteMarks_ = savedQuoteMarks;
    EndLineIfPending(indent);
}

void PrettyPrinter::emitProcessingInstruction(int indent, const DocNode* node) {
    setWrapPointIfRoom(indent);
    if (xmlOut_) {
        std::string_view text = std::string_view(lexer_.text).substr(node->textStart, node->textEnd - node->textStart);
        // HTML-style instructions may end without the question mark, XML ones carry it as the last
        // character of the text. It is removed so that the checks see the bare text, and the
        // comment form puts it back: "foo?" is passed on as "?foo?".
        if (!text.empty() && text.back() == '?') text.remove_suffix(1);
        // The declaration is the document's first node (the prolog step put it there and made it
        // one XML reads); any other instruction XML cannot hold is kept as a comment.
        const bool declaration = node->parent && node->parent->kind == NodeKind::Root &&
                                 node->parent->firstChild == node && IsXmlDeclarationText(text);
        if (!declaration && !IsXmlPiText(text)) {
            emitAsXmlComment(indent, "?" + std::string(text) + "?");
            EndLineIfPending(indent);
            return;
        }
    }
    appendAscii("<?");
    emitTextSpan(ModeCData, indent, node->textStart, node->textEnd);
    // The mark is added only when the text does not already end with one, which avoids writing it
    // twice.
    if (node->textEnd <= node->textStart || lexer_.text[node->textEnd - 1] != '?') append('?');
    append('>');
    EndLineIfPending(indent);
}

void PrettyPrinter::emitCData(int indent, const DocNode* node) {
    EndLineIfPending(indent);
    const std::int64_t savedWrap = wrap_;
    // ModeComment writes the characters without escapes, as a CDATA section needs. The width is
    // restored only after the last line end, because EndLine would otherwise still try to break
    // the section.
    wrap_ = kNoWrap;
    appendAscii("<![CDATA[");
    emitTextSpan(ModeComment, indent, node->textStart, node->textEnd);
    appendAscii("]]>");
    EndLineIfPending(indent);
    wrap_ = savedWrap;
}

void PrettyPrinter::emitSection(int indent, const DocNode* node) {
    if (xmlOut_) {
        // XML has no marked sections; as a comment a browser ignores it just as it ignored the
        // section (the form conditional comments take).
        std::string_view text = std::string_view(lexer_.text).substr(node->textStart, node->textEnd - node->textStart);
        const std::int64_t savedWrap = wrap_;
        wrap_ = kNoWrap;
        emitAsXmlComment(indent, "[" + std::string(text) + "]");
        wrap_ = savedWrap;
        return;
    }
    const bool asCData = lexer_.opts().wrapSections;
    emitServerBlock(indent, node, "<![", "]>", asCData, asCData);
}

void PrettyPrinter::emitServerBlock(int indent, const DocNode* node, const char* open, const char* close,
                                    bool asCData, bool wrapping) {
    const std::int64_t savedWrap = wrap_;
    if (!wrapping) wrap_ = kNoWrap;
    appendAscii(open);
    inServerBlock_ = true;  // server code is the server's: even XML output writes it as it is
    // Neither mode escapes markup characters. They differ in that ModeCData lets spaces become
    // break points, whereas ModeComment writes each code as it stands.
    emitTextSpan(asCData ? ModeCData : ModeComment, indent, node->textStart, node->textEnd);
    inServerBlock_ = false;
    appendAscii(close);
    wrap_ = savedWrap;
}

// The tree walk

void PrettyPrinter::EmitTree(int mode, int indent, DocNode* node) { walk(node, mode, indent, false); }

void PrettyPrinter::EmitXmlTree(int mode, int indent, DocNode* node) { walk(node, mode, indent, true); }

void PrettyPrinter::walk(DocNode* node, int mode, int indent, bool xml) {
    if (!node) return;
    // The walk keeps its own stack instead of calling itself, so the depth of the tree costs no
    // call stack. visit prints a leaf at once or pushes a frame for an element; finish writes the
    // end tag when the frame has no child left. Frames below base belong to an outer caller and
    // are not touched.
    const std::size_t base = stack_.size();
    visit(node, mode, indent, xml);
    while (stack_.size() > base) {
        Frame& f = stack_.back();
        DocNode* child = f.next;
        // A slide ends before the first h2 that is not its own opening heading. That h2 is left in
        // slides_->content as the start of the next slide; running out of children leaves null
        // there, which tells the caller that nothing remains.
        if (f.kind == FrameKind::Slide) {
            if (!child) {
                slides_->content = nullptr;
            } else if (f.slideStarted && child->tag == tags_.well().h2) {
                // The next slide begins here.
                slides_->content = child;
                f.next = child = nullptr;
            }
        }
        if (!child) {
            // The frame is copied before it is popped, since f refers to storage inside the stack
            // and finish still needs its values.
            Frame done = f;
            stack_.pop_back();
            finish(done);
            continue;
        }
        f.next = child->next;
        beforeChild(f, child);
        Frame& top = stack_.back();  // beforeChild never pushes, but keep the reference fresh
        top.previous = child;
        // These are copied for the same reason: visit may push frames, and the stack may then move
        // the one that top refers to.
        const int childMode = top.childMode, childIndent = top.childIndent;
        visit(child, childMode, childIndent, xml);
    }
}

void PrettyPrinter::visit(DocNode* node, int mode, int indent, bool xml) {
    const Options& o = lexer_.opts();
    switch (node->kind) {
    case NodeKind::Root: {
        // This is decided once, at the root. A walk that starts at a node further down works with
        // whatever value the printer already holds.
        numericOnly_ = !namesDeclared(node);
        Frame f;
        f.node = node;
        f.next = node->firstChild;
        f.mode = f.childMode = mode;
        f.indent = f.childIndent = indent;
        stack_.push_back(f);
        return;
    }
    case NodeKind::DocType: emitDoctype(indent, node); return;
    case NodeKind::Comment:
        if (xml) {
            EndLineIfPending(indent);
            emitComment(0, node);
            EndLineIfPending(0);
        } else {
            emitComment(indent, node);
        }
        return;
    case NodeKind::ProcessingInstruction: emitProcessingInstruction(indent, node); return;
    case NodeKind::CData:
        if (xmlOut_ && node->parent && node->parent->kind == NodeKind::Root) {
            // Outside the document element XML holds no character data: kept as a comment.
            std::string_view text = std::string_view(lexer_.text).substr(node->textStart, node->textEnd - node->textStart);
            EndLineIfPending(indent);
            emitAsXmlComment(indent, "[CDATA[" + std::string(text) + "]]");
            EndLineIfPending(indent);
            return;
        }
        emitCData(indent, node);
        return;
    case NodeKind::Section: emitSection(indent, node); return;
    case NodeKind::Asp: emitServerBlock(indent, node, "<%", "%>", o.wrapAsp, o.wrapAsp && o.wrapJste); return;
    case NodeKind::Jste: emitServerBlock(indent, node, "<#", "#>", o.wrapJste, o.wrapJste); return;
    case NodeKind::Php: emitServerBlock(indent, node, "<?", "?>", o.wrapPhp, o.wrapPhp); return;
    case NodeKind::Text:
        if (xmlOut_ && node->parent && node->parent->kind == NodeKind::Root) {
            std::string_view text = std::string_view(lexer_.text).substr(node->textStart, node->textEnd - node->textStart);
            // White space alone may stand outside the document element in XML, so it is written
            // normally; only real characters there have to be turned into a comment.
            if (text.find_first_not_of(" \t\n\r") != std::string_view::npos) {
                emitAsXmlComment(indent, text);  // likewise
                return;
            }
        }
        emitTextSpan(mode, indent, node->textStart, node->textEnd);
        return;
    case NodeKind::StartTag:
    case NodeKind::EndTag:
    case NodeKind::EmptyTag:
        if (xml) visitXmlElement(node, mode, indent);
        else visitHtmlElement(node, mode, indent);
        return;
    }
}

namespace {

// The start tag of these elements gets a line of its own even without indenting. The title is left
// out so that its text stays on the line of its tags.
bool endsLineAfterStart(const DocNode* node, const WellKnownTags& t) {
    return node->has(ContentHtml) || (t.noframes && node->tag == t.noframes) ||
           (node->has(ContentHead) && node->tag != t.title);
}

}  // namespace

void PrettyPrinter::visitHtmlElement(DocNode* node, int mode, int indent) {
    const Options& o = lexer_.opts();
    const WellKnownTags& t = tags_.well();
    Frame f;
    f.node = node;
    f.mode = mode;
    f.indent = indent;
    f.next = node->firstChild;

    if (node->kind == NodeKind::EmptyTag || node->has(ContentEmpty)) {
        // In preformatted text a line's end the printer added would be one more line of it.
        const bool pre = (mode & ModePreformatted) != 0;
        if (!node->has(ContentInline)) EndLineIfPending(indent);
        if (t.br && node->tag == t.br && o.breakBeforeBr && !pre && node->prev && node->prev->tag != t.br) EndLine(indent);
        // Under the clean option a wbr becomes a space. It is written as a literal and so sets no
        // break point itself.
        if (o.clean && t.wbr && node->tag == t.wbr) EmitLiteral(" ");
        else emitStartTag(mode, indent, node);
        if ((t.param && node->tag == t.param) || (t.area && node->tag == t.area)) EndLineIfPending(indent);
        else if (((t.br && node->tag == t.br) || (t.hr && node->tag == t.hr)) && !pre) EndLine(indent);
        return;
    }
    const bool preLike = node->tag && node->tag->parser == ParserKind::Pre;
    const bool scriptLike = (t.style && node->tag == t.style) || (t.script && node->tag == t.script);
    if (preLike || scriptLike) {
        EndLineIfPending(indent);
        EndLineIfPending(0);
        // The tag and the content are written without indent, because leading spaces would become
        // part of preformatted text. The line end after the start tag is harmless in a pre, since
        // HTML ignores a newline directly behind it.
        emitStartTag(mode, 0, node);
        EndLine(0);
        if (scriptLike && xmlOut_) {
            emitScriptForXml(node);
            // The children have just been written as a whole, so the walk must not visit them
            // again. The frame is still pushed, because finish writes the end tag from it.
            f.next = nullptr;
        }
        f.kind = FrameKind::Pre;
        f.childMode = mode | ModePreformatted | ModeNoWrap | (scriptLike ? ModeCData : 0);
        f.childIndent = 0;
        stack_.push_back(f);
        return;
    }
    if (node->has(ContentInline)) {
        if (o.clean && ((t.font && node->tag == t.font) || (t.nobr && node->tag == t.nobr))) {
            // The tags of font and nobr are left out and a Bare frame carries the content through.
            // For nobr the children are printed with ModeNoWrap, which turns their spaces into
            // no-break spaces and so keeps the effect of the dropped tag.
            f.kind = FrameKind::Bare;
            f.childMode = node->tag == t.nobr ? mode | ModeNoWrap : mode;
            f.childIndent = indent;
            stack_.push_back(f);
            return;
        }
        emitStartTag(mode, indent, node);
        f.kind = FrameKind::Inline;
        f.indents = indentsContent(node);
        f.childMode = mode;
        f.childIndent = f.indents ? deeper(indent, o.indentSpaces) : indent;
        if (f.indents) EndLineIfPending(indent);
        stack_.push_back(f);
        return;
    }

    EndLineIfPending(indent);
    // With nothing pending any more, this line end shows up as a blank line between the element
    // and its previous sibling.
    if (o.indentSmart && node->prev) EndLine(indent);
    f.kind = FrameKind::Block;
    f.indents = indentsContent(node);
    f.childMode = mode;
    f.childIndent = f.indents ? deeper(indent, o.indentSpaces) : indent;
    // Hiding end tags also hides start tags that HTML lets a page omit. The frame is pushed all
    // the same, since the children still have to be walked.
    if (!(o.hideEndtags && node->has(ContentOptionalStart))) {
        emitStartTag(mode, indent, node);
        if (f.indents) EndLineIfPending(indent);
        else if (endsLineAfterStart(node, t)) EndLine(indent);
    }
    const bool slideBody = slides_ && o.split && t.body && node->tag == t.body;
    // Under split the children of the body are reached through slides_->content and not from here.
    // The body's frame must be pushed before startSlide pushes its own, so that the slide is
    // finished before the body's end tag is written.
    if (slideBody) f.next = nullptr;
    stack_.push_back(f);
    if (slideBody) startSlide(mode, o.indent ? deeper(indent, o.indentSpaces) : indent);
}

void PrettyPrinter::visitXmlElement(DocNode* node, int mode, int indent) {
    const Options& o = lexer_.opts();
    if (node->kind == NodeKind::EmptyTag || node->has(ContentEmpty)) {
        EndLineIfPending(indent);
        emitStartTag(mode, indent, node);
        EndLine(indent);
        if (node->next) EndLine(indent);
        return;
    }
    Frame f;
    f.node = node;
    f.next = node->firstChild;
    f.kind = FrameKind::XmlElement;
    f.childMode = f.mode = mode;
    // One text child is enough to make the content mixed. Line ends and deeper indents are then
    // not added around the children, as an XML reader would take them for part of the text.
    for (DocNode* c = node->firstChild; c; c = c->next)
        if (c->kind == NodeKind::Text) {
            f.mixed = true;
            break;
        }
    EndLineIfPending(indent);
    if (KeepsWhiteSpace(node)) {
        indent = 0;
        f.childIndent = 0;
        f.mixed = false;
    } else {
        f.childIndent = f.mixed ? indent : deeper(indent, o.indentSpaces);
    }
    f.indent = indent;
    emitStartTag(mode, indent, node);
    if (!f.mixed) EndLine(indent);
    stack_.push_back(f);
}

void PrettyPrinter::beforeChild(Frame& f, DocNode* child) {
    const Options& o = lexer_.opts();
    if (f.kind == FrameKind::Slide && !f.slideStarted) {
        // Set before the child is printed, so the h2 test in walk applies only from the second
        // child on. Without it a slide that opens with an h2 would end before its first node and
        // the walk would never advance.
        f.slideStarted = true;
        if (child->tag == tags_.well().h2) {
            emitSlideNavigation(f.indent);
            emitHr();
            if (o.indent) EndLineIfPending(f.indent);
            return;
        }
    }
    if ((f.kind == FrameKind::Block || f.kind == FrameKind::Slide) && !o.indent && f.previous &&
        f.previous->kind == NodeKind::Text && child->has(ContentBlock)) {
        // The first call ends the pending text and the second leaves a blank line before the
        // block. With indenting on, the layout itself shows the separation.
        EndLine(f.indent);
        EndLine(f.indent);
    }
}

void PrettyPrinter::finish(const Frame& f) {
    const Options& o = lexer_.opts();
    const DocNode* node = f.node;
    switch (f.kind) {
    case FrameKind::Root:
    case FrameKind::Bare: return;
    case FrameKind::Pre:
        EndLineIfPending(0);
        emitEndTag(node);
        EndLine(0);
        if (!o.indent && node->next) EndLine(0);
        return;
    case FrameKind::Inline:
        if (f.indents) {
            EndLineIfPending(f.childIndent);
            EndLineIfPending(f.indent);
        }
        emitEndTag(node);
        return;
    case FrameKind::Slide: finishSlide(f.indent); return;
    case FrameKind::XmlElement:
        if (!f.mixed) EndLineIfPending(f.childIndent);
        emitEndTag(node);
        EndLineIfPending(f.indent);
        if (node->next) EndLine(f.indent);
        return;
    case FrameKind::Block: break;
    }
    const WellKnownTags& t = tags_.well();
    const int indent = f.indent;
    const bool showEnd = !(o.hideEndtags && node->has(ContentOptionalEnd));
    // These elements have their end tag on a line of its own, so pending content is written out
    // first, at the children's indent. For all others the end tag follows directly on the content.
    if (f.indents || (endsLineAfterStart(node, t) && !o.hideEndtags)) {
        EndLineIfPending(o.indent ? deeper(indent, o.indentSpaces) : indent);
        if (showEnd) {
            emitEndTag(node);
            EndLine(indent);
        }
    } else if (showEnd) {
        emitEndTag(node);
        EndLine(indent);
    }
    // Without indenting, a blank line sets block-level elements apart from a following sibling;
    // the last child gets none.
    if (!o.indent && !o.hideEndtags && node->next &&
        node->has(ContentBlock | ContentList | ContentDefList | ContentTable))
        EndLine(indent);
}

// Slides: the body's content under split

void PrettyPrinter::emitHr() {
    append('<');
    append(static_cast<std::uint32_t>(FoldNameChar('h', lexer_.opts().uppercaseTags, false)));
    append(static_cast<std::uint32_t>(FoldNameChar('r', lexer_.opts().uppercaseTags, false)));
    appendAscii(lexer_.opts().outputXml ? " />" : ">");
}

void PrettyPrinter::startSlide(int mode, int indent) {
    const Options& o = lexer_.opts();
    // The slides form a ring: of five slides, a click on the second leads to the third and a click
    // on the fifth back to the first.
    const int next = slides_->current < slides_->count ? slides_->current + 1 : 1;
    appendNumber("<div onclick=\"document.location='slide", static_cast<std::uint32_t>(next), ".html'\">");
    EndLineIfPending(indent);
    Frame f;
    f.kind = FrameKind::Slide;
    f.mode = f.childMode = mode;
    f.indent = indent;
    f.childIndent = o.indent ? deeper(indent, o.indentSpaces) : indent;
    // With no content left the frame has no child, so the walk finishes it at once and the page
    // still gets its closing part.
    f.next = slides_->content;
    stack_.push_back(f);
}

void PrettyPrinter::finishSlide(int indent) {
    const Options& o = lexer_.opts();
    // Closes what startSlide opened: the div has to come last, after the rule and the second copy
    // of the navigation, so that a click anywhere on the slide reaches its handler.
    EndLineIfPending(indent);
    // Under XML output the br is closed like every other empty element, so the slide stays well-formed.
    EmitLiteral(o.outputXml ? "<br clear=\"all\" />" : "<br clear=\"all\">");
    EndLineIfPending(indent);
    emitHr();
    if (o.indent) EndLineIfPending(indent);
    emitSlideNavigation(indent);
    EmitLiteral("</div>");
    EndLineIfPending(indent);
}

void PrettyPrinter::emitSlideNavigation(int indent) {
    const int current = slides_->current;
    EndLineIfPending(indent);
    EmitLiteral("<center><small>");
    if (current > 1) {
        appendNumber("<a href=\"slide", static_cast<std::uint32_t>(current - 1), ".html\">previous</a> | ");
        EndLineIfPending(indent);
        // The bar is written only if a next link follows. Of three slides, the first shows next
        // alone, the second previous, start and next, and the third previous and start without a
        // trailing bar.
        EmitLiteral(current < slides_->count ? "<a href=\"slide1.html\">start</a> | " : "<a href=\"slide1.html\">start</a>");
        EndLineIfPending(indent);
    }
    if (current < slides_->count)
        appendNumber("<a href=\"slide", static_cast<std::uint32_t>(current + 1), ".html\">next</a>");
    EmitLiteral("</small></center>");
    EndLineIfPending(indent);
}

}  // namespace scrivane::cleaner
