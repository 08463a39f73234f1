// Messages.h - every diagnostic of the cleaning core, and the per-document report texts.
//
// Messages are formatted into fragments (at most 1023 characters each) and handed to the lexer's
// message sink; a message ends with a fragment that is a single line feed. Warnings and errors
// are counted in the lexer: every report adds to warningCount; errors add to errorCount, and
// after the seventh error no further tag or attribute message is written (entity and encoding
// warnings still are).
#pragma once

#include <cstdarg>
#include <iosfwd>
#include <string>
#include <string_view>

namespace scrivane::cleaner {

class LexerState;
class MessageSink;
struct DocNode;

enum class TagMessage : int {
    EndTagMissing = 1,
    EndTagMissingBefore = 2,
    UnexpectedDiscarded = 3,
    EmphasisNested = 4,
    UnexpectedReplacedByEnd = 5,
    NotAllowedInside = 6,
    StartTagMissing = 7,
    EndTagUnexpected = 8,
    BrUsedInstead = 9,
    ImplicitInserted = 10,
    QuoteMarkMissing = 11,  // error
    TitleInserted = 12,
    FramesetRepeated = 13,  // error
    NestingForbidden = 14,
    ElementReplaced = 15,
    NotApproved = 16,
    EmptyTrimmed = 18,
    StartMeantAsEnd = 19,
    NestingDiscouraged = 20,
    OutsideNoframes = 21,
    AfterBodyContent = 22,
    DoctypeMismatch = 23,
    CommentHyphens = 24,
    EndTagInScript = 27,
    NamespaceMismatch = 28,
    DoctypeAfterElements = 29,
    DoctypeExpectedPublic = 30,
    EndOfFileUnexpected = 31,
    DoctypeWordsCase = 32,
    TooMany = 33,
    SecondRootElement = 34,  // error: XML input with more than one element at the top
};

enum class AttrMessage : int {
    AttributeUnknown = 1,
    AttributeMissing = 2,
    AttributeValueMissing = 3,
    AttributeValueBad = 4,
    TagEndMissing = 5,  // counted as an error
    AttributeValueProprietary = 6,
    AttributeRepeated = 7,
    ClientSideMapAdvised = 8,
    AttributeXmlOnly = 9,
    QuoteMarkUnexpected = 10,
    IdNameMismatch = 11,
    AttributesEndOfFile = 31,
};

enum class EntityMessage : int { EntityNoSemicolon = 1, EntityUnknown = 2, AmpersandUnescaped = 3 };
enum class EncodingCode : int { IllegalCharacterReplaced = 1 };

// Advice flags of the lexer.
enum AccessFlag : unsigned {
    ImageAltMissing = 1, AreaAltMissing = 2, TableSummaryMissing = 4, UsesServerSideMap = 8, UsesFrames = 16,
    UsesNoFrames = 32,
};
enum LayoutFlag : unsigned { UsesSpacer = 1, UsesLayer = 2, UsesNobr = 4, UsesFont = 8, UsesBodyColors = 16 };
enum CharFlag : unsigned { ReplacedWindowsChars = 1 };

// The release text of the parsing banner.
inline constexpr const char* kReleaseDate = "3rd March 2001";

// Formats one fragment (printf style) and hands it to the sink; nothing without a sink.
void EmitMessage(MessageSink* sink, const char* format, ...) __attribute__((format(printf, 2, 3)));

void ReportTagWarning(LexerState& lexer, const DocNode* element, const DocNode* node, TagMessage code);
void ReportTagError(LexerState& lexer, const DocNode* element, const DocNode* node, TagMessage code);
void ReportAttributeMessage(LexerState& lexer, const DocNode* node, std::string_view text, AttrMessage code);
void ReportEntityMessage(LexerState& lexer, EntityMessage code, std::string_view text);
void ReportEncodingMessage(LexerState& lexer, EncodingCode code, int charCode);

void WritePosition(LexerState& lexer);
void DescribeNode(LexerState& lexer, const DocNode* node);

// Per-document and run texts.
void WriteParsingBanner(MessageSink* sink, const std::string& fileName);
// `given` is the DOCTYPE node's text (null without one); `versionName` the apparent version, or
// null for "HTML proprietary".
void WriteDoctypeReport(MessageSink* sink, const std::string& fileName, const std::string* given,
                        const char* versionName);
void WriteCountSummary(MessageSink* sink, std::uint32_t warningCount);
void WriteNeedsFixing(MessageSink* sink);
void WriteAdvice(LexerState& lexer);
void WriteClosingNotes(MessageSink* sink);
void ReportFileOpenFailure(MessageSink* sink, const std::string& fileName);
void ReportCannotOpen(MessageSink* sink, const std::string& path);
void ReportNoBodyForSlides(MessageSink* sink);
void ReportSlideCount(MessageSink* sink, int count);
// Configuration-file problems go to the diagnostics stream (standard error), never to the sink.
void ReportBadOptionArgument(std::ostream& diagnostics, std::string_view option);

}  // namespace scrivane::cleaner
