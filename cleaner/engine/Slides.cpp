// Slides.cpp - cutting the body into slides and writing one file per slide.
#include "cleaner/engine/Slides.h"

#include <cstdio>

#include "cleaner/engine/Lexer.h"
#include "cleaner/engine/Printer.h"
#include "cleaner/engine/TreeOps.h"
#include "cleaner/engine/WholeFile.h"

namespace scrivane::cleaner {

// Divides a document into slides at the h2 elements that are direct children of the body; deeper
// ones do not count, and a missing body still gives one slide. WriteSlides prints the same tree
// once per slide with a fresh printer. A single SlideShow spans all the passes, so its content
// pointer carries the position in the body from one slide to the next.
int CountSlides(const LexerState& lexer, DocNode* body) {
    int count = 1;
    const TagDef* h2 = lexer.T().h2;
    for (DocNode* n = body ? body->firstChild : nullptr; n; n = n->next)
        if (h2 && n->tag == h2) ++count;
    return count;
}

std::string SlideTransition(double duration, int transition) {
    char buffer[96];
    if (transition < 0 || transition > 23) std::snprintf(buffer, sizeof buffer, "blendTrans(Duration=%g)", duration);
    else std::snprintf(buffer, sizeof buffer, "revealTrans(Duration=%g,Transition=%d)", duration, transition);
    return buffer;
}

std::vector<std::filesystem::path> WriteSlides(LexerState& lexer, DocNode* root,
                                               const std::optional<std::filesystem::path>& folder) {
    std::vector<std::filesystem::path> written;
    DocNode* body = FindBodyElement(root, lexer.tags());
    SlideShow show;
    show.count = CountSlides(lexer, body);
    show.content = body ? body->firstChild : nullptr;
    if (DocNode* head = FindHeadElement(root, lexer.tags())) {
        // Added once before the loop, so that every slide's head carries it; the content is
        // "blendTrans(Duration=3)", as -1 lies outside the transition range. The tree gets this
        // element even when no folder is named.
        DocNode* meta = MakeImpliedElement(lexer, "meta");
        AppendAttribute(meta, "http-equiv", "Page-Enter");
        AppendAttribute(meta, "content", SlideTransition(3, -1));
        InsertAtStart(head, meta);
    }
    if (!folder) return written;  // no folder named: no file is written anywhere
    for (show.current = 1; show.current <= show.count; ++show.current) {
        std::string text;
        OutputStream out;
        out.encoding = lexer.opts().charEncoding;
        out.target.documentText = &text;
        PrettyPrinter printer(lexer, out);
        printer.SetSlideShow(&show);
        printer.EmitTree(0, 0, root);
        printer.EndLine(0);
        std::filesystem::path path = *folder / ("slide" + std::to_string(show.current) + ".html");
        // A failed write only leaves its path out of the result, which can therefore be shorter
        // than show.count.
        if (WriteFileWhole(path, text)) written.push_back(path);
    }
    return written;
}

}  // namespace scrivane::cleaner
