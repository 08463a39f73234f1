// GeneratedPages.h - the demo's website grown to a real site's size: pages written many rows a
// statement in one transaction, and a generated tree of any number of pages below one section.
//
// A page goes into both page tables (published, online, in menus) with its live group row (0: it
// inherits its parent's access) and, when it has one, its live body: the rows the public road
// reads. Loading 100,000 pages this way takes seconds on either engine, where appending rows one by
// one through a recordset takes minutes.
#pragma once

#include <string>
#include <vector>

namespace platform::ado {
class Connection;
}

namespace webhost::demo {

struct GeneratedPage {
    int id = 0;
    std::string nodeId;  // its tree path; the parent is the path less its last 3 characters
    int orderId = 0;
    std::string title;
    std::string type = "P";
    bool inMenu = true;
    bool breadcrumb = true;
    std::string body;    // the page's body 1; none when empty
};

// Collects pages and writes them many rows a statement, on the caller's connection and inside the
// caller's transaction. Values are quoted; a failure raises the data layer's error.
class PageBatch {
public:
    explicit PageBatch(platform::ado::Connection& connection) : connection_(connection) {}
    PageBatch(const PageBatch&) = delete;
    PageBatch& operator=(const PageBatch&) = delete;

    void add(const GeneratedPage& page);
    // Writes what is collected; call it before the transaction ends.
    void flush();

    // The tables a page's rows go into.
    static const std::vector<std::string>& tables();

private:
    platform::ado::Connection& connection_;
    std::vector<std::string> rows_[4];  // the values of each table's rows not written yet, as tables() lists them
    std::size_t pending_ = 0;
};

struct GeneratedTree {
    int pages = 0;          // the pages added, the section included
    int sectionId = 0;      // page id of the section
    std::string section;    // its tree path
    int deepPageId = 0;     // the first page three levels below the section (four below the website)
    std::string deepPage;   // its tree path; empty when the tree is too small to reach that deep
};

// The first page id of the generated tree; its pages are numbered on from there.
inline constexpr int kFirstGeneratedPageId = 1000;

// Adds `pages` pages (at least 1) below the demo's website 01.en in one transaction: the section
// 01.en.20 and below it a tree three levels deep, each level filled before the next with the same
// number of children under every page (the fewest that hold them all), each page with a short body
// linking to its parent by path and to the section by id. Then, on a database server, the
// planner's figures are gathered as an installation gathers them. Raises the data layer's error;
// nothing is added then.
GeneratedTree addGeneratedTree(platform::ado::Connection& connection, int pages);

}  // namespace webhost::demo
