// cleaner_parse_fuzz.cpp - the cleaner's reader, lexer and parser over arbitrary bytes.
//
// The first byte picks settings (XML input, tab size, comment and attribute handling, custom
// tags); the rest is the document. Every input must end in a tree whose links hold: a failed
// parse or a broken tree aborts, as do crashes, leaks and hangs that the sanitizers and libFuzzer
// catch on their own.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "cleaner/engine/ParseSession.h"
#include "cleaner/engine/RunState.h"
#include "cleaner/engine/TreeDump.h"
#include "cleaner/engine/TreeOps.h"

using namespace scrivane::cleaner;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    ParseRequest request;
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
    return 0;
}
