// WholeDatabase.h - a PostgreSQL database of a test's own on the test server (VORPIX_PG_CONN),
// for what works on a whole database (a dump and its restore, a recipe handed a connection text),
// where TestDatabase's schema of its own does not serve; dropped with the object.
#pragma once

#include <string>

namespace vorpix::testsupport {

class WholeDatabase {
public:
    // `suffix` tells apart the databases of one test process.
    explicit WholeDatabase(const std::string& suffix);
    ~WholeDatabase();
    WholeDatabase(const WholeDatabase&) = delete;
    WholeDatabase& operator=(const WholeDatabase&) = delete;

    // Its keyword connection text (the server's with its own dbname=, no quotes in it); empty
    // when there is no server, or its text is a URL or names no dbname=.
    const std::string& connectionText() const { return text_; }

private:
    std::string server_, name_, text_;
};

}  // namespace vorpix::testsupport
