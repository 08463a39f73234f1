// cleaner_parse_fuzz.cpp - the cleaner over arbitrary bytes: reader, lexer and parser, then the
// whole run (clean-up, DOCTYPE, printing), whose XHTML output must parse as XML.
//
// The first byte picks the parse settings (XML input, tab size, comment and attribute handling,
// custom tags), the second the run's (clean, drop-font-tags, Word 2000, logical emphasis, XHTML,
// indentation, wrapping, encoding, slides without a folder); the rest is the document. Every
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

// True when the parsed document keeps server blocks.
bool parseOnly(std::uint8_t flags, std::string_view bytes, ParseRequest& request) {
    Options& o = request.options;
    o.inputXml = (flags & 0x01) != 0;
    o.tabSize = (flags & 0x02) ? 0 : 4;
    o.fixBadComments = (flags & 0x04) == 0;
    o.quoteAmpersand = (flags & 0x08) == 0;
    o.assumeXmlProcins = (flags & 0x10) != 0;
    o.literalAttributes = (flags & 0x20) != 0;
    o.encloseBlockText = (flags & 0x40) != 0;
    o.word2000 = (flags & 0x40) != 0;
    if (flags & 0x80) {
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

void wholeRun(std::uint8_t flags, std::string_view bytes, const ParseRequest& parsed, bool serverBlocks) {
    RunRequest request;
    request.options = parsed.options;
    request.newEmptyTags = parsed.newEmptyTags;
    request.newInlineTags = parsed.newInlineTags;
    request.newBlocklevelTags = parsed.newBlocklevelTags;
    request.newPreTags = parsed.newPreTags;
    Options& o = request.options;
    o.clean = (flags & 0x01) != 0;
    o.dropFontTags = (flags & 0x02) != 0;
    o.word2000 = (flags & 0x04) != 0;
    o.logicalEmphasis = (flags & 0x04) != 0;
    o.outputXhtml = (flags & 0x08) != 0;
    o.indent = (flags & 0x10) != 0;
    o.indentSmart = (flags & 0x20) != 0;
    o.wrap = (flags & 0x40) ? 0 : 20;
    o.charEncoding = static_cast<CharEncoding>((flags >> 5) % 6);
    o.split = (flags & 0xC0) == 0xC0;  // no slide folder: the slides are cut and printed nowhere
    o.hideEndtags = (flags & 0x80) != 0;
    o.breakBeforeBr = (flags & 0x80) != 0;
    // Preserved markup characters are verbatim by request; under XHTML a harmless letter keeps
    // the path in use.
    if (flags & 0x01) request.preserveChars.Set(std::string_view(o.outputXhtml ? "q" : "<&"));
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
    if (size < 2) return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    ParseRequest request;
    const bool serverBlocks = parseOnly(data[0], bytes, request);
    wholeRun(data[1], bytes, request, serverBlocks);
    return 0;
}
