// BatchReads.cpp - the connection that keeps reads, reads sent ahead, and key lists for a batch's "in".
#include "cms/core/BatchReads.h"

#include <cmath>

#include "cms/core/FewKeys.h"
#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"

namespace vorpix {

std::shared_ptr<platform::ado::Connection> keepingConnection(const platform::com::Variant& conn) {
    if (!conn.isObject()) return nullptr;
    auto c = std::dynamic_pointer_cast<platform::ado::Connection>(conn.asObject());
    return c && c->IsOpen() && c->KeepsReads() ? c : nullptr;
}

bool readsAhead(const platform::com::Variant& conn) {
    auto c = keepingConnection(conn);
    return c && c->ReadsAhead();
}

void readAhead(const platform::com::Variant& conn, const std::vector<std::string>& reads) {
    if (auto c = keepingConnection(conn)) platform::ado::readAhead(*c, reads);
}

std::string sqlTextList(const std::vector<std::string>& keys) {
    // Quoting gives distinct texts distinct quoted forms, so each key is told apart as it is and
    // quoted straight into the list.
    std::vector<std::string_view> distinct(keys.begin(), keys.end());
    firstOfEach(distinct);
    std::string out;
    out.reserve(16 * distinct.size());
    for (std::string_view k : distinct) {
        out.append(out.empty() ? "('" : ", '");
        appendSqlQuoted(out, k);
        out.push_back('\'');
    }
    if (!out.empty()) out += ')';
    return out;
}

std::string sqlIdList(const std::vector<double>& ids) {
    std::vector<double> finite;
    for (double id : ids)
        if (std::isfinite(id)) finite.push_back(id);
    firstOfEach(finite);
    std::string out;
    for (double id : finite) out.append(out.empty() ? "(" : ", ").append(tree::idText(id));
    if (!out.empty()) out += ')';
    return out;
}

std::string partsOf(std::size_t n) {
    std::string out = "(select 0 as part";
    for (std::size_t part = 1; part < n; ++part) out.append(" union all select ").append(std::to_string(part));
    return out += ')';
}

}  // namespace vorpix
