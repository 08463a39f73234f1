// DueWork.h - the work that the servers' folders still owe a change of the database, kept in the
// database (VORPIX_DUE_WORK), where every server of the installation sees it.
//
// A unit of work that changes what a folder must hold (a live page, a tree path, a language, a
// site) records an item inside its own transaction, so the item commits with the change or goes
// with its rollback. After the commit the unit does the work itself and finishes the item; when
// the process dies first, or a server's share refuses, the item stays and whoever takes up the
// items later does the work (every server's host from time to time, publishing, vorpix-index).
// An item for every server names no server; a share that refused leaves an item of its own that
// names its server. The work of an item is always to make the folders agree with what the
// database says now, so taking up an item twice, late, or after a later change is never wrong.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ado/Connection.h"

namespace vorpix::due {

enum class Kind {
    Page,      // one page's search copy: the page (pageId) and the path it had (subject)
    Tree,      // the search copies of every page at or below a tree path (subject)
    Language,  // a language's folders and search copies (subject: its code)
    Site,      // a site's folders and search copies (subject: its code)
};

struct Item {
    std::int64_t id = 0;
    std::string server;  // "" for every server
    Kind kind = Kind::Page;
    std::string subject;
    double pageId = 0;
};

// Records an item for every server on the unit's connection, inside its transaction; answers the
// token that names it afterwards. Raises what the statement raises.
std::string record(platform::ado::Connection& unit, Kind kind, std::string_view subject, double pageId = 0);

// The items recorded under these tokens, or every item when `tokens` is empty; in the order made.
// Items of a kind this version does not know are left out.
std::vector<Item> items(platform::ado::Connection& connection, const std::vector<std::string>& tokens = {});

// The item is done everywhere but on the servers named in `missed`, which get an item each; in
// one transaction on `connection`. False when the item had gone already (another process took it
// up first): nothing is recorded then.
bool finish(platform::ado::Connection& connection, const Item& item, const std::vector<std::string>& missed);

}  // namespace vorpix::due
