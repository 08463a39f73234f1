// TreePath.cpp - tree path arithmetic.
#include "cms/core/TreePath.h"

#include <cmath>

#include "platform/com/NoCase.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Utf8.h"

namespace vorpix::tree {

namespace vb = platform::vb;

// ASCII text is cut by bytes, since there a byte is a character; other text goes through Len and
// Left, which count characters. "01.en.02.05" gives "01.en.02", and the root "01.en" gives "01",
// not "".
std::string parentPath(std::string_view path) {
    if (vb::utf8::isAscii(path)) return path.size() > 3 ? std::string(path.substr(0, path.size() - 3)) : std::string();
    long n = vb::Len(path);
    return n > 3 ? vb::Left(path, n - 3) : std::string();
}

long length(std::string_view path) { return vb::utf8::isAscii(path) ? static_cast<long>(path.size()) : vb::Len(path); }

// Integer division rounds toward zero, so a negative n takes the second form to round down: length
// 11 gives 6 / 3 = 2, length 4 gives n = -1 and -3 / 3 = -1.
long level(std::string_view path) {
    long n = length(path) - 5;
    return n >= 0 ? n / 3 : (n - 2) / 3;
}

std::string siteOf(std::string_view path) { return vb::Left(path, 2); }
std::string langOf(std::string_view path) { return vb::Mid(path, 4, 2); }

// Trimming and lowering make " 01" and "EN" give the same key as "01" and "en"; writers wait for
// each other only when their keys match.
std::string websiteTreeKey(std::string_view site, std::string_view lang) {
    return "page tree " + vb::LCase(vb::Trim(site)) + "." + vb::LCase(vb::Trim(lang));
}

bool namesPage(double pageId, std::string_view path) { return pageId > 0 && vb::Len(path) > 4; }

bool allowsLevel99(std::string_view path) { return path.find("99") != std::string_view::npos; }
// The dot keeps out site 99: "99.en.01" does not match, "01.en.99.01" does.
bool inSystemBranch(std::string_view path) { return path.find(".99") != std::string_view::npos; }

std::string lastLevel(std::string_view path) { return vb::Right(path, 2); }

std::string normalizeIdent(std::string_view ident) {
    // Trim's spaces off, then LCase: an ASCII identifier (a path or a number, as they are) is
    // lowered byte by byte.
    const std::size_t b = ident.find_first_not_of(' ');
    // Without this return, substr would throw for an empty or all-space text.
    if (b == std::string_view::npos) return std::string();
    const std::string_view trimmed = ident.substr(b, ident.find_last_not_of(' ') - b + 1);
    if (!vb::utf8::isAscii(trimmed)) return vb::LCase(trimmed);
    return platform::com::asciiLowerCopy(trimmed);
}

bool isNumericIdent(std::string_view ident) {
    // As IsNumeric reads a text, without making a Variant of it.
    const auto number = vb::parseNumber(ident);
    return number && std::isfinite(*number);
}

std::string idText(double id) { return vb::doubleText(id); }

}  // namespace vorpix::tree
