// TreeScripts.h - the fixed tree engines behind the administration's trees: the explorer tree page
// (pages, pictures, documents) and the upload dialog's folder tree, with the text encoding their
// generated lines use.
//
// The engines draw with document writes and call back into the windows around them by fixed
// names (top.localDir, the preview pane, the opener's insertLink and insertImage; top.img,
// top.imagesURL and top.content.loadFiles). Titles reach the engines as HTML text; every other
// field is written into the page through the engine's own HTML escaping, and node actions name
// nodes by their index only, so no stored text can run as script.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorpix::files {

enum class TreeKind { Pages, Pictures, Documents };

// "pages"; "pictures" or "images"; "other" (trimmed, any case); nothing for any other word.
std::optional<TreeKind> treeKindOf(std::string_view tvMode);

// The page of a tree kind with its template tags and its "folder" and "item" blocks; the preview
// tip is written in as given (HTML text) inside a script string.
std::string explorerTreePage(TreeKind kind, std::string_view charset, std::string_view previewTipHtml);

// The upload folder tree's engine, one line, with its template tags and blocks.
std::string uploadTreeEngine();

// A text fit for the inside of a quoted script string (either quote) within an HTML page:
// backslash, apostrophe and double quote escaped as jsEncode does, and "<", ">", line breaks
// and the script line separators written as escapes, so the text can neither end the string nor
// the script element.
std::string scriptString(std::string_view text);

// A title as the trees show it, from its HTML-encoded text: blanks as "&nbsp;", then scriptString.
std::string treeTitle(std::string_view htmlText);

}  // namespace vorpix::files
