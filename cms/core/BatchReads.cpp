// BatchReads.cpp - the connection that keeps reads, reads sent ahead, and key lists for a batch's "in".
#include "cms/core/BatchReads.h"

#include <algorithm>
#include <cmath>

#include "cms/core/FewKeys.h"
#include "cms/core/Quoting.h"
#include "cms/core/TreePath.h"
#include "platform/com/NoCase.h"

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

std::string anyOf(const std::string& select, const std::vector<std::string>& conditions) {
    std::size_t size = 0;
    for (const auto& c : conditions) size += 7 + select.size() + c.size();
    std::string out;
    out.reserve(size);  // built once, without growing
    for (const auto& c : conditions) out.append(out.empty() ? "" : " union ").append(select).append(c);
    return out;
}

std::string partsOf(std::size_t n) {
    std::string out = "(select 0 as part";
    for (std::size_t part = 1; part < n; ++part) out.append(" union all select ").append(std::to_string(part));
    return out += ')';
}

std::string foldedReads(const std::vector<FoldedRead>& reads) {
    std::vector<std::string> names;  // of the reads so far, each once
    auto named = [&](const std::vector<std::string>& columns, const std::string& name) {
        return std::any_of(columns.begin(), columns.end(),
                           [&](const std::string& c) { return platform::com::iequals(c, name); });
    };
    std::string sql;
    for (std::size_t part = 0; part < reads.size(); ++part) {
        const FoldedRead& read = reads[part];
        std::vector<std::string> added;
        for (const auto& c : read.columns)
            if (!named(names, c) && !named(added, c)) added.push_back(c);
        std::string before, own = "select " + std::to_string(part) + " as part";
        if (part > 0 && added.empty()) {
            before = sql + " union all ";  // every column typed by the reads before
        } else if (part > 0) {
            // The reads before, their columns as they were and this one's new ones empty.
            before = "select x.part";
            for (const auto& c : names) before.append(", x.").append(c);
            for (const auto& c : added) before.append(", null as ").append(c);
            before.append(" from (").append(sql).append(") x union all ");
        }
        names.insert(names.end(), added.begin(), added.end());
        for (const auto& c : names) own.append(", ").append(named(read.columns, c) ? "r." + c : "null").append(" as ").append(c);
        sql = before + own + " from (" + read.sql + ") r";
    }
    return sql;
}

void keepFoldedReads(platform::ado::Connection& connection, const std::string& folded,
                     const std::vector<FoldedRead>& reads) {
    if (!connection.ReadsAhead()) return;
    // Parts are whole numbers the engine answers exactly: a read without rows has none.
    for (std::size_t part = 0; part < reads.size(); ++part)
        platform::ado::keepReadsOf(
            connection, folded, "part", reads[part].columns, {std::to_string(part)},
            [&](const std::string&) { return reads[part].sql; }, platform::ado::KeptRows::All,
            platform::ado::Absent::NoRows);
}

}  // namespace vorpix
