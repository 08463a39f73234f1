// Lexer.cpp - the scanner states of NextToken, script content and character references.
#include "cleaner/engine/Lexer.h"

#include "cleaner/engine/AttributeChecks.h"
#include "cleaner/engine/CharClasses.h"
#include "cleaner/engine/CoreText.h"
#include "cleaner/engine/Doctype.h"
#include "cleaner/engine/EndTagProbe.h"
#include "cleaner/engine/Entities.h"
#include "cleaner/engine/InlineStack.h"
#include "cleaner/engine/Messages.h"
#include "cleaner/engine/TreeOps.h"

namespace scrivane::cleaner {

namespace {

// Text that is neither markup, a reference nor white space: what the text state keeps as it reads.
constexpr StopBytes kPlainText = MakeStopBytes(" <&");
// The rest of a tag name: the bytes that are not name characters.
constexpr StopBytes kNotNameChars = [] {
    StopBytes s;
    for (int c = 0; c < 128; ++c) s.stops[c] = (detail::kCharClasses[c] & ClassNameChar) == 0;
    return s;
}();

// Looks at the token bounds and not at the text's length, so tokenEnd must be brought up to date
// before asking.
bool hasPendingText(const LexerState& lexer) { return lexer.tokenEnd > lexer.tokenStart; }

// Takes off one space at most, and only inside the current token, so the text of earlier nodes
// stays whole.
void dropTrailingSpace(LexerState& lexer) {
    if (lexer.textLength() > lexer.tokenStart && lexer.text.back() == ' ') {
        SetTextLength(lexer, lexer.textLength() - 1);
        lexer.tokenEnd = lexer.textLength();
    }
}

// Remembers the node as the one that PushBackToken gives back, and starts its count of
// redeliveries afresh at the current parse depth.
DocNode* returnToken(LexerState& lexer, DocNode* node) {
    lexer.pushedToken = node;
    lexer.redeliveryDepth = lexer.parseDepth;
    lexer.pushbackClimbs = 0;
    return node;
}

// Enters a construct whose two opening characters are in the text; true when pending text must
// be returned first.
bool enterConstruct(LexerState& lexer, ScanState state) {
    // Cuts the two opening characters, such as "<!" or "<?", so that they belong neither to the
    // text before nor to the construct.
    SetTextLength(lexer, lexer.textLength() - 2);
    lexer.tokenEnd = lexer.textLength();
    // The state changes before any pending text is returned, so the next NextToken call goes on
    // inside the construct.
    lexer.state = state;
    if (hasPendingText(lexer)) return true;
    lexer.tokenStart = lexer.textLength();
    return false;
}

// Leaves a construct whose text ends at `length` (the closing delimiter dropped), back in text.
void leaveConstruct(LexerState& lexer, std::uint32_t length) {
    // tokenStart stays where it was, so a node made right after this covers the construct's
    // content up to `length`.
    SetTextLength(lexer, length);
    lexer.tokenEnd = lexer.textLength();
    lexer.state = ScanState::Text;
    lexer.lastWasWhite = false;
}

// A token begins at the input's position, after the text that stands.
void beginToken(LexerState& lexer, const InputStream& in) {
    // The line and column kept here are where messages about the token point, unless a scanner
    // state moves them later.
    lexer.line = in.line;
    lexer.column = in.column;
    lexer.lastWasWhite = false;
    lexer.tokenStart = lexer.tokenEnd = lexer.textLength();
}

}  // namespace

LexerState::LexerState(CleanerCore& c, InputStream* in, MessageSink* sink)
    : core(c), input(in), messageOutput(sink) {
    if (input) {
        // The stream reports replaced characters through this pointer, so it must not outlive the
        // lexer; the destructor clears it.
        input->lexer = this;
        // Copies of open inline elements are bounded by the input's size.
        reopenBudget = 4096 + input->data.size() / 8;
    } else {
        reopenBudget = 4096;
    }
    text.reserve(8192);
}

// Popping the entries one by one releases the attribute copies they own.
LexerState::~LexerState() {
    while (!inlineStack.empty()) DropOpenInline(*this, nullptr);
    // Another lexer may have taken over the stream in the meantime; its pointer is left alone.
    if (input && input->lexer == this) input->lexer = nullptr;
}

void AppendTextByteInFull(LexerState& lexer, unsigned char byte) {
    // The limit is tested before the write, so the text does not grow past kMaxTextLength.
    if (lexer.text.size() >= kMaxTextLength) FailCoreRun("Out of memory!");
    lexer.text.push_back(static_cast<char>(byte));
}

// Picks the shortest form for the code. U+20AC needs three bytes: 0xE0 | 2, 0x80 | 0x02 and 0x80 |
// 0x2C, which is E2 82 AC.
void AppendUtf8Char(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code <= 0xFFFF) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code <= 0x1FFFFF) {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        // Codes above 0x1FFFFF lie outside Unicode and do not fit four bytes, so they take a
        // five-byte form.
        out.push_back(static_cast<char>(0xF8 | (code >> 24)));
        out.push_back(static_cast<char>(0x80 | ((code >> 18) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

void AppendTextCharInFull(LexerState& lexer, std::uint32_t code) {
    // The size is worked out first, with the same limits as AppendUtf8Char, so that a character at
    // the length limit is not written in part. A new form there needs a change here.
    const std::size_t bytes = code < 0x80 ? 1 : code < 0x800 ? 2 : code <= 0xFFFF ? 3 : code <= 0x1FFFFF ? 4 : 5;
    if (lexer.text.size() + bytes > kMaxTextLength) FailCoreRun("Out of memory!");
    AppendUtf8Char(lexer.text, code);
}

void AppendTextString(LexerState& lexer, std::string_view s) {
    if (lexer.text.size() + s.size() > kMaxTextLength) FailCoreRun("Out of memory!");
    lexer.text.append(s);
}

// Overwrites one byte, not one character, so it suits only a last character that takes a single
// byte.
void ReplaceLastChar(LexerState& lexer, unsigned char byte) {
    if (!lexer.text.empty()) lexer.text.back() = static_cast<char>(byte);
}

// Only shortens; a length at or past the end changes nothing. Nodes refer to this text by offsets,
// so a cut below the end of an earlier node would leave that node's range outside the text.
void SetTextLength(LexerState& lexer, std::uint32_t length) {
    if (length < lexer.text.size()) lexer.text.resize(length);
}

// atEnd is set by a read that finds no byte, so this is still false right after the last character
// was read.
bool IsInputAtEnd(const LexerState& lexer) { return !lexer.input || lexer.input->atEnd; }

// The node holds offsets into the lexer's text and no copy of it, so tokenStart and tokenEnd must
// be final before the call.
DocNode* NodeFromToken(LexerState& lexer, NodeKind kind) {
    DocNode* n = CreateNode(lexer.store);
    n->kind = kind;
    n->textStart = lexer.tokenStart;
    n->textEnd = lexer.tokenEnd;
    return n;
}

DocNode* TextNodeFromToken(LexerState& lexer) { return NodeFromToken(lexer, NodeKind::Text); }
DocNode* CommentNodeFromToken(LexerState& lexer) { return NodeFromToken(lexer, NodeKind::Comment); }

// The newline goes to the end of the shared text, and tokenStart and tokenEnd are left as they
// are.
DocNode* NewlineTextNode(LexerState& lexer) {
    DocNode* n = CreateNode(lexer.store);
    n->textStart = lexer.textLength();
    AppendTextByte(lexer, '\n');
    n->textEnd = lexer.textLength();
    return n;
}

// Takes over the parent pointer without linking the copy among that parent's children; siblings
// and content are not copied, and the text range is empty.
DocNode* CopyTagNode(LexerState& lexer, const DocNode* node) {
    DocNode* n = CreateNode(lexer.store);
    n->parent = node->parent;
    n->kind = node->kind;
    n->closed = node->closed;
    n->implicit = node->implicit;
    n->tag = node->tag;
    n->name = node->name;
    n->attributes = CopyAttributes(lexer.store, node->attributes);
    n->textStart = n->textEnd = lexer.textLength();
    return n;
}

DocNode* MakeImpliedElement(LexerState& lexer, std::string_view name) {
    DocNode* n = CreateNode(lexer.store);
    n->kind = NodeKind::StartTag;
    n->implicit = true;
    n->name = std::string(name);
    n->textStart = lexer.tokenStart;
    n->textEnd = lexer.tokenEnd;
    // A name that BindTag does not know is bound or defined with the help of a probe of the input
    // for its end tag. MakeTagNode treats scanned names the same way.
    if (!lexer.tags().BindTag(*n)) lexer.tags().BindOrDefineTag(*n, ProbeForEndTag(lexer, n->name));
    return n;
}

// Expects the name's first letter as the last byte of the text. Returns the character that ended
// the name, which is consumed but not stored, so the caller must deal with it; it may be
// EndOfInput.
int ReadTagName(LexerState& lexer) {
    const bool xml = lexer.opts().inputXml;
    // The first letter was stored before this call and has to be lowered by itself. XML names keep
    // their case.
    if (!xml) ReplaceLastChar(lexer, static_cast<unsigned char>(ToLowerChar(static_cast<unsigned char>(lexer.text.back()))));
    int c;
    for (;;) {
        // Takes the plain part of the name in one go. For "DIV>" the D is already stored, "IV"
        // comes as one run, and the ">" ends the loop below.
        if (const std::string_view run = TakePlainRun(*lexer.input, kNotNameChars); !run.empty()) {
            const std::size_t at = lexer.text.size();
            AppendTextString(lexer, run);
            if (!xml)
                for (std::size_t i = at; i < lexer.text.size(); ++i)
                    lexer.text[i] = static_cast<char>(ToLowerChar(static_cast<unsigned char>(lexer.text[i])));
        }
        // Reads what a run cannot give: a character that was given back, a non-ASCII one, or the
        // one that ends the name.
        c = NextInputChar(*lexer.input);
        if (!IsNameChar(c)) break;
        AppendTextByte(lexer, static_cast<unsigned char>(xml ? c : ToLowerChar(c)));
    }
    lexer.tokenEnd = lexer.textLength();
    return c;
}

DocNode* MakeTagNode(LexerState& lexer, NodeKind kind) {
    DocNode* n = CreateNode(lexer.store);
    n->kind = kind;
    // The name is copied into the node because both callers cut it out of the text right
    // afterwards; the node's own text range is empty for the same reason.
    n->name = lexer.text.substr(lexer.tokenStart, lexer.tokenEnd - lexer.tokenStart);
    n->textStart = n->textEnd = lexer.tokenStart;
    if (!lexer.tags().BindTag(*n)) lexer.tags().BindOrDefineTag(*n, ProbeForEndTag(lexer, n->name));
    return n;
}

// Sets a flag only: the token is the one returnToken stored last, so one token can be given back
// at a time.
void PushBackToken(LexerState& lexer) { lexer.tokenPushed = true; }

// Expects the "&" as the last byte of the text and replaces the reference there by its character.
// It leaves tokenEnd alone, so the caller has to update it.
void ParseCharReference(LexerState& lexer, int mode) {
    InputStream& in = *lexer.input;
    std::uint32_t start = lexer.textLength() - 1;  // the "&"
    // The column already counts the "&" as read, so one less is the place of the "&" itself.
    int startColumn = in.column - 1;
    bool first = true;
    bool semicolon = false;
    int c;
    for (;;) {
        c = NextInputChar(in);
        if (c == ';') {
            semicolon = true;
            break;
        }
        // A "#" is accepted here directly after the "&", as in "&#38;".
        if (first && c == '#') {
            AppendTextByte(lexer, '#');
            first = false;
            continue;
        }
        first = false;
        if (IsNameChar(c)) {
            AppendTextByte(lexer, static_cast<unsigned char>(c));
            continue;
        }
        // The character behind the reference, which may be the end of input, is left for the
        // caller's loop to read.
        UnreadInputChar(c, in);
        break;
    }
    std::string reference = lexer.text.substr(start);
    int code = EntityCodeOf(reference);
    auto atReference = [&lexer, &in, startColumn]() {
        lexer.line = in.line;
        lexer.column = startColumn;
    };
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        // A number that names no character: the reader of the page sees the replacement
        // character, as browsers show it, rather than bytes no encoding defines.
        atReference();
        ReportEntityMessage(lexer, EntityMessage::EntityUnknown, reference);
        SetTextLength(lexer, start);
        AppendTextChar(lexer, 0xFFFD);
    } else if (code > 0) {
        // "&copy 2024" is reported for its missing semicolon but still becomes the character.
        if (!semicolon) {
            atReference();
            ReportEntityMessage(lexer, EntityMessage::EntityNoSemicolon, reference);
        }
        SetTextLength(lexer, start);
        // In preformatted content a no-break space becomes an ordinary space.
        if (mode == ContentModePreformatted && code == 160) code = ' ';
        AppendTextChar(lexer, static_cast<std::uint32_t>(code));
        // With quoteAmpersand off the reference stays spelled out in the text. "&amp;lt;" is
        // therefore kept as it is and does not collapse to "&lt;", which would mean something
        // else.
        if (code == '&' && !lexer.opts().quoteAmpersand) AppendTextString(lexer, "amp;");
    } else if (reference.size() == 1) {
        atReference();
        ReportEntityMessage(lexer, EntityMessage::AmpersandUnescaped, reference);
    } else {
        // An unknown reference stays as the author wrote it. Its semicolon was consumed without
        // being stored, so it is put back: "&foo;" remains "&foo;".
        atReference();
        ReportEntityMessage(lexer, EntityMessage::EntityUnknown, reference);
        if (semicolon) AppendTextByte(lexer, ';');
    }
}

// Collects raw text up to the container's end tag, which is consumed and yields no token.
// References are not decoded and white space is not folded. Returns null when the element is
// empty.
DocNode* ReadScriptContent(LexerState& lexer, DocNode* container) {
    InputStream& in = *lexer.input;
    beginToken(lexer, in);
    int last = 0;
    bool marked = false;                    // a "</" was seen in this element
    std::size_t mark = std::string::npos;   // where the name of the possible end tag starts
    const bool javascript = HasJavaScriptType(container);
    auto reportHere = [&lexer, &in]() {
        lexer.line = in.line;
        lexer.column = in.column - 3;
        ReportTagWarning(lexer, nullptr, nullptr, TagMessage::EndTagInScript);
    };
    auto escapeSlash = [&lexer](std::size_t nameStart) {
        // "</" becomes "<\/" so that a browser does not end the script there.
        lexer.text.insert(lexer.text.begin() + static_cast<std::ptrdiff_t>(nameStart - 1), '\\');
    };
    int c;
    while ((c = NextInputChar(in)) != EndOfInput) {
        // The first "</" passes without a warning, as it may well be the real end tag; a later one
        // shows that an earlier one was not.
        if (c == '/' && last == '<') {
            if (marked) {
                reportHere();
                // A "</" still open when the next one comes was no end tag of the container.
                if (mark != std::string::npos && javascript) escapeSlash(mark);
            }
            marked = true;
            // The "/" is not stored yet, hence the + 1. This must follow escapeSlash, which may
            // have made the text one byte longer. With "x<" stored the length is 2 and the name
            // will start at 3.
            mark = lexer.textLength() + 1;
        } else if (c == '>' && mark != std::string::npos) {
            std::string_view name(lexer.text.data() + mark, lexer.textLength() - mark);
            // Everything between "</" and ">" is compared without regard to case, so "</SCRIPT>"
            // ends a script element.
            if (TextEqualsNoCase(name, container->name)) {
                // Two bytes before the name is the "<", so the content ends there: for a name at 3
                // the content is the first byte, "x".
                lexer.tokenEnd = static_cast<std::uint32_t>(mark - 2);
                SetTextLength(lexer, lexer.tokenEnd);
                break;
            }
            reportHere();
            if (javascript) escapeSlash(mark);
            // This "</" has been dealt with; a later ">" must not be matched against it again.
            mark = std::string::npos;
        }
        AppendTextChar(lexer, static_cast<std::uint32_t>(c));
        lexer.tokenEnd = lexer.textLength();
        last = c;
    }
    // The content read so far is still returned below; only the end tag is reported.
    if (c == EndOfInput) ReportTagWarning(lexer, container, nullptr, TagMessage::EndTagMissing);
    if (!hasPendingText(lexer)) return nullptr;
    return returnToken(lexer, TextNodeFromToken(lexer));
}

// Unlike script content, this text has its references decoded, and its end tag may carry white
// space or attributes. `closed` tells the caller whether the end tag was found complete.
DocNode* ReadTextAreaContent(LexerState& lexer, DocNode* container, bool& closed) {
    InputStream& in = *lexer.input;
    beginToken(lexer, in);
    closed = false;
    int last = 0;
    std::size_t mark = std::string::npos;  // where the name of a possible end tag starts
    const std::size_t nameLength = container->name.size();
    int c;
    while ((c = NextInputChar(in)) != EndOfInput) {
        // Tested before c is stored, at the moment when as many bytes follow the "</" as the name
        // has. c is then the character that must end the name.
        if (mark != std::string::npos && lexer.textLength() - mark == nameLength) {
            std::string_view name(lexer.text.data() + mark, nameLength);
            if ((IsWhiteChar(c) || c == '>' || c == '/') && TextEqualsNoCase(name, container->name)) {
                // The end tag: its attributes vanish as those of every end tag do.
                SetTextLength(lexer, static_cast<std::uint32_t>(mark - 2));
                lexer.tokenEnd = lexer.textLength();
                while (c != '>' && c != EndOfInput) c = NextInputChar(in);
                // An input that ends inside the end tag leaves this false, so the missing tag is
                // reported below.
                closed = c == '>';
                break;
            }
            // The right length but another name, or a longer one such as "</textareas", is
            // ordinary content.
            mark = std::string::npos;
        }
        AppendTextChar(lexer, static_cast<std::uint32_t>(c));
        // The "/" is already stored here, so the name starts at the present length, with no + 1 as
        // in ReadScriptContent.
        if (c == '/' && last == '<') mark = lexer.textLength();
        else if (mark != std::string::npos && !IsNameChar(c)) mark = std::string::npos;
        if (c == '&') ParseCharReference(lexer, ContentModePreformatted);
        // Set after the reference was decoded, since that may have shortened the text.
        lexer.tokenEnd = lexer.textLength();
        last = c;
    }
    if (!closed) ReportTagWarning(lexer, container, nullptr, TagMessage::EndTagMissing);
    if (!hasPendingText(lexer)) return nullptr;
    return returnToken(lexer, TextNodeFromToken(lexer));
}

// Returns the next token, or null when there is none. A token given back comes first, then
// re-opened inline copies, then the input. The scan state lives in the lexer, because text before
// a construct is returned as its own token and the following call has to go on inside the
// construct.
DocNode* NextToken(LexerState& lexer, int mode) {
    if (lexer.tokenPushed) {
        bool waiting = lexer.inlineInsertPoint != NoInlineEntry || lexer.inlineInsertNode;
        // A text token that was given back has to wait while inline copies are due, since they
        // must open before it. The flag stays set meanwhile.
        if (!lexer.pushedToken || lexer.pushedToken->kind != NodeKind::Text || !waiting) {
            lexer.tokenPushed = false;
            DocNode* token = lexer.pushedToken;
            // A token already linked into the tree is never delivered twice: that would make a cycle.
            if (token && (token->parent || token->prev || token->next)) token = nullptr;
            // A token handed outwards, to a shallower depth each time, costs nothing. After
            // delivery at depth 5, a redelivery at depth 4 is free and a second one at depth 4
            // counts, so routines that keep passing a token between them come to an end.
            if (token && lexer.parseDepth >= lexer.redeliveryDepth) ++lexer.pushbackClimbs;
            lexer.redeliveryDepth = lexer.parseDepth;
            if (token && lexer.pushbackClimbs <= kMaxPushbackClimbs) return token;
            if (!token) goto read;
            // No routine can place this token: it goes, and reading goes on behind it.
            ReportTagWarning(lexer, nullptr, token, TagMessage::UnexpectedDiscarded);
            if (!token->parent && !token->prev && !token->next) DeleteTree(token);
            // The tree is deleted, so the pointer must go too; otherwise a later PushBackToken
            // could bring back a dead node.
            lexer.pushedToken = nullptr;
            lexer.pushbackClimbs = 0;
        }
    }
read:
    if (lexer.inlineInsertPoint != NoInlineEntry || lexer.inlineInsertNode) {
        // A copy (or the token held behind the copies) is the last token returned as well, so
        // that giving it back gives back this one.
        if (DocNode* n = NextReopenedInline(lexer)) return returnToken(lexer, n);
    }
    if (!lexer.input) return nullptr;

    InputStream& in = *lexer.input;
    const Options& opt = lexer.opts();
    const int callerMode = mode;  // `mode` turns mixed after the first character; trimming asks the caller's
    beginToken(lexer, in);

    int c;
    while ((c = NextInputChar(in)) != EndOfInput) {
        // The owed space is written before the character. In skip-space mode it stays owed until
        // the mode changes.
        if (lexer.insertSpace && mode != ContentModeSkipSpace) {
            AppendTextByte(lexer, ' ');
            lexer.lastWasWhite = true;
            lexer.insertSpace = false;
        }
        // The character is stored before the state looks at it. That is why the cases below cut
        // the text back by what they do not want to keep.
        AppendTextChar(lexer, static_cast<std::uint32_t>(c));

        switch (lexer.state) {
        case ScanState::Text: {
            bool white = IsWhiteChar(c);
            // Leading white space goes entirely, and the token's position moves along, so that
            // messages point to the first character kept.
            if (white && mode == ContentModeSkipSpace && lexer.textLength() == lexer.tokenStart + 1) {
                SetTextLength(lexer, lexer.tokenStart);
                lexer.lastWasWhite = false;
                lexer.line = in.line;
                lexer.column = in.column;
                continue;
            }
            // The "<" stays in the text until the next character shows whether markup begins.
            if (c == '<') {
                lexer.state = ScanState::MarkupOpen;
                continue;
            }
            // Folds a run of white space into one space: of "a \n b" the first space stays and the
            // two characters after it are cut again, giving "a b". Preformatted and no-markup
            // content keep every one.
            if (white) {
                bool keep = mode == ContentModePreformatted || mode == ContentModeNoMarkup;
                if (lexer.lastWasWhite) {
                    if (!keep) {
                        SetTextLength(lexer, lexer.textLength() - 1);
                        lexer.line = in.line;
                        lexer.column = in.column;
                    }
                } else {
                    lexer.lastWasWhite = true;
                    if (!keep && c != ' ') ReplaceLastChar(lexer, ' ');
                }
                continue;
            }
            if (c == '&' && mode != ContentModeNoMarkup) ParseCharReference(lexer, mode);
            // Only white space before the first character is dropped; from here on it is folded.
            if (mode == ContentModeSkipSpace) mode = ContentModeMixed;
            lexer.lastWasWhite = false;
            // The plain text after it would each come this way: it is kept a run at a time.
            if (!lexer.insertSpace) AppendTextString(lexer, TakePlainRun(in, kPlainText));
            continue;
        }

        case ScanState::MarkupOpen: {
            if (c == '/') {
                c = NextInputChar(in);
                // The end is given back so that the loop reads it again and stops; the "</" then
                // ends up as text.
                if (c == EndOfInput) {
                    UnreadInputChar(c, in);
                    continue;
                }
                AppendTextChar(lexer, static_cast<std::uint32_t>(c));
                if (IsLetterChar(c)) {
                    // Cuts "</" and the letter. The letter is given back and will be stored again
                    // by the EndTag state.
                    SetTextLength(lexer, lexer.textLength() - 3);
                    lexer.tokenEnd = lexer.textLength();
                    UnreadInputChar(c, in);
                    // Moves the column back to the "<", so that a token begun by the next call
                    // reports the tag's start. The EndTag state adds the 2 again.
                    in.column -= 2;
                    lexer.state = ScanState::EndTag;
                    if (hasPendingText(lexer)) {
                        // Space before an end tag goes only when the caller asked for skipping;
                        // `mode` itself has usually turned to mixed by now.
                        if (callerMode == ContentModeSkipSpace) dropTrailingSpace(lexer);
                        return returnToken(lexer, TextNodeFromToken(lexer));
                    }
                    continue;
                }
                // "</" without a letter behind it, as in "</3", is plain text.
                lexer.state = ScanState::Text;
                lexer.lastWasWhite = false;
                continue;
            }
            if (c == '<') {
                // "<<": the first stays text, the second may still open markup.
                lexer.lastWasWhite = false;
                continue;
            }
            // This comes after the test for "</", so end tags are still recognised in no-markup
            // content while other markup stays text.
            if (mode == ContentModeNoMarkup) {
                lexer.state = ScanState::Text;
                lexer.lastWasWhite = false;
                continue;
            }
            if (c == '!') {
                // Characters read from here on are not stored, so the text ends in "<!" whichever
                // way the declaration goes, and a cut of 2 is right in each case.
                c = NextInputChar(in);
                if (c == '-') {
                    c = NextInputChar(in);
                    if (c == '-') {
                        lexer.badComment = 0;
                        if (enterConstruct(lexer, ScanState::Comment)) return returnToken(lexer, TextNodeFromToken(lexer));
                        continue;
                    }
                    ReportTagWarning(lexer, nullptr, nullptr, TagMessage::CommentHyphens);
                } else if (c == 'd' || c == 'D') {
                    SetTextLength(lexer, lexer.textLength() - 2);
                    lexer.tokenEnd = lexer.textLength();
                    lexer.state = ScanState::Doctype;
                    // Skip the rest of the word and the white space after it.
                    for (;;) {
                        c = NextInputChar(in);
                        // The ">" or the end is given back, because the Doctype state has to see
                        // it to finish.
                        if (c == EndOfInput || c == '>') {
                            UnreadInputChar(c, in);
                            break;
                        }
                        // For "<!DOCTYPE html>" this passes over "OCTYPE"; the loop below then
                        // skips the white space and gives the "h" back.
                        if (!IsWhiteChar(c)) continue;
                        for (;;) {
                            c = NextInputChar(in);
                            if (c == EndOfInput || c == '>') {
                                UnreadInputChar(c, in);
                                break;
                            }
                            if (IsWhiteChar(c)) continue;
                            UnreadInputChar(c, in);
                            break;
                        }
                        break;
                    }
                    if (hasPendingText(lexer)) return returnToken(lexer, TextNodeFromToken(lexer));
                    lexer.tokenStart = lexer.textLength();
                    mode = ContentModeSkipSpace;
                    continue;
                } else if (c == '[') {
                    if (enterConstruct(lexer, ScanState::Section)) return returnToken(lexer, TextNodeFromToken(lexer));
                    continue;
                }
                // Any other declaration vanishes up to and including its ">".
                while (c != '>') {
                    if (c == EndOfInput) {
                        UnreadInputChar(c, in);
                        break;
                    }
                    c = NextInputChar(in);
                }
                // The token goes on as if nothing had stood there: "a<!x>b" becomes the single
                // text "ab".
                SetTextLength(lexer, lexer.textLength() - 2);
                lexer.state = ScanState::Text;
                continue;
            }
            if (c == '?' || c == '%' || c == '#') {
                ScanState s = c == '?' ? ScanState::Processing : c == '%' ? ScanState::Asp : ScanState::Jste;
                if (enterConstruct(lexer, s)) return returnToken(lexer, TextNodeFromToken(lexer));
                continue;
            }
            if (IsLetterChar(c)) {
                UnreadInputChar(c, in);
                // Cuts "<" and the letter; the letter was given back and is read and stored afresh
                // in the StartTag state.
                SetTextLength(lexer, lexer.textLength() - 2);
                lexer.tokenEnd = lexer.textLength();
                lexer.state = ScanState::StartTag;
                if (hasPendingText(lexer)) return returnToken(lexer, TextNodeFromToken(lexer));
                continue;
            }
            // A "<" before anything else, as in "a < b", is plain text.
            lexer.state = ScanState::Text;
            lexer.lastWasWhite = false;
            continue;
        }

        case ScanState::EndTag: {
            // The name's first letter has just been stored, so the token starts at it, as
            // MakeTagNode expects.
            lexer.tokenStart = lexer.textLength() - 1;
            in.column += 2;
            c = ReadTagName(lexer);
            DocNode* node = MakeTagNode(lexer, NodeKind::EndTag);
            // The name now lives in the node. Taking it out of the text keeps tag names from
            // showing up in the next text token.
            SetTextLength(lexer, lexer.tokenStart);
            lexer.tokenEnd = lexer.tokenStart;
            while (c != '>' && c != EndOfInput) c = NextInputChar(in);
            if (c == EndOfInput) {
                // The end tag is lost with the input.
                lexer.store.release(node);
                // The state stays EndTag, so after the loop no branch makes a token and the call
                // returns null.
                UnreadInputChar(c, in);
                continue;
            }
            lexer.state = ScanState::Text;
            lexer.lastWasWhite = false;
            return returnToken(lexer, node);
        }

        case ScanState::StartTag: {
            lexer.tokenStart = lexer.textLength() - 1;
            c = ReadTagName(lexer);
            DocNode* node = MakeTagNode(lexer, NodeKind::StartTag);
            lexer.tagAttributes.clear();
            if (c != '>') {
                // The slash is given back so that ParseAttributes can see a "/>" and set isEmpty.
                if (c == '/') UnreadInputChar(c, in);
                bool isEmpty = false;
                node->attributes = ParseAttributes(lexer, node, isEmpty);
                if (isEmpty) node->kind = NodeKind::EmptyTag;
            }
            SetTextLength(lexer, lexer.tokenStart);
            lexer.tokenEnd = lexer.tokenStart;
            const WellKnownTags& t = lexer.T();
            if (TakesContent(node) || (node->tag && node->tag == t.br)) {
                // One line break directly after the start tag of an element with content, or after
                // br, is dropped; a second one is kept for the next token.
                c = NextInputChar(in);
                if (c != '\n' && c != '\f') UnreadInputChar(c, in);
                lexer.lastWasWhite = true;
            } else {
                lexer.lastWasWhite = false;
            }
            lexer.state = ScanState::Text;
            if (!opt.inputXml && node->tag) {
                // Narrows the versions the document can still belong to: those that lack this tag
                // drop out. XML input and unknown tags have no say.
                lexer.versions &= node->tag->versions;
                if ((node->tag->versions & VersionProprietary) && !opt.clean && (node->tag == t.nobr || node->tag == t.wbr))
                    ReportTagWarning(lexer, nullptr, node, TagMessage::NotApproved);
                CheckTagAttributes(lexer, node);
            }
            lexer.tagAttributes.clear();
            return returnToken(lexer, node);
        }

        case ScanState::Comment: {
            // Both hyphens of a "--" are stored, so the text of a finished comment still ends in
            // "--"; only the ">" is left out.
            if (c != '-') continue;
            c = NextInputChar(in);
            if (c == EndOfInput) {
                UnreadInputChar(c, in);
                continue;
            }
            AppendTextChar(lexer, static_cast<std::uint32_t>(c));
            if (c != '-') continue;
            for (;;) {  // "--" closes the text part; a ">" must follow
                c = NextInputChar(in);
                if (c == '>') {
                    if (lexer.badComment) ReportTagWarning(lexer, nullptr, nullptr, TagMessage::CommentHyphens);
                    lexer.tokenEnd = lexer.textLength();
                    lexer.state = ScanState::Text;
                    lexer.lastWasWhite = false;
                    DocNode* node = CommentNodeFromToken(lexer);
                    c = NextInputChar(in);
                    // A line break right behind the comment is taken out of the following text and
                    // remembered on the node.
                    if (c == '\n') node->newlineAfter = true;
                    else UnreadInputChar(c, in);
                    return returnToken(lexer, node);
                }
                if (c == EndOfInput) {
                    UnreadInputChar(c, in);
                    break;
                }
                // Keeps the place of the first stray "--", since the single warning is given when
                // the comment ends.
                if (lexer.badComment == 0) {
                    lexer.line = in.line;
                    lexer.column = in.column - 3;
                }
                ++lexer.badComment;
                // Breaks up a "--" inside the comment: "a--b" is stored as "a=-b". The last hyphen
                // stays, so that a run such as "--->" can still close the comment.
                if (opt.fixBadComments) lexer.text[lexer.textLength() - 2] = '=';
                AppendTextChar(lexer, static_cast<std::uint32_t>(c));
                if (c != '-') break;
            }
            continue;
        }

        case ScanState::Doctype: {
            if (IsWhiteChar(c)) {
                // Of several white characters in a row the first stays; the one just stored is
                // cut.
                if (lexer.lastWasWhite) SetTextLength(lexer, lexer.textLength() - 1);
                lexer.lastWasWhite = true;
            } else {
                lexer.lastWasWhite = false;
            }
            if (c != '>') continue;
            leaveConstruct(lexer, lexer.textLength() - 1);
            DocNode* node = NodeFromToken(lexer, NodeKind::DocType);
            // The version is looked up from the node's text, so this must follow leaveConstruct,
            // which fixes where that text ends.
            lexer.declaredVersion = FindGivenVersion(lexer, node);
            return returnToken(lexer, node);
        }

        case ScanState::Processing: {
            // Tested after each character, so it applies as soon as the content reads "php". These
            // three bytes stay at the start of the node's text.
            if (lexer.textLength() - lexer.tokenStart == 3 && lexer.text.compare(lexer.tokenStart, 3, "php") == 0) {
                lexer.state = ScanState::Php;
                continue;
            }
            if (opt.assumeXmlProcins) {
                // With this option a "?" must come before the closing ">", and it stays in the
                // node's text; without it the first ">" ends the instruction.
                if (c != '?') continue;
                c = NextInputChar(in);
                if (c == EndOfInput) {
                    ReportTagWarning(lexer, nullptr, nullptr, TagMessage::EndOfFileUnexpected);
                    UnreadInputChar(c, in);
                    continue;
                }
                AppendTextChar(lexer, static_cast<std::uint32_t>(c));
            }
            if (c != '>') continue;
            leaveConstruct(lexer, lexer.textLength() - 1);
            return returnToken(lexer, NodeFromToken(lexer, NodeKind::ProcessingInstruction));
        }

        case ScanState::Section: {
            if (c == '[' && lexer.textLength() - lexer.tokenStart == 6 &&
                lexer.text.compare(lexer.tokenStart, 6, "CDATA[") == 0) {
                // Drops "CDATA[", so that the node holds the content alone.
                SetTextLength(lexer, lexer.tokenStart);
                lexer.state = ScanState::CData;
                continue;
            }
            if (c != ']') continue;
            c = NextInputChar(in);
            // The ">" was not stored, so only the "]" has to be cut: "<![if IE]>" leaves "if IE".
            if (c != '>') {
                UnreadInputChar(c, in);
                continue;
            }
            leaveConstruct(lexer, lexer.textLength() - 1);
            return returnToken(lexer, NodeFromToken(lexer, NodeKind::Section));
        }

        case ScanState::CData: {
            std::uint32_t len = lexer.textLength();
            // The length test keeps the comparison inside this token. With "a]]>" stored, the
            // three last bytes match and "a" remains.
            if (c == '>' && len - lexer.tokenStart >= 3 && lexer.text.compare(len - 3, 3, "]]>") == 0) {
                leaveConstruct(lexer, len - 3);
                return returnToken(lexer, NodeFromToken(lexer, NodeKind::CData));
            }
            continue;
        }

        case ScanState::Asp:
        case ScanState::Jste:
        case ScanState::Php: {
            int closer = lexer.state == ScanState::Asp ? '%' : lexer.state == ScanState::Jste ? '#' : '?';
            if (c != closer) continue;
            c = NextInputChar(in);
            if (c != '>') {
                // Giving the character back lets it be the closer itself, so "%%>" ends an Asp
                // section and one "%" stays in its text.
                UnreadInputChar(c, in);
                continue;
            }
            SetTextLength(lexer, lexer.textLength() - 1);
            lexer.tokenEnd = lexer.textLength();
            // The kind depends on the state and must be read before the state returns to Text.
            NodeKind kind = lexer.state == ScanState::Asp ? NodeKind::Asp
                            : lexer.state == ScanState::Jste ? NodeKind::Jste : NodeKind::Php;
            lexer.state = ScanState::Text;
            lexer.lastWasWhite = false;
            return returnToken(lexer, NodeFromToken(lexer, kind));
        }
        }
    }

    // End of input. A "<" or "</" that nothing followed stays text with what came before it.
    if (lexer.state == ScanState::MarkupOpen) lexer.state = ScanState::Text;
    if (lexer.state == ScanState::Text) {
        lexer.tokenEnd = lexer.textLength();
        if (!hasPendingText(lexer)) return nullptr;
        // The end is given back, so the next call meets it again, finds no pending text and
        // returns null.
        UnreadInputChar(EndOfInput, in);
        dropTrailingSpace(lexer);
        // Asked again, because the token may have been a single space.
        if (!hasPendingText(lexer)) return nullptr;
        return returnToken(lexer, TextNodeFromToken(lexer));
    }
    if (lexer.state == ScanState::Comment) {
        ReportTagWarning(lexer, nullptr, nullptr, TagMessage::CommentHyphens);
        // Close the text part, so that the comment prints closed and cannot swallow what follows.
        std::uint32_t len = lexer.textLength();
        // Text that already ends in "--" lacked just the ">", so nothing is added: "<!-- a" gives
        // " a--", and so does "<!-- a--".
        if (len - lexer.tokenStart < 2 || lexer.text.compare(len - 2, 2, "--") != 0) AppendTextString(lexer, "--");
        lexer.tokenEnd = lexer.textLength();
        lexer.state = ScanState::Text;
        return returnToken(lexer, CommentNodeFromToken(lexer));
    }
    // Other constructs cut off by the end of input, such as an end tag, a doctype or a section,
    // give no token.
    return nullptr;
}

}  // namespace scrivane::cleaner
