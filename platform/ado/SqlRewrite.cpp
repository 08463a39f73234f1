// SqlRewrite.cpp - tokenizer and the per-engine adjustments of the system's SQL.
#include "platform/ado/SqlRewrite.h"

#include <algorithm>
#include <array>

#include "platform/com/NoCase.h"

namespace platform::ado::detail {

namespace {

using lexing::isDigit;
using lexing::isSpace;
using lexing::isWordStart;

bool significant(const Token& t) { return t.kind != TokenKind::Space && t.kind != TokenKind::Comment; }
bool isWord(const Token& t, std::string_view w) { return t.kind == TokenKind::Word && com::iequals(t.text, w); }
bool isSymbol(const Token& t, std::string_view s) { return t.kind == TokenKind::Symbol && t.text == s; }
bool isText(const Token& t) { return t.kind == TokenKind::String || t.kind == TokenKind::UnicodeString; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isSpace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && isSpace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::string_view localNow(Engine engine) {
    // The original's GetDate() is the server's local time of the statement.
    return engine == Engine::SQLite ? "datetime('now','localtime')" : "CAST(statement_timestamp() AS timestamp(3))";
}

// "set identity_insert <name> on|off": fills st and answers true.
bool identityInsert(const std::vector<const Token*>& sig, Statement& st) {
    if (sig.size() < 4 || !isWord(*sig[0], "set") || !isWord(*sig[1], "identity_insert")) return false;
    const Token& last = *sig.back();
    if (!isWord(last, "on") && !isWord(last, "off")) return false;
    std::string name;
    for (std::size_t i = 2; i + 1 < sig.size(); ++i) {
        bool wantWord = (i - 2) % 2 == 0;
        if (wantWord ? sig[i]->kind != TokenKind::Word : !isSymbol(*sig[i], ".")) return false;
        name += sig[i]->text;
    }
    if (name.empty() || name.back() == '.') return false;
    st.kind = Statement::Kind::IdentityInsert;
    st.table = name;
    st.on = isWord(last, "on");
    return true;
}

Statement adjust(const std::vector<Token>& toks, std::size_t begin, std::size_t end, Engine engine) {
    Statement st;
    std::vector<const Token*> sig;
    for (std::size_t i = begin; i < end; ++i)
        if (significant(toks[i])) sig.push_back(&toks[i]);
    if (identityInsert(sig, st)) return st;

    auto prevSig = [&](std::size_t i) -> const Token* {
        while (i > begin) {
            --i;
            if (significant(toks[i])) return &toks[i];
        }
        return nullptr;
    };
    auto nextSig = [&](std::size_t i) -> std::size_t {
        for (++i; i < end; ++i)
            if (significant(toks[i])) return i;
        return end;
    };

    std::string out;
    int placeholders = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const Token& t = toks[i];
        if (isSymbol(t, "?") && !(i + 1 < end && toks[i + 1].kind == TokenKind::Number)) {
            // The caller's placeholders, in order: numbered as the engine numbers its own.
            out.append(engine == Engine::SQLite ? "?" : "$").append(std::to_string(++placeholders));
        } else if (t.kind == TokenKind::UnicodeString) {
            out.append(t.text.substr(1));
        } else if (isSymbol(t, "+")) {
            const Token* p = prevSig(i);
            std::size_t n = nextSig(i);
            bool text = (p && isText(*p)) || (n < end && isText(toks[n]));
            out.append(text ? "||" : "+");
        } else if (isWord(t, "getdate")) {
            std::size_t open = nextSig(i);
            std::size_t close = open < end && isSymbol(toks[open], "(") ? nextSig(open) : end;
            if (close < end && isSymbol(toks[close], ")")) {
                out.append(localNow(engine));
                i = close;
            } else {
                out.append(t.text);
            }
        } else {
            out.append(t.text);
        }
    }
    st.text = std::string(trimmed(out));
    return st;
}

bool isClauseWord(const Token& t) {
    static constexpr std::array<std::string_view, 21> words = {
        "where", "order", "group",  "having",    "limit", "offset", "for",   "union",   "except", "intersect", "inner",
        "left",  "right", "full",   "cross",     "join",  "natural", "window", "on",    "fetch",  "using"};
    if (t.kind != TokenKind::Word) return false;
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return com::iequals(t.text, w); });
}

}  // namespace

std::vector<Token> tokenize(std::string_view s, bool blanks) {
    std::vector<Token> out;
    out.reserve(s.size() / (blanks ? 3 : 5) + 8);  // a token is some three bytes on average, with its blank five
    eachToken(s, [&](const Token& t) {
        if (blanks || t.kind != TokenKind::Space) out.push_back(t);
    });
    return out;
}

namespace {
// Whether `word` (lower case) starts at i, without regard to case.
bool wordAt(std::string_view s, std::size_t i, std::string_view word) {
    return s.size() - i >= word.size() && com::iequals(s.substr(i, word.size()), word);
}

// Whether the text is one statement that no adjustment touches, so that it passes as it is
// (trimmed): nothing that could end a statement, join texts, start a comment or a Unicode
// literal, and no word that is adjusted. Conservative: a text that merely might need an
// adjustment takes the tokenizer's way.
bool passesAsItIs(std::string_view sql) {
    // The bytes that may begin something to adjust; every other byte is passed with one look. A
    // Unicode literal is looked for at its quote, the letters N and I being everywhere.
    static constexpr auto interesting = [] {
        std::array<bool, 256> t{};
        for (unsigned char c : std::string_view(";+gGiI-/'?")) t[c] = true;
        return t;
    }();
    auto lower = com::asciiLower;
    const auto* bytes = reinterpret_cast<const unsigned char*>(sql.data());
    const std::size_t n = sql.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Past the bytes that begin nothing, four at a look.
        while (i + 4 <= n && !(interesting[bytes[i]] | interesting[bytes[i + 1]] | interesting[bytes[i + 2]] |
                               interesting[bytes[i + 3]]))
            i += 4;
        while (i < n && !interesting[bytes[i]]) ++i;
        if (i == n) break;
        const char c = sql[i];
        if (c == ';' || c == '?') return false;
        // A "+" is adjusted only next to a text literal: one whose neighbours, past blanks, are
        // no quote (nor N') is addition (the hit count's "hits + 1") and passes as it is.
        if (c == '+') {
            std::size_t b = i, a = i + 1;
            while (b > 0 && isSpace(static_cast<unsigned char>(sql[b - 1]))) --b;
            while (a < sql.size() && isSpace(static_cast<unsigned char>(sql[a]))) ++a;
            if (b > 0 && sql[b - 1] == '\'') return false;
            if (a < sql.size() && sql[a] == '\'') return false;
            if (a + 1 < sql.size() && (sql[a] == 'N' || sql[a] == 'n') && sql[a + 1] == '\'') return false;
            continue;
        }
        // N' starts a Unicode literal unless the N goes on a word or a literal's text ("lang = 'en'").
        if (c == '\'') {
            if (i > 0 && lower(sql[i - 1]) == 'n') {
                auto p = i > 1 ? static_cast<unsigned char>(sql[i - 2]) : 0;
                if (!(isWordStart(p) || p == '$') || p == 0) return false;
            }
            continue;
        }
        if (i + 1 >= sql.size()) continue;
        const char d = sql[i + 1];
        if ((c == 'g' || c == 'G') && lower(d) == 'e' && wordAt(sql, i, "getdate")) return false;
        if ((c == 'i' || c == 'I') && lower(d) == 'd' && wordAt(sql, i, "identity_insert")) return false;
        if ((c == '-' && d == '-') || (c == '/' && d == '*')) return false;
    }
    return true;
}
}  // namespace

std::vector<Statement> rewrite(std::string_view sql, Engine engine) {
    // Most of the system's reads need no adjustment; they are not split into tokens at all.
    if (passesAsItIs(sql)) {
        std::string_view text = trimmed(sql);
        if (text.empty()) return {};
        std::vector<Statement> one(1);  // made in place: a list of one would be copied
        one[0].text.assign(text);
        return one;
    }
    std::vector<Token> toks = tokenize(sql);
    std::vector<Statement> out;
    std::size_t begin = 0;
    auto flush = [&](std::size_t end) {
        bool any = std::any_of(toks.begin() + static_cast<std::ptrdiff_t>(begin),
                               toks.begin() + static_cast<std::ptrdiff_t>(end), significant);
        if (any) out.push_back(adjust(toks, begin, end, engine));
        begin = end + 1;
    };
    for (std::size_t i = 0; i < toks.size(); ++i)
        if (isSymbol(toks[i], ";") && toks[i].depth <= 0) flush(i);
    flush(toks.size());
    return out;
}

std::optional<std::string> oneQuery(std::string_view sql, Engine engine) {
    auto statements = rewrite(sql, engine);
    if (statements.size() != 1 || statements[0].kind != Statement::Kind::Sql) return std::nullopt;
    return std::move(statements[0].text);
}

std::shared_ptr<const std::string> adjustedQuery(HashedText sql, Engine engine) {
    // A few hundred texts each, the one used longer ago making room: texts with values written
    // into them (ids) pass through without making the thread's keeping grow, and the texts of
    // the pages asked now are kept however many pages were asked before.
    using Kept = RecentTexts<std::shared_ptr<const std::string>>;  // null: not one query
    thread_local std::array<Kept, 2> byEngine;
    Kept& kept = byEngine[engine == Engine::SQLite ? 0 : 1];
    if (const auto* seen = kept.find(sql)) return *seen;
    auto query = oneQuery(sql.text, engine);
    auto adjusted = query ? std::make_shared<const std::string>(std::move(*query)) : nullptr;
    kept.keep(sql, adjusted);
    return adjusted;
}

SelectShape analyseSelect(std::string_view statement) {
    SelectShape shape;
    std::vector<Token> toks = tokenize(statement);
    std::vector<std::size_t> sig;
    for (std::size_t i = 0; i < toks.size(); ++i)
        if (significant(toks[i])) sig.push_back(i);
    if (sig.empty() || !isWord(toks[sig[0]], "select")) return shape;

    std::size_t k = 1;  // index into sig
    for (; k < sig.size(); ++k) {
        const Token& t = toks[sig[k]];
        if (t.depth != 0) continue;
        if (isWord(t, "distinct") || isWord(t, "top")) return shape;
        if (isWord(t, "from")) break;
    }
    if (k >= sig.size() || k == 1) return shape;
    const Token& from = toks[sig[k]];
    shape.fromOffset = static_cast<std::size_t>(from.text.data() - statement.data());
    std::size_t listBegin = static_cast<std::size_t>(toks[sig[0]].text.data() - statement.data()) + toks[sig[0]].text.size();
    shape.selectList = std::string(trimmed(statement.substr(listBegin, shape.fromOffset - listBegin)));

    // The table: a plain or dotted name.
    std::size_t t = k + 1;
    if (t >= sig.size() || toks[sig[t]].kind != TokenKind::Word || isClauseWord(toks[sig[t]])) return shape;
    std::size_t itemBegin = sig[t], itemEnd = sig[t];
    shape.table = std::string(toks[sig[t]].text);
    while (t + 2 < sig.size() && isSymbol(toks[sig[t + 1]], ".") && toks[sig[t + 2]].kind == TokenKind::Word) {
        shape.table += "." + std::string(toks[sig[t + 2]].text);
        t += 2;
        itemEnd = sig[t];
    }
    ++t;
    shape.qualifier = shape.table;
    // An alias, with or without AS.
    if (t < sig.size() && isWord(toks[sig[t]], "as")) ++t;
    if (t < sig.size() && toks[sig[t]].kind == TokenKind::Word && !isClauseWord(toks[sig[t]])) {
        shape.qualifier = std::string(toks[sig[t]].text);
        itemEnd = sig[t];
        ++t;
    }
    // What follows must be one of the clauses of a single-table read, and nothing at the top level
    // may join, group or combine.
    if (t < sig.size()) {
        const Token& next = toks[sig[t]];
        if (!(isWord(next, "where") || isWord(next, "order") || isWord(next, "limit") || isWord(next, "offset") ||
              isWord(next, "for") || isWord(next, "fetch")))
            return shape;
    }
    for (std::size_t r = t; r < sig.size(); ++r) {
        const Token& x = toks[sig[r]];
        if (x.depth != 0) continue;
        if (isWord(x, "group") || isWord(x, "having") || isWord(x, "union") || isWord(x, "except") ||
            isWord(x, "intersect") || isWord(x, "join"))
            return shape;
    }
    std::size_t a = static_cast<std::size_t>(toks[itemBegin].text.data() - statement.data());
    std::size_t b = static_cast<std::size_t>(toks[itemEnd].text.data() - statement.data()) + toks[itemEnd].text.size();
    shape.fromItem = std::string(statement.substr(a, b - a));
    shape.keyed = true;
    return shape;
}

std::string withRowKey(std::string_view statement, const SelectShape& shape, std::string_view keyColumn) {
    std::string out(trimmed(statement.substr(0, shape.fromOffset)));
    out += ", " + shape.qualifier + "." + std::string(keyColumn) + " AS " + std::string(kRowKeyColumn) + " ";
    out += statement.substr(shape.fromOffset);
    return out;
}

std::optional<std::string> withCondition(std::string_view statement, std::string_view condition) {
    std::vector<Token> toks = tokenize(statement);
    std::vector<std::size_t> sig;
    for (std::size_t i = 0; i < toks.size(); ++i)
        if (significant(toks[i])) sig.push_back(i);
    if (sig.empty() || !(isWord(toks[sig[0]], "update") || isWord(toks[sig[0]], "delete"))) return std::nullopt;
    auto offset = [&](const Token& t) { return static_cast<std::size_t>(t.text.data() - statement.data()); };
    // The top-level WHERE and what ends its condition (RETURNING, or the statement's end).
    std::optional<std::size_t> where, end;
    for (std::size_t k = 1; k < sig.size(); ++k) {
        const Token& t = toks[sig[k]];
        if (t.depth != 0) continue;
        if (isSymbol(t, ";")) return std::nullopt;  // more than one statement
        if (isWord(t, "where") && !where) {
            if (k + 1 < sig.size() && isWord(toks[sig[k + 1]], "current")) return std::nullopt;  // a cursor's row
            where = k;
        } else if (isWord(t, "returning") && !end) {
            end = k;
        }
    }
    if (where && end && *end < *where) return std::nullopt;
    // The condition ends with its last token, before any comment or RETURNING that follows.
    const std::size_t last = end ? *end - 1 : sig.size() - 1;
    const std::size_t stop = offset(toks[sig[last]]) + toks[sig[last]].text.size();
    std::string out;
    out.reserve(statement.size() + condition.size() + 16);
    if (where) {
        const std::size_t after = offset(toks[sig[*where]]) + toks[sig[*where]].text.size();
        if (*where == last) return std::nullopt;  // a WHERE without a condition
        out.append(statement.substr(0, after)).append(" (");
        out.append(trimmed(statement.substr(after, stop - after))).append(") and ").append(condition);
    } else {
        out.append(statement.substr(0, stop)).append(" where ").append(condition);
    }
    out.append(statement.substr(stop));
    return out;
}
bool isPlainName(std::string_view name) {
    if (name.empty() || name.front() == '.' || name.back() == '.') return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        auto c = static_cast<unsigned char>(name[i]);
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (i > 0 && isDigit(c)) ||
                  (c == '.' && name[i - 1] != '.');
        if (!ok) return false;
    }
    return true;
}

}  // namespace platform::ado::detail
