// LineBreaks.cpp - a document's line breaks made those of its file.
#include "editor/foundation/LineBreaks.h"

namespace scrivane::modLineBreaks {

std::string_view Of(std::string_view text) {
    const std::size_t lf = text.find('\n');
    return lf != std::string_view::npos && lf > 0 && text[lf - 1] == '\r' ? kCRLF : kLF;
}

std::string Apply(std::string_view text, std::string_view lineBreak) {
    const bool crlf = lineBreak == kCRLF;
    std::string out;
    out.reserve(text.size() + (crlf ? text.size() / 32 : 0));
    std::size_t from = 0;
    for (std::size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n', from)) {
        const std::size_t end = lf > from && text[lf - 1] == '\r' ? lf - 1 : lf;
        out.append(text, from, end - from);
        out.append(lineBreak);
        from = lf + 1;
    }
    out.append(text, from);
    return out;
}

}  // namespace scrivane::modLineBreaks
