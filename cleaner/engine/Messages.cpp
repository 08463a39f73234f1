// Messages.cpp - formatting, gating and counting the core's messages.
#include "cleaner/engine/Messages.h"

#include <cstdio>
#include <ostream>

#include "cleaner/engine/Lexer.h"
#include "cleaner/engine/MessageSink.h"

namespace scrivane::cleaner {

namespace {

// Addresses of the accessibility advice.
constexpr const char* kAccessibilityGuidelines = "https://www.w3.org/WAI/";
constexpr const char* kAccessibilityChecker = "https://wave.webaim.org/";

// Passes fixed or ready-made text to the sink without formatting, so a percent sign in it comes
// through unchanged. The cut at 1023 characters matches the longest fragment EmitMessage can
// produce from its 1024-byte buffer, so a sink gets the same upper limit by either route. A null
// sink drops the text, which lets the callers in this file write without checking for one.
void emitText(MessageSink* sink, std::string_view text) {
    if (sink) sink->Fragment(text.substr(0, 1023));
}

// Turns a null node into an empty string, because the result goes straight into a %s conversion
// and a null pointer there is undefined behaviour. The pointer is borrowed from the node's own
// name, so it must be used before that name changes or the node goes away.
const char* nameOf(const DocNode* n) { return n ? n->name.c_str() : ""; }

// True means the warning stays unwritten. The error limit silences warnings too: once errorCount
// reaches 7, tag warnings, tag errors and attribute messages all stop, while entity and encoding
// messages look at showWarnings alone.
bool writingGated(LexerState& lexer) { return lexer.errorCount > 6 || !lexer.opts().showWarnings; }

// Moves the lexer's reported position to where the input stands now, for the end-of-file messages,
// which concern the place where reading stopped. Without an input the earlier line and column stay
// in force.
void positionAtInput(LexerState& lexer) {
    if (lexer.input) {
        lexer.line = lexer.input->line;
        lexer.column = lexer.input->column;
    }
}

// Writes only the body of a message; the caller must already have written the position and must
// add the closing line feed. Which of the two nodes is named depends on the code, so a caller has
// to pass them in the roles its case reads. A code without a case adds no text at all.
void writeTagText(LexerState& lexer, const DocNode* element, const DocNode* node, TagMessage code) {
    MessageSink* s = lexer.messageOutput;
    switch (code) {
    case TagMessage::EndTagMissing: EmitMessage(s, "Warning: missing </%s>", nameOf(element)); break;
    // The sentence is built from fragments in reading order, giving for example "Warning: missing
    // </b> before " followed by "<p>". DescribeNode writes nothing for a null node, so the line
    // then simply ends after "before ".
    case TagMessage::EndTagMissingBefore:
        EmitMessage(s, "Warning: missing </%s> before ", nameOf(element));
        DescribeNode(lexer, node);
        break;
    case TagMessage::UnexpectedDiscarded:
        emitText(s, "Warning: discarding unexpected ");
        DescribeNode(lexer, node);
        break;
    case TagMessage::EmphasisNested:
        emitText(s, "Warning: nested emphasis ");
        DescribeNode(lexer, node);
        break;
    // The node is described by its own kind, while the element is always shown as an end tag: a
    // stray </b> inside i reads "replacing unexpected </b> by </i>".
    case TagMessage::UnexpectedReplacedByEnd:
        emitText(s, "Warning: replacing unexpected ");
        DescribeNode(lexer, node);
        EmitMessage(s, " by </%s>", nameOf(element));
        break;
    case TagMessage::NotAllowedInside:
        emitText(s, "Warning: ");
        DescribeNode(lexer, node);
        EmitMessage(s, " isn't allowed in <%s> elements", nameOf(element));
        break;
    // Here the missing tag is the node, not the element as in EndTagMissing above, so the
    // arguments are not interchangeable between the two codes.
    case TagMessage::StartTagMissing: EmitMessage(s, "Warning: missing <%s>", nameOf(node)); break;
    case TagMessage::EndTagUnexpected:
        EmitMessage(s, "Warning: unexpected </%s>", nameOf(node));
        // The container is optional: with a null element the message ends after the tag name, as
        // "unexpected </b>" rather than "unexpected </b> in <p>".
        if (element) EmitMessage(s, " in <%s>", element->name.c_str());
        break;
    case TagMessage::BrUsedInstead:
        emitText(s, "Warning: using <br> in place of ");
        DescribeNode(lexer, node);
        break;
    case TagMessage::ImplicitInserted: EmitMessage(s, "Warning: inserting implicit <%s>", nameOf(node)); break;
    case TagMessage::QuoteMarkMissing: emitText(s, "Error: missing quotemark for attribute value"); break;
    case TagMessage::TitleInserted: emitText(s, "Warning: inserting missing 'title' element"); break;
    case TagMessage::FramesetRepeated: emitText(s, "Error: repeated FRAMESET element"); break;
    case TagMessage::NestingForbidden:
        emitText(s, "Warning: ");
        DescribeNode(lexer, node);
        emitText(s, " can't be nested");
        break;
    case TagMessage::ElementReplaced:
        // The element is what gets replaced and the node is its replacement. Testing the pointer
        // first lets a null element fall through to the general wording instead of being
        // dereferenced.
        emitText(s, element && element->has(ContentObsolete) ? "Warning: replacing obsolete element "
                                                              : "Warning: replacing element ");
        DescribeNode(lexer, element);
        emitText(s, " by ");
        DescribeNode(lexer, node);
        break;
    case TagMessage::NotApproved:
        emitText(s, "Warning: ");
        DescribeNode(lexer, node);
        emitText(s, " is not approved by W3C");
        break;
    // This case describes the element and ignores the node, as NestingDiscouraged below also does;
    // the neighbouring cases describe the node.
    case TagMessage::EmptyTrimmed:
        emitText(s, "Warning: trimming empty ");
        DescribeNode(lexer, element);
        break;
    // The node's name fills both places, so a start tag b gives "<b> is probably intended as
    // </b>".
    case TagMessage::StartMeantAsEnd:
        EmitMessage(s, "Warning: <%s> is probably intended as </%s>", nameOf(node), nameOf(node));
        break;
    case TagMessage::NestingDiscouraged:
        emitText(s, "Warning: ");
        DescribeNode(lexer, element);
        emitText(s, " shouldn't be nested");
        break;
    case TagMessage::OutsideNoframes:
        emitText(s, "Warning: ");
        DescribeNode(lexer, node);
        emitText(s, " not inside 'noframes' element");
        break;
    case TagMessage::AfterBodyContent: emitText(s, "Warning: content occurs after end of body"); break;
    case TagMessage::DoctypeMismatch: emitText(s, "Warning: html doctype doesn't match content"); break;
    case TagMessage::CommentHyphens: emitText(s, "Warning: adjacent hyphens within comment"); break;
    case TagMessage::EndTagInScript: emitText(s, "Warning: '<' + '/' + letter not allowed here"); break;
    case TagMessage::NamespaceMismatch: emitText(s, "Warning: html namespace doesn't match content"); break;
    case TagMessage::DoctypeAfterElements: emitText(s, "Warning: <!DOCTYPE> isn't allowed after elements"); break;
    case TagMessage::DoctypeExpectedPublic:
        emitText(s, "Warning: expected \"html PUBLIC\" or \"html SYSTEM\"");
        break;
    case TagMessage::EndOfFileUnexpected:
        emitText(s, "Warning: unexpected end of file");
        DescribeNode(lexer, element);
        break;
    case TagMessage::DoctypeWordsCase:
        emitText(s, "Warning: SYSTEM, PUBLIC, W3C, DTD, EN must be upper case");
        break;
    case TagMessage::TooMany:
        EmitMessage(s, "Warning: too many %s elements", nameOf(node));
        if (element) EmitMessage(s, " in <%s>", element->name.c_str());
        break;
    case TagMessage::SecondRootElement:
        EmitMessage(s, "Error: <%s> follows the document element; XML allows one", nameOf(node));
        break;
    }
}

}  // namespace

// Formats one fragment and hands it over. The format must be a literal with matching argument
// types, since the variable arguments are not converted: a std::string has to be passed as
// c_str(), and document text belongs in a %s argument, never in the format itself. With a null
// sink nothing is formatted.
void EmitMessage(MessageSink* sink, const char* format, ...) {
    if (!sink) return;
    char buffer[1024];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return;
    // vsnprintf returns the length the full text would have had, not what it stored. A result of
    // 1500 therefore becomes 1023, the characters that fit before the terminator, while a result
    // of 40 is used as it is. Using the raw value would make the view run past the buffer.
    std::size_t len = static_cast<std::size_t>(n) < sizeof buffer ? static_cast<std::size_t>(n) : sizeof buffer - 1;
    // The view points into the local buffer, which ends with this call, so a sink that keeps the
    // text must copy it before Fragment returns.
    sink->Fragment(std::string_view(buffer, len));
}

void WritePosition(LexerState& lexer) {
    if (lexer.opts().gnuEmacs) {
        EmitMessage(lexer.messageOutput, "%s", lexer.input ? lexer.input->fileName.c_str() : "");
        EmitMessage(lexer.messageOutput, ":%d:", lexer.line);
        EmitMessage(lexer.messageOutput, "%d: ", lexer.column);
    } else {
        EmitMessage(lexer.messageOutput, "line %d", lexer.line);
        EmitMessage(lexer.messageOutput, " column %d - ", lexer.column);
    }
}

// Adds a node's description in the middle of a message, so it writes neither position nor line
// feed. Doctype and text nodes get fixed wording because their content isn't quoted. Other kinds
// fall to the default, which gives the bare name without brackets, or nothing if there is none.
void DescribeNode(LexerState& lexer, const DocNode* node) {
    if (!node) return;
    MessageSink* s = lexer.messageOutput;
    switch (node->kind) {
    case NodeKind::DocType: emitText(s, "<!DOCTYPE>"); break;
    case NodeKind::Text: emitText(s, "plain text"); break;
    case NodeKind::StartTag: EmitMessage(s, "<%s>", node->name.c_str()); break;
    case NodeKind::EndTag: EmitMessage(s, "</%s>", node->name.c_str()); break;
    default:
        if (node->hasName()) EmitMessage(s, "%s", node->name.c_str());
        break;
    }
}

// Counts first and gates second, so warningCount also includes warnings that were never written.
// The end-of-file position is likewise moved before the gate and changes the lexer even when the
// message is suppressed.
void ReportTagWarning(LexerState& lexer, const DocNode* element, const DocNode* node, TagMessage code) {
    if (code == TagMessage::EndOfFileUnexpected) positionAtInput(lexer);
    ++lexer.warningCount;
    if (writingGated(lexer)) return;
    WritePosition(lexer);
    writeTagText(lexer, element, node, code);
    emitText(lexer.messageOutput, "\n");
    // Remembers which unapproved element was met, so that WriteAdvice can add the matching style
    // sheet paragraph at the end. This is reached only after the gate, so a suppressed warning
    // leaves no flag. Checking node->tag keeps a node without a tag entry out of the comparisons.
    if (code == TagMessage::NotApproved && node && node->tag) {
        const WellKnownTags& t = lexer.T();
        if (node->tag == t.layer) lexer.layoutFlags |= UsesLayer;
        else if (node->tag == t.spacer) lexer.layoutFlags |= UsesSpacer;
        else if (node->tag == t.nobr) lexer.layoutFlags |= UsesNobr;
    }
}

// Errors ignore showWarnings but stop at a limit: errorCount values 0 to 6 pass and raise it, so
// seven errors are written and the eighth is only counted in warningCount. The limit is shared
// with the TagEndMissing attribute message, which raises the same counter.
void ReportTagError(LexerState& lexer, const DocNode* element, const DocNode* node, TagMessage code) {
    ++lexer.warningCount;
    if (lexer.errorCount > 6) return;
    ++lexer.errorCount;
    WritePosition(lexer);
    writeTagText(lexer, element, node, code);
    emitText(lexer.messageOutput, "\n");
}

void ReportAttributeMessage(LexerState& lexer, const DocNode* node, std::string_view text, AttrMessage code) {
    if (code == AttrMessage::AttributesEndOfFile) positionAtInput(lexer);
    ++lexer.warningCount;
    if (lexer.errorCount > 6) return;
    // TagEndMissing is the one attribute code treated as an error: it uses up part of the error
    // limit and is written even with showWarnings off. Other codes are warnings and leave here
    // when warnings are off.
    if (code == AttrMessage::TagEndMissing) {
        ++lexer.errorCount;
    } else if (!lexer.opts().showWarnings) {
        return;
    }
    MessageSink* s = lexer.messageOutput;
    // A string_view need not end in a zero byte, which %s relies on, so the text is copied into a
    // string that does.
    std::string value(text);
    WritePosition(lexer);
    switch (code) {
    case AttrMessage::AttributeUnknown: EmitMessage(s, "Warning: unknown attribute \"%s\"", value.c_str()); break;
    case AttrMessage::AttributeMissing:
        emitText(s, "Warning: ");
        DescribeNode(lexer, node);
        EmitMessage(s, " lacks \"%s\" attribute", value.c_str());
        break;
    case AttrMessage::AttributeValueMissing:
        emitText(s, "Warning: ");
        DescribeNode(lexer, node);
        EmitMessage(s, " attribute \"%s\" lacks value", value.c_str());
        break;
    case AttrMessage::AttributeValueBad:
        emitText(s, "Warning: ");
        DescribeNode(lexer, node);
        EmitMessage(s, " unknown attribute value \"%s\"", value.c_str());
        break;
    case AttrMessage::TagEndMissing:
        emitText(s, "Error: ");
        DescribeNode(lexer, node);
        emitText(s, " missing '>' for end of tag");
        break;
    case AttrMessage::AttributeValueProprietary:
        emitText(s, "Warning: ");
        DescribeNode(lexer, node);
        EmitMessage(s, " proprietary attribute value \"%s\"", value.c_str());
        break;
    case AttrMessage::AttributeRepeated:
        emitText(s, "Warning: ");
        DescribeNode(lexer, node);
        EmitMessage(s, " repeated attribute \"%s\"", value.c_str());
        break;
    case AttrMessage::ClientSideMapAdvised:
        emitText(s, "Warning: ");
        DescribeNode(lexer, node);
        emitText(s, " should use client-side image map");
        // Makes WriteAdvice add its paragraph on image maps. The flag is set while writing, so it
        // stays clear when the message was held back by one of the gates above.
        lexer.accessFlags |= UsesServerSideMap;
        break;
    case AttrMessage::AttributeXmlOnly:
        emitText(s, "Warning: ");
        DescribeNode(lexer, node);
        EmitMessage(s, " has XML attribute \"%s\"", value.c_str());
        break;
    case AttrMessage::QuoteMarkUnexpected:
        emitText(s, "Warning: ");
        DescribeNode(lexer, node);
        emitText(s, " unexpected or duplicate quote mark");
        break;
    case AttrMessage::IdNameMismatch:
        emitText(s, "Warning: ");
        DescribeNode(lexer, node);
        emitText(s, " id and name attribute value mismatch");
        break;
    case AttrMessage::AttributesEndOfFile: emitText(s, "Warning: end of file while parsing attributes"); break;
    }
    emitText(s, "\n");
}

// showWarnings is the sole gate here; errorCount is neither read nor raised, so these messages
// continue after the error limit has silenced the tag messages. The text is copied for %s, as in
// ReportAttributeMessage.
void ReportEntityMessage(LexerState& lexer, EntityMessage code, std::string_view text) {
    ++lexer.warningCount;
    if (!lexer.opts().showWarnings) return;
    MessageSink* s = lexer.messageOutput;
    std::string ref(text);
    WritePosition(lexer);
    switch (code) {
    case EntityMessage::EntityNoSemicolon: EmitMessage(s, "Warning: entity \"%s\" doesn't end in ';'", ref.c_str()); break;
    case EntityMessage::EntityUnknown: EmitMessage(s, "Warning: unescaped & or unknown entity \"%s\"", ref.c_str()); break;
    case EntityMessage::AmpersandUnescaped: emitText(s, "Warning: unescaped & which should be written as &amp;"); break;
    }
    emitText(s, "\n");
}

// The encoding code is unnamed because the wording doesn't depend on it; only the character code
// appears in the message.
void ReportEncodingMessage(LexerState& lexer, EncodingCode, int charCode) {
    ++lexer.warningCount;
    if (!lexer.opts().showWarnings) return;
    WritePosition(lexer);
    EmitMessage(lexer.messageOutput, "Warning: replacing illegal character code %d", charCode);
    emitText(lexer.messageOutput, "\n");
    // Calls up the character code paragraph of WriteAdvice, once for the document however many
    // characters were replaced.
    lexer.charFlags |= ReplacedWindowsChars;
}

void WriteParsingBanner(MessageSink* sink, const std::string& fileName) {
    EmitMessage(sink, "\nNvClean (vers %s) Parsing \"%s\"\n", kReleaseDate, fileName.c_str());
}

// A null given skips the doctype line, and a null versionName means the content matched no named
// version and is reported as "HTML proprietary".
void WriteDoctypeReport(MessageSink* sink, const std::string& fileName, const std::string* given,
                        const char* versionName) {
    if (given) {
        EmitMessage(sink, "\n%s: Doctype given is \"", fileName.c_str());
        // Only the text between the first pair of quotes is shown. For html PUBLIC "abc" the
        // quotes are at 12 and 16, so substr(13, 3) yields abc; a second quoted part is ignored.
        // With no closing quote the rest of the string is taken, and with no quote at all the view
        // stays empty and the line shows "".
        std::size_t q1 = given->find('"');
        std::string_view between;
        if (q1 != std::string::npos) {
            std::size_t q2 = given->find('"', q1 + 1);
            between = std::string_view(*given).substr(q1 + 1, q2 == std::string::npos ? std::string::npos : q2 - q1 - 1);
        }
        if (!between.empty()) emitText(sink, between);
        emitText(sink, "\"");
    }
    // The leading line feed also ends the doctype line, which was left open after its closing
    // quote.
    EmitMessage(sink, "\n%s: Document content looks like %s\n", fileName.c_str(),
                versionName ? versionName : "HTML proprietary");
}

// Callers that pass the lexer's warningCount get a total covering errors and suppressed messages
// as well, so it can exceed the number of lines the user saw.
void WriteCountSummary(MessageSink* sink, std::uint32_t warningCount) {
    if (warningCount > 0) EmitMessage(sink, "%u warnings/errors were found!\n\n", warningCount);
    else emitText(sink, "no warnings or errors were found\n\n");
}

void WriteNeedsFixing(MessageSink* sink) {
    emitText(sink, "This document has errors that must be fixed before\n");
    emitText(sink, "using ZAVI Riru to generate a tidied up version.\n\n");
}

// Turns the flags collected during the run into advice, so it belongs after the parsing and
// cleaning that set them. Each paragraph appears at most once per call, and flags that are clear
// add nothing.
void WriteAdvice(LexerState& lexer) {
    MessageSink* s = lexer.messageOutput;
    // Frames deserve advice only when no NOFRAMES content was seen. In every other case both bits
    // are cleared, so that a page with frames and NOFRAMES but no other access flag ends with zero
    // and skips the whole accessibility section below. The change is made in the lexer itself, not
    // in a copy.
    if (!((lexer.accessFlags & UsesFrames) && !(lexer.accessFlags & UsesNoFrames)))
        lexer.accessFlags &= ~(UsesFrames | UsesNoFrames);

    if (lexer.charFlags & ReplacedWindowsChars) {
        emitText(s, "Characters codes for the Microsoft Windows fonts in the range\n");
        emitText(s, "128 - 159 may not be recognized on other platforms. You are\n");
        emitText(s, "instead recommended to use named entities, e.g. &trade; rather\n");
        emitText(s, "than Windows character code 153 (0x2122 in Unicode). Note that\n");
        emitText(s, "as of February 1998 few browsers support the new entities.\n\n");
    }
    if (lexer.formFlags) {
        emitText(s, "You may need to move one or both of the <form> and </form>\n");
        emitText(s, "tags. HTML elements should be properly nested and form elements\n");
        emitText(s, "are no exception. For instance you should not place the <form>\n");
        emitText(s, "in one table cell and the </form> in another. If the <form> is\n");
        emitText(s, "placed before a table, the </form> cannot be placed inside the\n");
        emitText(s, "table! Note that one form can't be nested inside another!\n\n");
    }
    // Any bit left after the clearing above opens this section, and the closing pointer to further
    // advice is then written whichever paragraphs were chosen.
    if (lexer.accessFlags) {
        if (lexer.accessFlags & TableSummaryMissing) {
            emitText(s, "The table summary attribute should be used to describe\n");
            emitText(s, "the table structure. It is very helpful for people using\n");
            emitText(s, "non-visual browsers. The scope and headers attributes for\n");
            emitText(s, "table cells are useful for specifying which headers apply\n");
            emitText(s, "to each table cell, enabling non-visual browsers to provide\n");
            emitText(s, "a meaningful context for each cell.\n\n");
        }
        if (lexer.accessFlags & ImageAltMissing) {
            emitText(s, "The alt attribute should be used to give a short description\n");
            emitText(s, "of an image; longer descriptions should be given with the\n");
            emitText(s, "longdesc attribute which takes a URL linked to the description.\n");
            emitText(s, "These measures are needed for people using non-graphical browsers.\n\n");
        }
        if (lexer.accessFlags & UsesServerSideMap) {
            emitText(s, "Use client-side image maps in preference to server-side image\n");
            emitText(s, "maps as the latter are inaccessible to people using non-\n");
            emitText(s, "graphical browsers. In addition, client-side maps are easier\n");
            emitText(s, "to set up and provide immediate feedback to users.\n\n");
        }
        if (lexer.accessFlags & AreaAltMissing) {
            emitText(s, "For hypertext links defined using a client-side image map, you\n");
            emitText(s, "need to use the alt attribute to provide a textual description\n");
            emitText(s, "of the link for people using non-graphical browsers.\n\n");
        }
        // After the clearing at the top, this bit can only mean frames without NOFRAMES, so no
        // second test is needed.
        if (lexer.accessFlags & UsesFrames) {
            emitText(s, "Pages designed using frames presents problems for\n");
            emitText(s, "people who are either blind or using a browser that\n");
            emitText(s, "doesn't support frames. A frames-based page should always\n");
            emitText(s, "include an alternative layout inside a NOFRAMES element.\n\n");
        }
        emitText(s, "For further advice on how to make your pages accessible\n");
        EmitMessage(s, "see \"%s\". You may also want to try\n", kAccessibilityGuidelines);
        EmitMessage(s, "\"%s\" which is a free Web-based\n", kAccessibilityChecker);
        emitText(s, "service for checking URLs for accessibility.\n\n");
    }
    // The layer, spacer and nobr bits come from ReportTagWarning; unlike the accessibility
    // section, this one has no common closing text.
    if (lexer.layoutFlags) {
        if (lexer.layoutFlags & UsesLayer) {
            emitText(s, "The Cascading Style Sheets (CSS) Positioning mechanism\n");
            emitText(s, "is recommended in preference to the proprietary <LAYER>\n");
            emitText(s, "element due to limited vendor support for LAYER.\n\n");
        }
        if (lexer.layoutFlags & UsesSpacer) {
            emitText(s, "You are recommended to use CSS for controlling white\n");
            emitText(s, "space (e.g. for indentation, margins and line spacing).\n");
            emitText(s, "The proprietary <SPACER> element has limited vendor support.\n\n");
        }
        if (lexer.layoutFlags & UsesFont) {
            emitText(s, "You are recommended to use CSS to specify the font and\n");
            emitText(s, "properties such as its size and color. This will reduce\n");
            emitText(s, "the size of HTML files and make them easier maintain\n");
            emitText(s, "compared with using <FONT> elements.\n\n");
        }
        if (lexer.layoutFlags & UsesNobr) {
            emitText(s, "You are recommended to use CSS to control line wrapping.\n");
            emitText(s, "Use \"white-space: nowrap\" to inhibit wrapping in place\n");
            emitText(s, "of inserting <NOBR>...</NOBR> into the markup.\n\n");
        }
        if (lexer.layoutFlags & UsesBodyColors)
            emitText(s, "You are recommended to use CSS to specify page and link colors\n");
    }
}

void WriteClosingNotes(MessageSink* sink) {
    emitText(sink, "To learn more about HTML, see the W3C recommendation at https://www.w3.org/TR/html401/\n");
    emitText(sink, "The cleaning code is part of the Scrivane editor; news and updates come with it.\n");
    emitText(sink, "Please report problems with the document that shows them attached,\n");
    emitText(sink, "so that the clean-up can be corrected.\n");
}

// Names the program in front, as command-line tools do: nvclean: can't open file "a.html".
// ReportCannotOpen gives the same kind of failure without that prefix.
void ReportFileOpenFailure(MessageSink* sink, const std::string& fileName) {
    EmitMessage(sink, "%s: can't open file \"%s\"\n", "nvclean", fileName.c_str());
}

void ReportCannotOpen(MessageSink* sink, const std::string& path) { EmitMessage(sink, "Can't open \"%s\"\n", path.c_str()); }

void ReportNoBodyForSlides(MessageSink* sink) {
    emitText(sink, "Can't create slides - document is missing a body element.\n");
}

void ReportSlideCount(MessageSink* sink, int count) { EmitMessage(sink, "%d Slides found\n", count); }

// Goes to a stream instead of a sink, so neither the fragment limit nor the message counters
// apply. The stream writes a string_view by its length, so no terminated copy is needed here.
void ReportBadOptionArgument(std::ostream& diagnostics, std::string_view option) {
    diagnostics << "Warning - missing or malformed argument for option: " << option << "\n";
}

}  // namespace scrivane::cleaner
