// Slides.h - slide output: the document burst into one file per h2 of its body.
//
// Under the option split a run writes no normal output. The body is cut before every h2 child;
// each slide is the whole document with the body holding only its part, framed by a div that
// moves to the next slide on a click and by a navigation bar. Files are named "slide%d.html" and
// link to one another by those names.
//
// The files go only into the folder the caller names (no folder: no files), each written whole
// or not at all (a unique temporary file in that folder, renamed over the slide's name). Files
// already in the folder are never deleted: a run removes nothing it did not write. A slide file
// that cannot be written is skipped; the others are still written.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace scrivane::cleaner {

class LexerState;
struct DocNode;

// The state of one slide output, read by the printer while it prints the body.
struct SlideShow {
    int current = 0;              // 1-based number of the slide being printed
    int count = 0;                // 1 + the h2 children of the body
    DocNode* content = nullptr;   // the first body child not yet printed
};

// The number of slides the body gives: 1 + its h2 children.
int CountSlides(const LexerState& lexer, DocNode* body);

// Writes every slide of the document into `folder` (none: nothing is written). Returns the
// paths written, in order.
std::vector<std::filesystem::path> WriteSlides(LexerState& lexer, DocNode* root,
                                               const std::optional<std::filesystem::path>& folder);

// "blendTrans(Duration=%g)" for a transition outside 0..23, else "revealTrans(Duration=%g,Transition=%d)".
std::string SlideTransition(double duration, int transition);

}  // namespace scrivane::cleaner
