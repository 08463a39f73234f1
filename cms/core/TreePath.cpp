// TreePath.cpp - tree path arithmetic.
#include "cms/core/TreePath.h"

#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace vorpix::tree {

namespace vb = platform::vb;

std::string parentPath(std::string_view path) {
    long n = vb::Len(path);
    return n > 3 ? vb::Left(path, n - 3) : std::string();
}

long length(std::string_view path) { return vb::Len(path); }

long level(std::string_view path) {
    long n = vb::Len(path) - 5;
    return n >= 0 ? n / 3 : (n - 2) / 3;
}

std::string siteOf(std::string_view path) { return vb::Left(path, 2); }
std::string langOf(std::string_view path) { return vb::Mid(path, 4, 2); }

std::string websiteTreeKey(std::string_view site, std::string_view lang) {
    return "page tree " + vb::LCase(vb::Trim(site)) + "." + vb::LCase(vb::Trim(lang));
}

bool namesPage(double pageId, std::string_view path) { return pageId > 0 && vb::Len(path) > 4; }

bool allowsLevel99(std::string_view path) { return path.find("99") != std::string_view::npos; }
bool inSystemBranch(std::string_view path) { return path.find(".99") != std::string_view::npos; }

std::string lastLevel(std::string_view path) { return vb::Right(path, 2); }

std::string normalizeIdent(std::string_view ident) { return vb::LCase(vb::Trim(ident)); }

bool isNumericIdent(std::string_view ident) { return vb::IsNumeric(vb::Variant(std::string(ident))); }

std::string idText(double id) { return vb::doubleText(id); }

}  // namespace vorpix::tree
