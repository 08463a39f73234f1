// BatchReads.cpp - the connection that keeps reads, reads sent ahead, and key lists for a batch's "in".
#include "cms/core/BatchReads.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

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

namespace {
template <typename Keys, typename Text>
std::string sqlInList(const Keys& keys, Text&& text) {
    std::string out;
    std::unordered_set<std::string> seen;
    seen.reserve(keys.size());
    for (const auto& k : keys) {
        const auto [it, fresh] = seen.insert(text(k));
        if (fresh) out.append(out.empty() ? "(" : ", ").append(*it);
    }
    if (!out.empty()) out += ')';
    return out;
}
}  // namespace

std::string sqlTextList(const std::vector<std::string>& keys) {
    // Quoting gives distinct texts distinct quoted forms, so each key is told apart as it is and
    // quoted straight into the list.
    // A handful of keys (the usual list) is told apart by looking at those before.
    constexpr std::size_t kFew = 16;
    std::string out;
    std::unordered_set<std::string_view> seen;
    if (keys.size() > kFew) seen.reserve(keys.size());
    out.reserve(16 * keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string& k = keys[i];
        if (keys.size() > kFew ? !seen.insert(k).second
                               : std::find(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(i), k) !=
                                     keys.begin() + static_cast<std::ptrdiff_t>(i))
            continue;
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
    return sqlInList(finite, [](double id) { return tree::idText(id); });
}

std::string anyOf(const std::string& select, const std::vector<std::string>& conditions) {
    std::string out;
    for (const auto& c : conditions) out.append(out.empty() ? "" : " union ").append(select).append(c);
    return out;
}

}  // namespace vorpix
