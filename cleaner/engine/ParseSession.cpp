// ParseSession.cpp - running the reader, lexer and parser over one input.
#include "cleaner/engine/ParseSession.h"

#include <new>

#include "cleaner/engine/CoreText.h"
#include "cleaner/engine/Parser.h"
#include "cleaner/engine/TreeOps.h"

namespace scrivane::cleaner {

// Fills the result member by member, so when a step throws, the members made earlier stay in it
// and the failure text is recorded beside them.
ParsedDocument ParseDocument(std::string_view bytes, const ParseRequest& request, MessageSink* messages) {
    ParsedDocument doc;
    try {
        doc.core = std::make_unique<CleanerCore>(request.options);
        CleanerCore& core = *doc.core;
        core.DeclareCustomTags(request.newEmptyTags, &TagDictionary::AddCustomEmptyTag);
        core.DeclareCustomTags(request.newInlineTags, &TagDictionary::AddCustomInlineTag);
        core.DeclareCustomTags(request.newBlocklevelTags, &TagDictionary::AddCustomBlockTag);
        core.DeclareCustomTags(request.newPreTags, &TagDictionary::AddCustomPreTag);
        core.InitCore();
        AdjustSettings(core.options, &core.tags);
        // Tab size comes from core.options, not the request, because AdjustSettings may have
        // changed the settings by now.
        doc.input = OpenInputBytes(bytes, request.inputName, core.options.tabSize);
        // The lexer is given the core and the input, so both must exist first. ParsedDocument
        // declares it after them, and members are destroyed in reverse order, so it also goes
        // before them.
        doc.lexer = std::make_unique<LexerState>(core, doc.input.get(), messages);
        doc.root = core.options.inputXml ? BuildXmlDocumentTree(*doc.lexer) : BuildDocumentTree(*doc.lexer);
        if (!VerifyTreeLinks(doc.root)) {
            doc.failed = true;
            doc.failure = "Panic - tree has lost its integrity";
        }
    } catch (const CoreFailure& e) {
        doc.failed = true;
        doc.failure = e.what();
    } catch (const std::bad_alloc&) {
        doc.failed = true;
        doc.failure = "Out of memory!";
    }
    // A failed result has a null root, even when a tree was built and only its links proved
    // broken.
    if (doc.failed) doc.root = nullptr;
    return doc;
}

}  // namespace scrivane::cleaner
