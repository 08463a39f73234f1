// Printer.h - the pretty printer: the repaired tree back to HTML, XHTML or XML text.
//
// The printer decides where lines may break, how deep each line is indented, how characters
// become entities for the output encoding and how tags and attribute values are quoted. It keeps
// one pending line of character codes; a line is written (indent spaces, the codes, a line feed)
// through the output stream's character writer when a flush rule ends it, and broken at its last
// break point when it outgrows the wrap column. One printer belongs to one run (or one slide), so
// its line state is never shared; options are read from the run's settings at each use.
//
// The tree is walked without recursion: documents whose tree is deeper than the parser's nesting
// limit (headings that split blocks) print without touching the stack. The printer never changes
// the tree and reports nothing; a failed allocation is the run's out-of-memory failure.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "cleaner/engine/CodeLine.h"
#include "cleaner/engine/DocNode.h"
#include "cleaner/engine/OutputStream.h"

namespace scrivane::cleaner {

class LexerState;
class TagDictionary;
struct SlideShow;

// Print mode flags, passed down the tree.
enum PrintMode : int {
    ModePreformatted = 1,   // spaces are not break points; a no-break space may become a space
    ModeComment = 2,        // characters are written raw
    ModeAttributeValue = 4, // spaces are not break points (the value printer places its own)
    ModeNoWrap = 8,         // a space is written as a no-break space entity; start tags set no break point
    ModeCData = 16,         // markup characters and the no-break space are not turned into entities
};

class PrettyPrinter {
public:
    PrettyPrinter(LexerState& lexer, OutputStream& out);
    PrettyPrinter(const PrettyPrinter&) = delete;
    PrettyPrinter& operator=(const PrettyPrinter&) = delete;

    // Under split: the body's content is the current slide's part of it (Slides.h).
    void SetSlideShow(SlideShow* show) { slides_ = show; }

    // Prints a subtree read as HTML (EmitTree) or as XML (EmitXmlTree).
    void EmitTree(int mode, int indent, DocNode* node);
    void EmitXmlTree(int mode, int indent, DocNode* node);
    // Writes the pending line (breaking it first when too long), then a line feed, always.
    void EndLine(int indent);
    // As EndLine, only when a line is pending.
    void EndLineIfPending(int indent);
    // Appends the bytes of an ASCII text to the line as they are.
    void EmitLiteral(std::string_view text);

    std::size_t lineLength() const { return line_.size(); }

private:
    // One element (or the root, or a slide) whose children are being printed.
    enum class FrameKind : std::uint8_t { Root, Pre, Bare, Inline, Block, Slide, XmlElement };
    struct Frame {
        DocNode* node = nullptr;
        DocNode* next = nullptr;      // the next child to print
        DocNode* previous = nullptr;  // the child printed last
        int mode = 0, indent = 0, childMode = 0, childIndent = 0;
        FrameKind kind = FrameKind::Root;
        bool indents = false;         // the element indents its content
        bool mixed = false;           // XML: one of the children is text
        bool slideStarted = false;    // the slide's first node has been looked at
    };

    void walk(DocNode* node, int mode, int indent, bool xml);
    void visit(DocNode* node, int mode, int indent, bool xml);
    void visitHtmlElement(DocNode* node, int mode, int indent);
    void visitXmlElement(DocNode* node, int mode, int indent);
    void beforeChild(Frame& f, DocNode* child);
    void finish(const Frame& f);
    void startSlide(int mode, int indent);
    void finishSlide(int indent);
    void emitSlideNavigation(int indent);
    void emitHr();

    bool tooLong(int indent) const;
    void setWrapPointIfRoom(int indent);
    void append(std::uint32_t code) { line_.push_back(code); }
    void appendAscii(std::string_view text);
    void appendNumber(const char* prefix, std::uint32_t value, const char* suffix);
    void appendName(std::string_view name, bool upper);
    void writeIndent(int indent);
    void writeCodes(std::size_t from, std::size_t to);
    void dropBeforeWrapPoint();
    void breakLine(int indent);
    void breakValueLine(int indent, bool inString);

    void emitChar(std::uint32_t c, int mode);
    void emitTextSpan(int mode, int indent, std::uint32_t start, std::uint32_t end);
    void emitText(int mode, int indent, std::string_view text);
    void emitScriptForXml(const DocNode* node);
    void emitAsXmlComment(int indent, std::string_view body);
    bool namesDeclared(const DocNode* root) const;
    void emitStartTag(int mode, int indent, const DocNode* node);
    void emitEndTag(const DocNode* node);
    void emitAttributes(int indent, const DocNode* node);
    void emitAttribute(int indent, const DocNode* node, const NodeAttribute* attribute);
    void emitAttributeValue(int indent, std::string_view value, int quote, bool wrappable);
    void emitComment(int indent, const DocNode* node);
    void emitDoctype(int indent, const DocNode* node);
    void emitProcessingInstruction(int indent, const DocNode* node);
    void emitCData(int indent, const DocNode* node);
    void emitSection(int indent, const DocNode* node);
    void emitServerBlock(int indent, const DocNode* node, const char* open, const char* close, bool asCData,
                         bool wrapping);

    bool followsSpace(const DocNode* node) const;
    bool indentsContent(const DocNode* node) const;

    LexerState& lexer_;
    const TagDictionary& tags_;
    OutputStream& out_;
    SlideShow* slides_ = nullptr;
    CodeLine line_;                    // the pending line, not yet indented
    std::size_t wrapPoint_ = 0;        // where the line may be broken; 0 means no break point
    bool inString_ = false;            // inside a quoted string of an attribute value
    std::size_t stringStart_ = 0;      // where in the line that string began
    std::uint32_t valueQuote_ = 0;     // the delimiter of the attribute value being printed
    bool inServerBlock_ = false;       // an ASP, JSTE or PHP block is being printed
    std::int64_t wrap_;                // the wrap column, switched off for some constructs
    bool quoteMarks_;                  // quote-marks, switched off while a DOCTYPE prints
    bool xmlOut_;                      // output-xml: the output must read as well-formed XML
    bool numericOnly_ = false;         // entity names would be undeclared: references are numeric
    std::vector<Frame> stack_;
    std::vector<const NodeAttribute*> attributes_;
};

// The body child of the html child of the root, or null.
DocNode* FindBodyElement(DocNode* root, const TagDictionary& tags);

}  // namespace scrivane::cleaner
