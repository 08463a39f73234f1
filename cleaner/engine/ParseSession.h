// ParseSession.h - one parse of a document held in memory: settings in, repaired tree out.
//
// Does for one input what a run does up to the clean-up: declares the custom tags, loads the
// tables, derives the settings, reads the input with a lexer and builds the tree (as XML under
// input-xml), then checks the tree's links. Everything the run made stays alive in the result
// (settings, dictionary, input, lexer, tree) until the result goes. A fatal failure (memory
// exhausted, text beyond 4 GB, a tree that lost its links) is reported as `failed` with its text;
// it never escapes as an exception.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "cleaner/engine/CleanerCore.h"
#include "cleaner/engine/InputStream.h"
#include "cleaner/engine/Lexer.h"

namespace scrivane::cleaner {

class MessageSink;

struct ParseRequest {
    Options options;
    std::string newEmptyTags, newInlineTags, newBlocklevelTags, newPreTags;  // declared in this order
    std::string inputName = "input";  // the file name that messages show
};

struct ParsedDocument {
    std::unique_ptr<CleanerCore> core;
    std::unique_ptr<InputStream> input;
    std::unique_ptr<LexerState> lexer;
    DocNode* root = nullptr;
    bool failed = false;
    std::string failure;  // "Out of memory!" or "Panic - tree has lost its integrity"
};

// `bytes` must stay alive as long as the result; messages go to `messages` (may be null).
ParsedDocument ParseDocument(std::string_view bytes, const ParseRequest& request, MessageSink* messages);

}  // namespace scrivane::cleaner
