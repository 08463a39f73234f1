// TestSupport.h - helpers the cleaner tests share: token lists, tree dumps, message lines and
// a private folder.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cleaner/engine/Lexer.h"
#include "cleaner/engine/ParseSession.h"
#include "cleaner/engine/RunState.h"
#include "cleaner/engine/TreeDump.h"

namespace cleaner_test {

using namespace scrivane::cleaner;

// One line per token in the text form of TreeDump (no indent), then the message lines.
struct Lexed {
    std::vector<std::string> tokens;
    std::vector<std::string> messages;
};

// DumpTree prints a tree, so the token is hung under a root on the stack and its children are
// hidden, which keeps the dump to one line. Its own links are put back before returning, since the
// root ends with this call.
inline std::string describeToken(const LexerState& lexer, DocNode* token) {
    DocNode root;
    root.kind = NodeKind::Root;
    root.firstChild = root.lastChild = token;
    DocNode* savedParent = token->parent;
    DocNode* savedChild = token->firstChild;
    token->parent = &root;
    token->firstChild = nullptr;
    std::string line = DumpTree(lexer, &root);
    token->parent = savedParent;
    token->firstChild = savedChild;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

inline Lexed lexAll(const std::string& input, int mode = ContentModeMixed, Options options = Options{}) {
    Lexed out;
    CleanerCore core(options);
    core.InitCore();
    RunState messages;
    auto in = OpenInputBytes(input, "t.html", core.options.tabSize);
    // Declared after the core, the messages and the input it points to, so that it is destroyed
    // before them.
    LexerState lexer(core, in.get(), &messages);
    while (DocNode* t = NextToken(lexer, mode)) out.tokens.push_back(describeToken(lexer, t));
    out.messages = messages.MessageLines;
    return out;
}

struct Parsed {
    std::string tree;
    std::vector<std::string> messages;
    std::uint32_t warnings = 0;
    int errors = 0;
};

inline Parsed parse(const std::string& input, ParseRequest request = ParseRequest{}) {
    RunState messages;
    ParsedDocument doc = ParseDocument(input, request, &messages);
    Parsed p;
    // A failed parse puts its reason in the tree text, so a comparison with an expected tree shows
    // why it failed.
    p.tree = doc.failed ? "FAILED " + doc.failure : DumpTree(*doc.lexer, doc.root);
    p.messages = messages.MessageLines;
    // There may be no lexer after a failure; the totals then stay 0.
    if (doc.lexer) {
        p.warnings = doc.lexer->warningCount;
        p.errors = doc.lexer->errorCount;
    }
    return p;
}

inline std::string joinLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// A private folder for one test, removed at its end.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        // mkdtemp replaces the six X in place, so it needs a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "cleaner-test-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        // The overload with an error code reports a failed removal without throwing, as a
        // destructor must not let an exception out.
        std::filesystem::remove_all(path, ec);
    }
};

inline void writeText(const std::filesystem::path& p, const std::string& text) {
    // Binary mode keeps the line ends as given. The temporary stream closes at the end of the
    // statement, so the file is complete on return.
    std::ofstream(p, std::ios::binary) << text;
}

}  // namespace cleaner_test
