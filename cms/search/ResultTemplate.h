// ResultTemplate.h - rendering the rows, the rank bars and the paging of one results page into the
// results block of a search page's template; internal to the search.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cms/core/HTMLTemplate.h"

namespace platform::asp {
class Server;
class Session;
}  // namespace platform::asp
namespace platform::search {
class ResultSet;
}

namespace vorpix::search {

class ResultTemplate {
public:
    // `block` is the results block; false from hasRows() when it holds no "search_result".
    ResultTemplate(std::shared_ptr<platform::asp::ObjectContext> context, const std::string& block,
                   const std::string& columnList, const std::string& sortOrder);
    bool hasRows() const { return hasRows_; }

    // One shown row of the result set's current row. `document`: a file of the documents folder
    // (else a mirror page); `firstOfSearch`: the first row shown on results page 1.
    void addRow(platform::search::ResultSet& row, const std::string& link, bool document, const std::string& extension,
                bool firstOfSearch);
    // The block filled: paging, range and the rows.
    std::string finish(long page, long perPage, long shown, bool previous, bool next);

private:
    std::shared_ptr<platform::asp::ObjectContext> context_;
    std::shared_ptr<platform::asp::Session> session_;
    std::shared_ptr<platform::asp::Server> server_;
    HTMLTemplate block_;
    bool hasRows_ = false;
    std::string rowText_, barUnit_, spacer_, rows_;
    std::vector<std::string> metaNames_;
    bool rankBars_ = false;
    long rendered_ = 0;
};

}  // namespace vorpix::search
