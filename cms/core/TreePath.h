// TreePath.h - arithmetic on tree paths and page identifiers, without the database.
//
// A tree path is the site code, ".", the language code, then "." and two digits per level
// ("01.en.02.05"); ".99" holds a website's system branch. These helpers are the one place where
// the lengths, parents, levels and codes of a path are worked out; lengths count characters.
#pragma once

#include <string>
#include <string_view>

namespace vorpix::tree {

// The path less its last three characters: the parent's path ("" when it is that short).
std::string parentPath(std::string_view path);

// Number of characters.
long length(std::string_view path);

// (length - 5) / 3 rounded down: 0 for a website root, 1 for its children.
long level(std::string_view path);

// The site code (first two characters) and the language code (characters 4 and 5).
std::string siteOf(std::string_view path);
std::string langOf(std::string_view path);
// The name under which a website's page tree is held against other writers (UnitOfWork.h): every
// unit that decides from the website's pages holds it, so they run one after the other.
std::string websiteTreeKey(std::string_view site, std::string_view lang);

// A resolved identifier names a page when its id is above 0 and its path is longer than 4.
bool namesPage(double pageId, std::string_view path);

// "99" anywhere: a website's system branch or a path of site 99 (such parents may give out 99).
bool allowsLevel99(std::string_view path);
// ".99" anywhere: the path lies in a system branch.
bool inSystemBranch(std::string_view path);

// The last two characters of a path (its own level number), as text.
std::string lastLevel(std::string_view path);

// A page identifier as every member takes it: trimmed and lower-cased.
std::string normalizeIdent(std::string_view ident);
// True when the identifier reads as a number, i.e. is a page id rather than a tree path.
bool isNumericIdent(std::string_view ident);

// A page id as SQL and addresses write it: the shortest decimal text, digits only for a whole
// number ("42", not "42.0").
std::string idText(double id);

}  // namespace vorpix::tree
