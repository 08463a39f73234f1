// cleaner_parse_fuzz.cpp - the cleaner over arbitrary bytes: reader, lexer and parser, then the
// whole run (clean-up, DOCTYPE, printing), whose XHTML output must parse as XML.
//
// The first two bytes (low byte first) pick the parse settings (XML input, tab size, comment and
// attribute handling, block text, Word 2000, custom tags), the next two the run's (clean,
// drop-font-tags, Word 2000, logical emphasis, XHTML, indentation, wrapping, slides without a
// folder, end tags, breaks, encoding, preserved characters), one bit or bit field per option, so
// every combination is reached; the rest is the document. Every
// input must end in a tree whose links hold and in a completed run: a failed parse, a broken
// tree or a failed run aborts, as do crashes, leaks and hangs that the sanitizers and libFuzzer
// catch on their own. XHTML output that libxml2's parser finds not well-formed aborts too, except
// where the options keep something verbatim: server blocks in the document, preserved characters,
// and the encodings that write bytes as they are (raw, iso2022).
#include <libxml/parser.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cleaner/engine/DocNode.h"
#include "cleaner/engine/ParseSession.h"
#include "cleaner/engine/RunDriver.h"
#include "cleaner/engine/RunState.h"
#include "cleaner/engine/TreeDump.h"
#include "cleaner/engine/TreeOps.h"

using namespace scrivane::cleaner;

namespace {

// Server blocks that the document keeps verbatim: blocks in the text, between attributes, and
// server code as an attribute value.
bool keepsServerBlocks(const DocNode* root) {
    std::vector<const DocNode*> todo{root};
    while (!todo.empty()) {
        const DocNode* n = todo.back();
        todo.pop_back();
        if (n->kind == NodeKind::Asp || n->kind == NodeKind::Jste || n->kind == NodeKind::Php) return true;
        for (const NodeAttribute* a = n->attributes; a; a = a->next) {
            if (a->isServerEntry()) return true;
            if (a->value && (a->value->rfind("<%", 0) == 0 || a->value->rfind("<@", 0) == 0 || a->value->rfind("<?php", 0) == 0))
                return true;
        }
        for (const DocNode* c = n->firstChild; c; c = c->next) todo.push_back(c);
    }
    return false;
}

// The parse settings' bits.
enum ParseBit : std::uint16_t {
    kInputXml = 1u << 0,
    kNoTabs = 1u << 1,
    kKeepBadComments = 1u << 2,
    kBareAmpersands = 1u << 3,
    kXmlProcins = 1u << 4,
    kLiteralAttributes = 1u << 5,
    kEncloseBlockText = 1u << 6,
    kParseWord2000 = 1u << 7,
    kCustomTags = 1u << 8,
};

// The run settings' bits; the encoding takes three bits from kEncodingShift (the value modulo 6).
enum RunBit : std::uint16_t {
    kClean = 1u << 0,
    kDropFontTags = 1u << 1,
    kRunWord2000 = 1u << 2,
    kLogicalEmphasis = 1u << 3,
    kOutputXhtml = 1u << 4,
    kIndent = 1u << 5,
    kIndentSmart = 1u << 6,
    kNoWrap = 1u << 7,
    kSplit = 1u << 8,
    kHideEndtags = 1u << 9,
    kBreakBeforeBr = 1u << 10,
    kPreserveChars = 1u << 14,
};
constexpr int kEncodingShift = 11;

// True when the parsed document keeps server blocks.
bool parseOnly(std::uint16_t flags, std::string_view bytes, ParseRequest& request) {
    Options& o = request.options;
    o.inputXml = (flags & kInputXml) != 0;
    o.tabSize = (flags & kNoTabs) ? 0 : 4;
    o.fixBadComments = (flags & kKeepBadComments) == 0;
    o.quoteAmpersand = (flags & kBareAmpersands) == 0;
    o.assumeXmlProcins = (flags & kXmlProcins) != 0;
    o.literalAttributes = (flags & kLiteralAttributes) != 0;
    o.encloseBlockText = (flags & kEncloseBlockText) != 0;
    o.word2000 = (flags & kParseWord2000) != 0;
    if (flags & kCustomTags) {
        request.newEmptyTags = "x-empty, img";
        request.newInlineTags = "x-inline p";
        request.newBlocklevelTags = "x-block";
        request.newPreTags = "x-pre";
        o.altText = "picture";
        o.showWarnings = false;
    }
    RunState messages;
    ParsedDocument doc = ParseDocument(bytes, request, &messages);
    if (doc.failed) std::abort();
    if (!VerifyTreeLinks(doc.root)) std::abort();
    std::string dump = DumpTree(*doc.lexer, doc.root);
    if (dump.size() > 1u << 30) std::abort();
    return keepsServerBlocks(doc.root);
}

void ignoreXmlMessage(void*, xmlErrorPtr) {}

void checkWellFormed(const std::string& output, CharEncoding encoding) {
    if (encoding == CharEncoding::Ascii || encoding == CharEncoding::MacRoman) {
        for (unsigned char b : output)
            if (b >= 0x80) {
                std::fprintf(stderr, "XHTML output is not ASCII:\n");
                std::fwrite(output.data(), 1, output.size(), stderr);
                std::abort();
            }
    }
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) return;
    xmlSetStructuredErrorFunc(nullptr, &ignoreXmlMessage);
    const char* name = encoding == CharEncoding::Latin1 ? "ISO-8859-1" : "UTF-8";
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, output.data(), static_cast<int>(output.size()), "fuzz.xhtml", name,
                                      XML_PARSE_NONET);
    const bool wellFormed = doc && ctxt->wellFormed;
    if (doc) xmlFreeDoc(doc);
    xmlFreeParserCtxt(ctxt);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (!wellFormed) {
        std::fprintf(stderr, "XHTML output is not well-formed XML:\n");
        std::fwrite(output.data(), 1, output.size(), stderr);
        std::abort();
    }
}

void wholeRun(std::uint16_t flags, std::string_view bytes, const ParseRequest& parsed, bool serverBlocks) {
    RunRequest request;
    request.options = parsed.options;
    request.newEmptyTags = parsed.newEmptyTags;
    request.newInlineTags = parsed.newInlineTags;
    request.newBlocklevelTags = parsed.newBlocklevelTags;
    request.newPreTags = parsed.newPreTags;
    Options& o = request.options;
    o.clean = (flags & kClean) != 0;
    o.dropFontTags = (flags & kDropFontTags) != 0;
    o.word2000 = (flags & kRunWord2000) != 0;
    o.logicalEmphasis = (flags & kLogicalEmphasis) != 0;
    o.outputXhtml = (flags & kOutputXhtml) != 0;
    o.indent = (flags & kIndent) != 0;
    o.indentSmart = (flags & kIndentSmart) != 0;
    o.wrap = (flags & kNoWrap) ? 0 : 20;
    o.charEncoding = static_cast<CharEncoding>(((flags >> kEncodingShift) & 0x7) % 6);
    o.split = (flags & kSplit) != 0;  // no slide folder: the slides are cut and printed nowhere
    o.hideEndtags = (flags & kHideEndtags) != 0;
    o.breakBeforeBr = (flags & kBreakBeforeBr) != 0;
    // Preserved markup characters are verbatim by request; under XHTML a harmless letter keeps
    // the path in use.
    if (flags & kPreserveChars) request.preserveChars.Set(std::string_view(o.outputXhtml ? "q" : "<&"));
    request.inputName = "fuzz.html";
    request.inputBytes = bytes;
    std::ostringstream diagnostics;
    request.diagnostics = &diagnostics;
    RunState state;
    RunResult result = RunCleaner(request, state);
    if (result.outcome != RunOutcome::RunCompleted) std::abort();
    const bool verbatim = o.charEncoding == CharEncoding::Raw || o.charEncoding == CharEncoding::Iso2022;
    if (o.outputXhtml && !o.split && !verbatim && !state.DocumentOutputText.empty() && !serverBlocks)
        checkWellFormed(state.DocumentOutputText, o.charEncoding);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const auto word = [&](std::size_t at) { return static_cast<std::uint16_t>(data[at] | (data[at + 1] << 8)); };
    std::string_view bytes(reinterpret_cast<const char*>(data + 4), size - 4);
    ParseRequest request;
    const bool serverBlocks = parseOnly(word(0), bytes, request);
    wholeRun(word(2), bytes, request, serverBlocks);
    return 0;
}
