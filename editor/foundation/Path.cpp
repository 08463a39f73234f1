// Path.cpp - CPath.
#include "editor/foundation/Path.h"

#include "editor/foundation/FileFunctions.h"
#include "editor/foundation/TextChars.h"

namespace scrivane {

// Makes a url full in a fixed order: slashes, then tokens, then the test for a relative url, so a
// token that brings in a full source path is not joined to a base as well. FullPath runs these
// steps on its own copy, and ReplacePathTokens does the token step alone.
void CPath::QualifyPath(std::string& url) const {
    modFileFunctions::ToForwardSlashes(url);
    ReplacePathTokens(url);
    if (modFileFunctions::IsRelativeURL(url)) {
        if (!url.empty() && url.front() == '/')
            url = modFileFunctions::AppendURL(hostname_, url);
        else
            url = modFileFunctions::AppendURL(location_, url);
    }
}

std::string CPath::FullPath(std::string url) const {
    QualifyPath(url);
    return url;
}

void CPath::ReplacePathTokens(std::string& url) const {
    ReplaceToken(url, "[srcpath]", srcPath_);
    ReplaceToken(url, "[ScrivanePath]", srcPath_);
}

void CPath::ReplaceToken(std::string& url, const std::string& token, const std::string& replacement) const {
    Chars u = text::toChars(url);
    const Chars t = text::toChars(token);
    long p = text::find(u, t, 1, CompareMode::Text);
    if (p == 0) return;
    // Positions count from 1: in "a/[srcpath]/b" p is 3, so before is "a/" and after starts at 3 +
    // 9 = 12, "/b".
    std::string before = text::toUtf8(text::mid(u, 1, p - 1));
    std::string after = text::toUtf8(text::mid(u, p + static_cast<long>(t.size())));
    url = modFileFunctions::AppendURL(before, modFileFunctions::AppendURL(replacement, after));
}

}  // namespace scrivane
