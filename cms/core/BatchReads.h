// BatchReads.h - the public road's many single-row reads taken from one read of them all, and
// reads sent ahead together.
//
// While a request's read snapshot keeps its reads (platform/ado Connection.h, keepReadsOf), a
// member about to ask the same read for many pages (one per menu entry or link) reads them all at
// once; each single read, asked later exactly as before, is then answered from those rows. Where
// every statement is a round trip (PostgreSQL), reads that do not wait for each other's answers
// are sent ahead together (readAhead). The members' behaviour and their statements stay as they
// are: only the trips to the engine go.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ado/Connection.h"
#include "platform/com/Variant.h"

namespace vorpix {

// The open connection `conn` holds when it keeps reads now; null otherwise (a connection text,
// no snapshot), when a batch would only cost.
std::shared_ptr<platform::ado::Connection> keepingConnection(const platform::com::Variant& conn);

// Whether reads sent ahead on `conn` are kept now and save round trips; only then are they worth
// writing out.
bool readsAhead(const platform::com::Variant& conn);
// Sends the reads ahead together when that pays (readAhead in platform/ado); nothing otherwise.
void readAhead(const platform::com::Variant& conn, const std::vector<std::string>& reads);

// "('a', 'b')" of texts (quoted, duplicates once) or "(1, 2)" of page ids; "" for no keys.
std::string sqlTextList(const std::vector<std::string>& keys);
std::string sqlIdList(const std::vector<double>& ids);

// The rows of several reads in one: "(select 0 as part union all select 1 ...)" of `n` parts, to be
// cross joined with the rows the reads share and each read's table left joined on its own part
// ("on p.part = 1 and ..."). Each row is then of one part, the other parts' columns empty, and a
// part's key column, set on its rows alone, splits them into its reads (keepReadsOf).
std::string partsOf(std::size_t n);

}  // namespace vorpix
