// AttributeScanner.cpp - reading the attributes of a start tag, server blocks between them
// included.
#include <optional>
#include <string>

#include "cleaner/engine/AttrDictionary.h"
#include "cleaner/engine/CharClasses.h"
#include "cleaner/engine/Lexer.h"
#include "cleaner/engine/Messages.h"

namespace scrivane::cleaner {

namespace {

// The bytes of a value that its loop must see one at a time, by its delimiter.
constexpr StopBytes kInDoubleQuotes = MakeStopBytes("\"<>&\\ ");
// The same set with the delimiter swapped, so a double quote inside a single-quoted value needs no
// separate look.
constexpr StopBytes kInSingleQuotes = MakeStopBytes("'<>&\\ ");
// An unquoted value has no delimiter of its own, so both quotes and the slash stop a run: a quote
// ends the value, and a slash may be the start of "/>".
constexpr StopBytes kUnquoted = MakeStopBytes("\"'<>/&\\ ");
// The bytes that end a name or stand for themselves in none.
constexpr StopBytes kNameEnd = MakeStopBytes("=<> ");

// An Asp (closing "%>") or Php (closing "?>") node read inside a tag; its text stays in the buffer.
DocNode* parseServerBlockInAttributes(LexerState& lexer, NodeKind kind, char closer) {
    InputStream& in = *lexer.input;
    lexer.tokenStart = lexer.textLength();
    int c;
    bool closed = false;
    while ((c = NextInputChar(in)) != EndOfInput) {
        AppendTextChar(lexer, static_cast<std::uint32_t>(c));
        std::uint32_t len = lexer.textLength();
        // The caller has already read the opening mark, so the length test keeps it from counting
        // as the closing one: in "<%>" the text holds just ">", length 1, and the block goes on.
        if (c == '>' && len - lexer.tokenStart >= 2 && lexer.text[len - 2] == closer) {
            // The closing pair was appended while it was being recognised; cutting two bytes
            // leaves just the block's content in the buffer.
            SetTextLength(lexer, len - 2);
            closed = true;
            break;
        }
    }
    (void)closed;
    lexer.tokenEnd = lexer.textLength();
    DocNode* node = nullptr;
    // A block with nothing between its marks, such as "<%%>", makes no node and the result is
    // null.
    if (lexer.tokenEnd > lexer.tokenStart) node = NodeFromToken(lexer, kind);
    // The block's text stays where the node refers to it, so the next token has to begin after it.
    lexer.tokenStart = lexer.tokenEnd;
    return node;
}

// The next attribute name, or none (with aspNode or phpNode set when a server block stood there).
std::optional<std::string> parseAttributeName(LexerState& lexer, DocNode* tag, bool& isEmpty, DocNode*& aspNode,
                                              DocNode*& phpNode) {
    InputStream& in = *lexer.input;
    int c;
    for (;;) {
        c = NextInputChar(in);
        if (c == '/') {
            c = NextInputChar(in);
            if (c == '>') {
                isEmpty = true;
                return std::nullopt;
            }
            // A slash that does not close the tag becomes the first byte of a name: "/b" is read
            // whole and later refused by IsValidAttributeName, since it does not begin with a
            // letter.
            UnreadInputChar(c, in);
            c = '/';
            break;
        }
        if (c == '>') return std::nullopt;
        if (c == '<') {
            c = NextInputChar(in);
            if (c == '%') {
                aspNode = parseServerBlockInAttributes(lexer, NodeKind::Asp, '%');
                return std::nullopt;
            }
            if (c == '?') {
                phpNode = parseServerBlockInAttributes(lexer, NodeKind::Php, '?');
                return std::nullopt;
            }
            UnreadInputChar(c, in);
            ReportAttributeMessage(lexer, tag, "", AttrMessage::TagEndMissing);
            return std::nullopt;
        }
        // A stray quote between attributes is reported and skipped, and the search for a name goes
        // on behind it.
        if (c == '"' || c == '\'') {
            ReportAttributeMessage(lexer, tag, "", AttrMessage::QuoteMarkUnexpected);
            continue;
        }
        if (c == EndOfInput) {
            ReportAttributeMessage(lexer, tag, "", AttrMessage::AttributesEndOfFile);
            UnreadInputChar(c, in);
            return std::nullopt;
        }
        if (!IsWhiteChar(c)) break;
    }
    std::string name;
    bool xml = lexer.opts().inputXml;
    for (;;) {
        // The stopping byte is pushed back because someone else needs it: parseAttributeValue
        // looks for the "=", and the next call for a name looks for the ">" that ends the tag.
        if (c == '=' || c == '>' || c == '<' || c == EndOfInput) {
            UnreadInputChar(c, in);
            break;
        }
        if (IsWhiteChar(c)) break;
        // XML names are case-sensitive and stay as written; otherwise "HREF" becomes "href", so
        // later comparisons with lower-case literals hold.
        int folded = xml ? c : ToLowerChar(c);
        // Names are kept as UTF-8 like every other text of the core.
        AppendUtf8Char(name, static_cast<std::uint32_t>(folded));
        for (char b : TakePlainRun(in, kNameEnd)) name.push_back(static_cast<char>(xml ? b : ToLowerChar(static_cast<unsigned char>(b))));
        c = NextInputChar(in);
    }
    // An "=" with no name before it comes out here: it was pushed back, nothing was gathered, and
    // ParseAttributes takes the missing name as the end of the list.
    if (name.empty()) return std::nullopt;
    return name;
}

// Reads a value that begins with "<" (already in the text); the result is the quote to use.
int parseServerScriptValue(LexerState& lexer) {
    InputStream& in = *lexer.input;
    int quote = '"';
    int c = NextInputChar(in);
    if (c == EndOfInput) {
        UnreadInputChar(c, in);
        return quote;
    }
    AppendTextChar(lexer, static_cast<std::uint32_t>(c));
    // The byte after "<" decides how the value ends. A server block runs through its ">" and may
    // hold white space, while other text stops at white space or before a ">", which is left for
    // the tag.
    bool serverBlock = c == '%' || c == '?' || c == '@';
    for (;;) {
        c = NextInputChar(in);
        if (c == EndOfInput) {
            UnreadInputChar(c, in);
            break;
        }
        if (c == '>') {
            if (serverBlock) AppendTextChar(lexer, '>');
            else UnreadInputChar(c, in);
            break;
        }
        if (!serverBlock && IsWhiteChar(c)) break;
        AppendTextChar(lexer, static_cast<std::uint32_t>(c));
        // A quoted string is copied whole, so a ">" or a blank inside it does not end the value.
        if (c == '"' || c == '\'') {
            int delim = c;
            bool ended = false;
            for (;;) {
                c = NextInputChar(in);
                if (c == EndOfInput) {
                    UnreadInputChar(c, in);
                    ended = true;
                    break;
                }
                AppendTextChar(lexer, static_cast<std::uint32_t>(c));
                if (c == delim) break;
            }
            // A value that contains double quotes has to be written between single ones: for <%=
            // "x" %> the result is the single quote.
            if (delim == '"') quote = '\'';
            if (ended) break;
        }
    }
    return quote;
}

// Reads what follows a name: no "=" means no value. The text is gathered at the end of lexer.text,
// copied out and cut off again, so the buffer is as long afterwards as before. The attribute's
// quote comes back in quote, a double quote unless the value shows otherwise; isEmpty is set when
// an unquoted value runs into "/>".
std::optional<std::string> parseAttributeValue(LexerState& lexer, DocNode* tag, const std::string& name, int& quote,
                                               bool& isEmpty) {
    InputStream& in = *lexer.input;
    quote = '"';
    int c;
    do {
        c = NextInputChar(in);
    } while (IsWhiteChar(c));
    if (c != '=') {
        // The byte belongs to the next name or to the end of the tag: in "checked name=x" the "n"
        // goes back and checked has no value.
        UnreadInputChar(c, in);
        return std::nullopt;
    }
    do {
        c = NextInputChar(in);
    } while (IsWhiteChar(c));

    int delim = 0;
    std::uint32_t start = lexer.textLength();
    if (c == '"' || c == '\'') {
        delim = c;
    } else if (c == '<') {
        AppendTextChar(lexer, '<');
        quote = parseServerScriptValue(lexer);
        std::string value = lexer.text.substr(start);
        SetTextLength(lexer, start);
        if (value.empty()) return std::nullopt;
        return value;
    } else {
        UnreadInputChar(c, in);
    }

    const bool literal = lexer.opts().literalAttributes;
    int quoteWarning = 0;
    bool sawGreater = false;
    int last = 0;
    for (;;) {
        c = NextInputChar(in);
        if (c == EndOfInput) {
            ReportAttributeMessage(lexer, tag, "", AttrMessage::AttributesEndOfFile);
            UnreadInputChar(c, in);
            break;
        }
        if (delim == 0) {
            if (c == '>') {
                UnreadInputChar(c, in);
                break;
            }
            // A quote in the middle of an unquoted value ends it and is consumed: b"c gives the
            // value b.
            if (c == '"' || c == '\'') {
                ReportAttributeMessage(lexer, tag, "", AttrMessage::QuoteMarkUnexpected);
                break;
            }
            if (c == '<') ReportAttributeMessage(lexer, tag, "", AttrMessage::TagEndMissing);
            if (c == '/') {
                int next = NextInputChar(in);
                // In "width=5/>" the slash closes the tag: the value is 5, and the ">" goes back
                // for the next search for a name. A URL may well end in a slash, so "href=a/>"
                // keeps it as part of the value.
                if (next == '>' && !IsUrlAttribute(name)) {
                    isEmpty = true;
                    UnreadInputChar(next, in);
                    break;
                }
                UnreadInputChar(next, in);
                c = '/';
            }
        } else {
            if (c == delim) break;
            // These bytes are legal in a quoted value, but many of them suggest that the closing
            // quote is missing and the value has swallowed markup; the count is judged after the
            // loop.
            if (c == '\n' || c == '<' || c == '>') {
                ++quoteWarning;
                if (c == '>') sawGreater = true;
            }
        }
        if (c == '&') {
            AppendTextChar(lexer, '&');
            ParseCharReference(lexer, ContentModeSkipSpace);
            continue;
        }
        if (c == '\\') {
            int next = NextInputChar(in);
            if (next != '\n') {
                UnreadInputChar(next, in);
            } else {
                c = '\n';  // a backslash before a line break is dropped
            }
        }
        // White space ends an unquoted value. In a quoted one each white character becomes a blank
        // and a blank after a blank is dropped, so "a", blank, line break, blank, "b" gives "a b";
        // literal attributes keep them all.
        if (IsWhiteChar(c)) {
            if (delim == 0) break;
            if (!literal) {
                c = ' ';
                if (last == ' ') continue;
            }
        }
        AppendTextChar(lexer, static_cast<std::uint32_t>(c));
        last = c;
        // The plain bytes after it would each come this way: they are kept a run at a time.
        const std::string_view run = TakePlainRun(in, delim == '"' ? kInDoubleQuotes : delim == '\'' ? kInSingleQuotes : kUnquoted);
        if (!run.empty()) {
            AppendTextString(lexer, run);
            // Without this, last would still be the blank before the run, and the blank after the
            // run would be dropped as a repeat.
            last = static_cast<unsigned char>(run.back());
        }
    }

    std::string value = lexer.text.substr(start);
    SetTextLength(lexer, start);
    // The warning needs at least eleven of the counted bytes with a ">" among them. Script in a
    // URL attribute is exempt, since line breaks and angle brackets are normal there.
    if (quoteWarning > 10 && sawGreater && !literal && !IsMarkedAttribute(name) &&
        !(IsUrlAttribute(name) && value.compare(0, 11, "javascript:") == 0))
        ReportTagError(lexer, nullptr, nullptr, TagMessage::QuoteMarkMissing);
    if (delim) quote = delim;
    // Nothing after "=" counts as no value, whereas an explicit pair of quotes gives an empty
    // value.
    if (delim == 0 && value.empty()) return std::nullopt;
    return value;
}

}  // namespace

// A letter first, then letters, digits, "-", ".", ":" or "_". Bytes of 128 and above belong to no
// character class, so a name with UTF-8 letters is refused, as is "_a".
bool IsValidAttributeName(std::string_view name) {
    if (name.empty() || !IsLetterChar(static_cast<unsigned char>(name[0]))) return false;
    for (std::size_t i = 1; i < name.size(); ++i)
        if (!IsNameChar(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// Alternates between a name and its value until neither a name nor a server block is found.
// Entries go in at the head, so the list is in reverse source order. isEmpty is only ever set
// here, so the caller must clear it first.
NodeAttribute* ParseAttributes(LexerState& lexer, DocNode* tag, bool& isEmpty) {
    NodeAttribute* list = nullptr;
    // Each entry is listed for the tag's checks as it is made (AttributeListing.h).
    AttributeListing& listing = lexer.tagAttributes;
    listing.start(tag);
    while (!lexer.input->atEnd) {
        DocNode* asp = nullptr;
        DocNode* php = nullptr;
        std::optional<std::string> name = parseAttributeName(lexer, tag, isEmpty, asp, php);
        if (name) {
            int quote = '"';
            // The value is read before the name is checked, so that a refused name takes its value
            // along and the next round starts at the next attribute.
            std::optional<std::string> value = parseAttributeValue(lexer, tag, *name, quote, isEmpty);
            if (IsValidAttributeName(*name)) {
                NodeAttribute* a = CreateAttribute(lexer.store);
                a->quote = quote;
                a->setName(std::move(*name));
                a->value = std::move(value);
                a->next = list;
                list = a;
                listing.add(a);
            } else {
                ReportAttributeMessage(lexer, tag, value ? *value : std::string(), AttrMessage::AttributeValueBad);
            }
        } else if (asp || php) {
            // A server block between attributes becomes an entry without a name, so code that
            // compares names has to pass over such entries.
            NodeAttribute* a = CreateAttribute(lexer.store);
            a->aspNode = asp;
            a->phpNode = php;
            a->next = list;
            list = a;
            listing.add(a);
        } else {
            break;
        }
    }
    listing.finish();
    return list;
}

}  // namespace scrivane::cleaner
