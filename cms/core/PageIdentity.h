// PageIdentity.h - page ids and tree paths: the one implementation behind getNodeId, getPageId and
// the tree-path members of every class that carries them (cManager, cServer, HTMLTemplate,
// Template, StyleSheet, BaseTemplate, and the page lookups of the content modules).
//
// Every function runs on the connection it is given (the caller's `connect` value: an open
// connection or a connection text), reads the page tables and writes nothing. Conversions
// between page id and tree path always read the design copy. A page, path or row that does not
// exist is no error: the answer is "", -1 or false. Any failure raises 40000 with the member's
// own text ("Error in function getNodeId !" and so on), CR LF and the inner description, so a
// class's member can simply answer what these answer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/Variant.h"

namespace vorpix::identity {

using platform::com::Variant;

// The tree path of a design page; "" for an id of 0 or less (no query) or one without a row.
std::string getNodeId(const Variant& conn, double pageId);
// The page id of a design tree path (trimmed, case kept); -1 for an empty path (no query) or one
// without a row.
double getPageId(const Variant& conn, std::string_view nodeId);
// The reads behind them (a batch may answer them: BatchReads.h).
std::string nodeIdQuery(double pageId);
std::string pageIdQuery(std::string_view path);

// A page identifier resolved: trimmed and lower-cased; a number is the page id and its path comes
// from getNodeId, any other text is the path and its id comes from getPageId.
struct PageRef {
    double pageId = -1;
    std::string nodeId;
    bool namesPage() const;  // id above 0 and path longer than 4 characters
};
PageRef resolve(const Variant& conn, std::string_view pageIdent);
// Only the path (a number through getNodeId, other text as it is), without looking up the id.
std::string nodeIdOf(const Variant& conn, std::string_view pageIdent);
// Only the id (a number as it is, other text through getPageId).
double pageIdOf(const Variant& conn, std::string_view pageIdent);

// Design copy for mode "D" (as the member prepares it), the live copy otherwise.
std::string pagesTable(std::string_view preparedMode);
// A page's on/off column (online, dynMenu) as the page tests read it: set only when it holds 1;
// NULL, like any other value, is not set.
bool flagIsSet(const Variant& flag);

// A free tree path directly below the parent ("" when none or the parent is no design page).
std::string getNewChild(const Variant& conn, std::string_view parentIdent);
// A free sort position for the path; -1 when none.
std::int16_t getNewOrderId(const Variant& conn, std::string_view pageIdent);
// The page exists in the chosen copy; the mode is upper-cased, not trimmed.
bool isPage(const Variant& conn, std::string_view pageIdent, std::string_view mode = "L");
// A sibling below the parent already has the title (the page pageIdent itself left out).
bool isPageTitle(const Variant& conn, std::string_view parentIdent, std::string_view title,
                 std::string_view mode = "", std::string_view pageIdent = "");
// The page a link to pageIdent leads to: folders lead to their first child by sort position;
// -1 not found, -2 found but off line (live copy).
double getPgId(const Variant& conn, std::string_view pageIdent, std::string_view mode);

}  // namespace vorpix::identity
