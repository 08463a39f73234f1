// BoundValues.cpp - taking a statement's values out of its text, and spreading lists bound whole.
#include "platform/ado/BoundValues.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>

#include "platform/ado/AdoError.h"
#include "platform/ado/DateText.h"
#include "platform/ado/HashedText.h"
#include "platform/ado/SqlRewrite.h"
#include "platform/com/NoCase.h"

namespace platform::ado::detail {

namespace {

bool isWord(const Token& t, std::string_view w) { return t.kind == TokenKind::Word && com::iequals(t.text, w); }
bool isSymbol(const Token& t, std::string_view s) { return t.kind == TokenKind::Symbol && t.text == s; }

bool isComparison(const Token& t) {
    if (t.kind != TokenKind::Symbol) return false;
    const std::string_view s = t.text;
    return s == "=" || s == "<>" || s == "!=" || s == "<" || s == ">" || s == "<=" || s == ">=";
}

// Reads and writes of rows; every other statement (transactions, settings, definitions) as given.
bool rowStatement(std::string_view sql) {
    std::size_t i = 0;
    while (i < sql.size() && (sql[i] == ' ' || sql[i] == '\t' || sql[i] == '\r' || sql[i] == '\n')) ++i;
    const std::string_view word = sql.substr(i, 6);
    if (sql.size() > i + 6) {
        const char after = sql[i + 6];
        if ((after >= 'a' && after <= 'z') || (after >= 'A' && after <= 'Z') || after == '_') return false;
    }
    return com::iequals(word, "select") || com::iequals(word, "insert") || com::iequals(word, "update") ||
           com::iequals(word, "delete");
}

// A literal that may be taken out: a closed text literal, or a whole number of 32 bits written in
// digits alone.
enum class Literal { None, Text, Number };

Literal literalOf(const Token& t) {
    if (t.kind == TokenKind::String) return t.text.size() >= 2 && t.text.back() == '\'' ? Literal::Text : Literal::None;
    if (t.kind != TokenKind::Number || t.text.size() > 10) return Literal::None;
    for (char c : t.text)
        if (c < '0' || c > '9') return Literal::None;
    std::int64_t v = 0;
    std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
    return v <= std::numeric_limits<std::int32_t>::max() ? Literal::Number : Literal::None;
}

com::Variant valueOf(const Token& t, Literal kind) {
    if (kind == Literal::Number) {
        std::int32_t v = 0;
        std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
        return com::Variant(v);
    }
    std::string text;
    text.reserve(t.text.size() - 2);
    for (std::size_t i = 1; i + 1 < t.text.size(); ++i) {
        text.push_back(t.text[i]);
        if (t.text[i] == '\'') ++i;  // a doubled quote is one
    }
    return com::Variant(std::move(text));
}

// A value as an element of PostgreSQL's array text.
void appendArrayElement(std::string& out, const com::Variant& v) {
    switch (v.type()) {
    case com::VarType::Empty:
    case com::VarType::Null: out += "NULL"; return;
    case com::VarType::Boolean: out += v.asBool() ? "1" : "0"; return;
    case com::VarType::Integer: out += std::to_string(v.asInteger()); return;
    case com::VarType::Long: out += std::to_string(v.asLong()); return;
    case com::VarType::Double: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.17g", v.asDouble());
        out += buf;
        return;
    }
    case com::VarType::Date: out += '"' + dateToText(v.asDate()) + '"'; return;
    case com::VarType::String:
        out += '"';
        for (char c : v.asString()) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
        return;
    default: raiseAdoError(adoerr::kDataConversion, "ado.Field", v.typeName() + " cannot be bound in a list");
    }
}

// `count` values (the i-th `valueAt(i)`) as PostgreSQL's array text.
template <class ValueAt>
std::string arrayText(std::size_t count, ValueAt valueAt) {
    std::string array = "{";
    for (std::size_t i = 0; i < count; ++i) {
        if (i) array += ',';
        appendArrayElement(array, valueAt(i));
    }
    array += '}';
    return array;
}
std::string arrayText(const com::VariantArray& items) {
    return arrayText(items.size(), [&](std::size_t i) -> const com::Variant& { return items[i]; });
}

bool wholeNumbers(const com::VariantArray& items) {
    for (const auto& v : items)
        if (v.type() != com::VarType::Long && v.type() != com::VarType::Integer) return false;
    return !items.empty();
}

// SQLite's lengths of a list taken out: each list takes the least of them that holds it.
std::size_t paddedLength(std::size_t n) {
    std::size_t length = 1;
    while (length < n) length *= 2;
    return length;
}

// Where a value taken out comes from: the literal (numbered in the text's order) it is, or on
// PostgreSQL the `count` literals from `first` that its array holds.
struct ValueSource {
    std::uint32_t first = 0, count = 1;
    bool array = false;
};

class Binder {
public:
    Binder(std::string_view sql, const Params& params, Engine engine, std::vector<Token> toks)
        : sql_(sql), params_(params), engine_(engine), toks_(std::move(toks)) {}

    // The literals that may be taken out, in the text's order, by their tokens' places; where each
    // value run() took out comes from, and the bytes of the text it replaced.
    void numberLiterals(std::vector<std::uint32_t> literalOfToken) { literalOfToken_ = std::move(literalOfToken); }
    const std::vector<ValueSource>& sources() const { return sources_; }
    const std::vector<Token>& tokens() const { return toks_; }
    struct Replaced {
        std::size_t begin, end, by;  // the bytes replaced, and the length of their replacement
    };
    const std::vector<Replaced>& replaced() const { return replaced_; }

    std::optional<BoundStatement> run() {
        for (std::size_t i = 0; i < toks_.size(); ++i) {
            const Token& t = toks_[i];
            if (t.kind == TokenKind::Comment) return none();
            // "$" begins a placeholder or, followed by anything else, a dollar quote.
            if (isSymbol(t, "$") && !(adjacent(i) && toks_[i + 1].kind == TokenKind::Number)) return none();
        }
        out_.values = params_;
        out_.types.assign(params_.size(), BoundType::Inferred);
        std::size_t copied = 0;  // bytes of the text written out so far
        for (std::size_t k = 0; k < toks_.size(); ++k) {
            Cut cut;
            if (!list(k, cut) && !scalar(k, cut)) continue;
            if (!changed_) out_.text.reserve(sql_.size() + 16);
            out_.text.append(sql_.substr(copied, cut.begin - copied)).append(cut.replacement);
            if (!literalOfToken_.empty()) replaced_.push_back({cut.begin, cut.end, cut.replacement.size()});
            copied = cut.end;
            k = cut.lastSig;
            changed_ = true;
        }
        for (std::size_t n = 0; n < params_.size(); ++n) {
            if (!params_[n].isArray() || spread_[n]) continue;
            if (engine_ != Engine::PostgreSQL)
                raiseAdoError(adoerr::kDataConversion, "ado.Field", "a list of values is bound only as the whole of an \"in (...)\"");
            // PostgreSQL takes it elsewhere too, as one array value (`unnest(cast(? as text[]))`).
            const com::VariantArray& items = params_[n].asArray();
            out_.types[n] = wholeNumbers(items) ? BoundType::IntegerArray : BoundType::Inferred;
            out_.values[n] = com::Variant(arrayText(items));
            changed_ = true;
        }
        if (!changed_) return std::nullopt;
        out_.text.append(sql_.substr(copied));
        return std::move(out_);
    }

private:
    struct Cut {
        std::size_t begin = 0, end = 0;  // bytes of the text replaced
        std::size_t lastSig = 0;         // the last significant token replaced
        std::string replacement;
    };

    std::optional<BoundStatement> none() {
        for (const auto& p : params_)
            if (p.isArray())
                raiseAdoError(adoerr::kDataConversion, "ado.Field", "a list of values is bound only as the whole of an \"in (...)\"");
        return std::nullopt;
    }

    const Token& sig(std::size_t k) const { return toks_[k]; }
    // Whether the token after k follows it without a blank between.
    bool adjacent(std::size_t k) const {
        return k + 1 < toks_.size() && toks_[k].text.data() + toks_[k].text.size() == toks_[k + 1].text.data();
    }
    std::size_t begin(std::size_t k) const { return static_cast<std::size_t>(sig(k).text.data() - sql_.data()); }
    std::size_t end(std::size_t k) const { return begin(k) + sig(k).text.size(); }

    std::string placeholder(std::size_t n) const { return (engine_ == Engine::SQLite ? "?" : "$") + std::to_string(n); }
    std::string add(com::Variant v, BoundType type, ValueSource from = {}) {
        out_.values.push_back(std::move(v));
        out_.types.push_back(type);
        if (!literalOfToken_.empty()) sources_.push_back(from);
        return placeholder(out_.values.size());
    }
    ValueSource literalAt(std::size_t k, std::size_t count = 1, bool array = false) const {
        return literalOfToken_.empty() ? ValueSource{}
                                       : ValueSource{literalOfToken_[k], static_cast<std::uint32_t>(count), array};
    }

    // The caller's placeholder at k (its number, from 1), if it is one.
    std::optional<std::size_t> ownPlaceholder(std::size_t k) const {
        if (!adjacent(k) || !(isSymbol(sig(k), "?") || isSymbol(sig(k), "$")) ||
            sig(k + 1).kind != TokenKind::Number)
            return std::nullopt;
        std::size_t n = 0;
        const auto text = sig(k + 1).text;
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (ec != std::errc() || p != text.data() + text.size() || n == 0 || n > params_.size()) return std::nullopt;
        return n;
    }

    // A literal alone on the right of a comparison.
    bool scalar(std::size_t k, Cut& cut) {
        if (k == 0 || !isComparison(sig(k - 1))) return false;
        const Literal kind = literalOf(sig(k));
        if (kind == Literal::None) return false;
        // A number followed by a dot or a word is part of something else.
        if (kind == Literal::Number && adjacent(k) && toks_[k + 1].kind == TokenKind::Word) return false;
        cut.begin = begin(k);
        cut.end = end(k);
        cut.lastSig = k;
        cut.replacement =
            add(valueOf(sig(k), kind), kind == Literal::Number ? BoundType::Integer : BoundType::Inferred, literalAt(k));
        return true;
    }

    // Whether what "in" tests at k is a plain column (a name, maybe qualified) standing where a
    // condition starts: rewritten as a comparison with "any", it then means the same.
    bool plainOperand(std::size_t in) const {
        std::size_t k = in;
        if (k == 0) return false;
        --k;
        if (sig(k).kind != TokenKind::Word && sig(k).kind != TokenKind::QuotedName) return false;
        if (k >= 2 && isSymbol(sig(k - 1), ".")) k -= 2;
        if (k == 0) return false;
        const Token& before = sig(k - 1);
        return isWord(before, "where") || isWord(before, "and") || isWord(before, "or") || isWord(before, "on") ||
               isWord(before, "when") || isSymbol(before, "(");
    }

    // "in (...)" of literals alike, or of one placeholder bound to an array.
    bool list(std::size_t k, Cut& cut) {
        if (!isWord(sig(k), "in") || k + 2 >= toks_.size() || !isSymbol(sig(k + 1), "(")) return false;
        const bool negated = k > 0 && isWord(sig(k - 1), "not");
        const std::size_t first = negated ? k - 1 : k;
        com::VariantArray items;
        std::size_t own = 0;  // the caller's array's number, if the list is one
        std::size_t close = 0;
        if (auto n = ownPlaceholder(k + 2); n && k + 4 < toks_.size() && isSymbol(sig(k + 4), ")")) {
            if (!params_[*n - 1].isArray()) return false;
            own = *n;
            items = params_[own - 1].asArray();
            close = k + 4;
        } else {
            Literal kind = Literal::None;
            std::size_t at = k + 2;
            for (;; at += 2) {
                if (at + 1 >= toks_.size()) return false;
                const Literal here = literalOf(sig(at));
                if (here == Literal::None || (kind != Literal::None && here != kind)) return false;
                kind = here;
                items.push_back(valueOf(sig(at), here));
                if (items.size() > kMaxBoundList) return false;
                if (isSymbol(sig(at + 1), ")")) break;
                if (!isSymbol(sig(at + 1), ",")) return false;
            }
            close = at + 1;
        }
        cut.begin = begin(first);
        cut.end = end(close);
        cut.lastSig = close;
        if (engine_ == Engine::PostgreSQL) {
            if (!plainOperand(first)) return false;
            std::string array = arrayText(items);
            const BoundType type = wholeNumbers(items) ? BoundType::IntegerArray : BoundType::Inferred;
            std::string mark;
            if (own) {
                out_.values[own - 1] = com::Variant(std::move(array));
                out_.types[own - 1] = type;
                spread_[own - 1] = true;
                mark = placeholder(own);
            } else {
                mark = add(com::Variant(std::move(array)), type, literalAt(k + 2, items.size(), true));
            }
            cut.replacement = std::string(negated ? "<> all(" : "= any(") + mark + ")";
            return true;
        }
        if (!own && !negated && alternatives(first, close, items, cut)) return true;
        // SQLite: one value each, the list padded with its last one. A caller's array takes its own
        // place with its first value (every place numbered must be named in the text); an empty one
        // names it in a list of no rows.
        std::string marks;
        const std::size_t length = items.empty() ? 0 : paddedLength(items.size());
        for (std::size_t n = 0; n < length; ++n) {
            const com::Variant& item = items[n < items.size() ? n : items.size() - 1];
            const BoundType type = item.type() == com::VarType::Long ? BoundType::Integer : BoundType::Inferred;
            marks += n ? ", " : "";
            if (own && n == 0) {
                out_.values[own - 1] = item;
                out_.types[own - 1] = type;
                marks += placeholder(own);
            } else {
                marks += add(item, type, literalAt(k + 2 + 2 * (n < items.size() ? n : items.size() - 1)));
            }
        }
        if (own) {
            spread_[own - 1] = true;
            if (items.empty()) {
                out_.values[own - 1] = com::Variant(com::Null);
                marks = "select " + placeholder(own) + " where 0";
            }
        }
        cut.replacement = std::string(negated ? "not in (" : "in (") + marks + ")";
        return true;
    }

    // SQLite answers an "in" of several values through a throw-away table it makes, fills and
    // drops at every run, which costs more than the read itself on a small list; a comparison
    // with each value in turn ("is" keeps it from turning the terms back into a list) reads the
    // same rows through the same index without one. The rows then come in the order of the
    // terms, where the list's come in the order of its values as the column sorts them: so only
    // a list whose order is the same whatever the column's type and collation is taken so,
    // sorted, in the one statement shape where nothing else decides the order:
    //   select ... from <table> [alias] where <column> in (...) [order by ...]
    // Numbers all of one count of digits (a text column sorts them as texts); texts without
    // capitals (the case-blind collation folds them), that no column turns into numbers, and
    // without blanks at their end (the trailing-blank collation ignores them).
    bool alternatives(std::size_t in, std::size_t close, const com::VariantArray& items, Cut& cut) {
        if (items.size() < 2 || items.size() > kMaxAlternatives || !soleCondition(in, close)) return false;
        // Whether the list is taken so depends on its values: what is made of this text serves
        // no other text of its shape.
        valueOrdered_ = true;
        com::VariantArray sorted = items;
        if (items[0].isString()) {
            for (const auto& v : items)
                if (!orderedAlike(v.asString())) return false;
            std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.asString() < b.asString(); });
            sorted.erase(std::unique(sorted.begin(), sorted.end(),
                                     [](const auto& a, const auto& b) { return a.asString() == b.asString(); }),
                         sorted.end());
        } else {
            // Numbers of several counts of digits sort so only where the column holds no texts,
            // which the engine knows: a second binding of the text, to be run where it does.
            const std::size_t digits = std::to_string(items[0].asLong()).size();
            for (const auto& v : items)
                if (std::to_string(v.asLong()).size() != digits) {
                    if (!anyNumbers_) {
                        numbersColumn_ = {std::string(sig(in - 1).text), std::string(table_)};
                        return false;
                    }
                    break;
                }
            std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.asLong() < b.asLong(); });
            sorted.erase(std::unique(sorted.begin(), sorted.end(),
                                     [](const auto& a, const auto& b) { return a.asLong() == b.asLong(); }),
                         sorted.end());
        }
        if (sorted.size() < 2) return false;  // one value: the engine compares it alone
        const std::size_t operandBegin = begin(in - operandLength_), operandEnd = end(in - 1);
        const std::string_view operand = sql_.substr(operandBegin, operandEnd - operandBegin);
        const std::size_t length = paddedLength(sorted.size());
        std::string terms = "(";
        for (std::size_t n = 0; n < length; ++n) {
            const com::Variant& item = sorted[n < sorted.size() ? n : sorted.size() - 1];
            const BoundType type = item.isString() ? BoundType::Inferred : BoundType::Integer;
            terms.append(n ? " or " : "").append(operand).append(" is ").append(add(item, type));
        }
        terms += ')';
        cut.begin = operandBegin;
        cut.replacement = std::move(terms);
        return true;
    }
    static constexpr std::size_t kMaxAlternatives = 16;

    // Whether the text is "select ... from <table> [alias] where <operand> in (...)" up to `close`,
    // then nothing or "order by" names; sets the operand's length in tokens.
    bool soleCondition(std::size_t in, std::size_t close) {
        if (!isWord(sig(0), "select") || sig(in).depth != 0) return false;
        std::size_t from = 0;
        for (std::size_t k = 1; k < in; ++k) {
            if (isWord(sig(k), "select") || isWord(sig(k), "distinct")) return false;
            if (sig(k).depth == 0 && isWord(sig(k), "from")) {
                from = k;
                break;
            }
        }
        if (from == 0 || from + 2 >= in || sig(from + 1).kind != TokenKind::Word) return false;
        std::size_t where = from + 2;
        table_ = sig(from + 1).text;
        if (!isWord(sig(where), "where")) {
            if (isWord(sig(where), "as")) ++where;
            if (where >= in || sig(where).kind != TokenKind::Word || isReserved(sig(where))) return false;
            ++where;
        }
        if (where >= in || !isWord(sig(where), "where")) return false;
        operandLength_ = in - where - 1;
        const bool plain = operandLength_ == 1 && sig(where + 1).kind == TokenKind::Word;
        const bool qualified = operandLength_ == 3 && sig(where + 1).kind == TokenKind::Word &&
                               isSymbol(sig(where + 2), ".") && sig(where + 3).kind == TokenKind::Word;
        if (!plain && !qualified) return false;
        std::size_t k = close + 1;
        if (k == toks_.size()) return true;
        if (k + 2 >= toks_.size() || !isWord(sig(k), "order") || !isWord(sig(k + 1), "by")) return false;
        for (k += 2; k < toks_.size(); ++k)
            if (!(sig(k).kind == TokenKind::Word && !isWord(sig(k), "limit") && !isWord(sig(k), "offset")) &&
                !isSymbol(sig(k), ",") && !isSymbol(sig(k), "."))
                return false;
        return true;
    }
    static bool isReserved(const Token& t) {
        for (std::string_view w : {"where", "join", "inner", "left", "cross", "natural", "on", "using", "order", "group"})
            if (isWord(t, w)) return true;
        return false;
    }
    // A text every column type and collation orders as its bytes.
    static bool orderedAlike(const std::string& text) {
        bool numeric = true;
        for (char c : text) {
            if (c >= 'A' && c <= 'Z') return false;
            if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == ' ' || c == '\t' ||
                  c == '\n' || c == '\r' || c == '\f' || c == '\v'))
                numeric = false;
        }
        const char last = text.empty() ? 'x' : text.back();
        return !numeric && last != ' ';
    }

public:
    // Whether how a list is taken depends on its values (what is made of the text serves this
    // text alone).
    bool valueOrdered() const { return valueOrdered_; }
    // A list of numbers left a list only for the column (its name and table) that might hold
    // texts; bound again with anyNumbers(), it is taken as comparisons.
    struct NumbersColumn {
        std::string column, table;
    };
    const std::optional<NumbersColumn>& numbersColumn() const { return numbersColumn_; }
    void anyNumbers() { anyNumbers_ = true; }

private:
    std::size_t operandLength_ = 0;
    bool valueOrdered_ = false;
    bool anyNumbers_ = false;
    std::string_view table_;
    std::optional<NumbersColumn> numbersColumn_;

    std::string_view sql_;
    const Params& params_;
    Engine engine_;
    std::vector<Token> toks_;  // without its blanks
    BoundStatement out_;
    std::vector<bool> spread_ = std::vector<bool>(params_.size(), false);
    bool changed_ = false;
    std::vector<std::uint32_t> literalOfToken_;  // empty where sources are not kept
    std::vector<ValueSource> sources_;
    std::vector<Replaced> replaced_;
};

// The shape of a text: the text with each literal that may be taken out written as a mark of its
// kind (bytes that no text of the system holds elsewhere; a text holding them has no shape).
// Texts of one shape split into the same tokens but for their literals' values, and the binder
// decides alike on all of them, so what it made of one serves the others with their own values.
constexpr char kTextMark = '\x01', kNumberMark = '\x02';

struct Shape {
    std::string text;
    std::vector<Token> literals;
};

// Read token by token without keeping the tokens: a text whose shape has a plan needs no more.
// Into `shape` (its memory used again from text to text); false for a text without a shape.
bool shapeOf(std::string_view sql, Shape& shape) {
    if (std::memchr(sql.data(), kTextMark, sql.size()) || std::memchr(sql.data(), kNumberMark, sql.size()))
        return false;
    shape.text.clear();
    shape.literals.clear();
    std::size_t copied = 0;
    eachToken(sql, [&](const Token& t) {
        if (t.kind != TokenKind::String && t.kind != TokenKind::Number) return;
        const Literal kind = literalOf(t);
        if (kind == Literal::None) return;
        const std::size_t at = static_cast<std::size_t>(t.text.data() - sql.data());
        shape.text.append(sql.substr(copied, at - copied)).push_back(kind == Literal::Text ? kTextMark : kNumberMark);
        copied = at + t.text.size();
        shape.literals.push_back(t);
    });
    shape.text.append(sql.substr(copied));
    return true;
}

// What the binder made of a shape: nothing to take out, or the bound text, its values' types and
// the literals they come from. The literals left in the text are its own: the bound text is kept
// in the pieces between them.
struct Plan {
    bool asGiven = false;
    bool byValues = false;  // what is made of a text of this shape depends on its values
    std::vector<std::string> pieces;  // one more than the literals left
    std::vector<std::uint32_t> left;  // the literals left in the text
    std::vector<BoundType> types;
    std::vector<ValueSource> sources;
    std::size_t literals = 0;
};

Plan planOf(std::string_view sql, const BoundStatement& bound, const Shape& shape,
            const std::vector<Binder::Replaced>& replaced, const std::vector<ValueSource>& sources) {
    Plan plan;
    plan.literals = shape.literals.size();
    plan.types = bound.types;
    plan.sources = sources;
    // A literal outside every replaced span stands in the bound text moved by the replacements
    // before it.
    std::size_t cut = 0, from = 0;
    std::ptrdiff_t moved = 0;
    for (std::uint32_t n = 0; n < shape.literals.size(); ++n) {
        const std::string_view text = shape.literals[n].text;
        const std::size_t at = static_cast<std::size_t>(text.data() - sql.data());
        while (cut < replaced.size() && replaced[cut].end <= at) {
            moved += static_cast<std::ptrdiff_t>(replaced[cut].by) -
                     static_cast<std::ptrdiff_t>(replaced[cut].end - replaced[cut].begin);
            ++cut;
        }
        if (cut < replaced.size() && replaced[cut].begin <= at) continue;  // taken out
        const std::size_t there = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at) + moved);
        plan.pieces.push_back(bound.text.substr(from, there - from));
        plan.left.push_back(n);
        from = there + text.size();
    }
    plan.pieces.push_back(bound.text.substr(from));
    return plan;
}

std::optional<BoundStatement> fromPlan(const Plan& plan, const Shape& shape) {
    if (plan.asGiven) return std::nullopt;
    BoundStatement out;
    out.text = plan.pieces[0];
    for (std::size_t n = 0; n < plan.left.size(); ++n)
        out.text.append(shape.literals[plan.left[n]].text).append(plan.pieces[n + 1]);
    out.types = plan.types;
    out.values.reserve(plan.sources.size());
    for (const ValueSource& from : plan.sources) {
        const Token& first = shape.literals[from.first];
        if (!from.array) {
            out.values.push_back(valueOf(first, literalOf(first)));
            continue;
        }
        out.values.emplace_back(arrayText(from.count, [&](std::size_t n) {
            const Token& t = shape.literals[from.first + n];
            return valueOf(t, literalOf(t));
        }));
    }
    return out;
}

std::shared_ptr<const BoundStatement> shared(std::optional<BoundStatement> bound) {
    if (!bound) return nullptr;
    bound->textHash = textHash(bound->text);
    return std::make_shared<const BoundStatement>(std::move(*bound));
}

// The answer of `binder` (run), with the binding for a column that holds no texts where it has one.
std::shared_ptr<const BoundStatement> withNumbers(std::string_view sql, const Params& params, Engine engine,
                                                  const Binder& binder, std::optional<BoundStatement> bound) {
    if (bound && binder.numbersColumn()) {
        Binder again(sql, params, engine, tokenize(sql, false));
        again.anyNumbers();
        if (std::optional<BoundStatement> numbers = again.run()) {
            bound->ifNumbers = shared(std::move(numbers));
            bound->numbersColumn = binder.numbersColumn()->column;
            bound->numbersTable = binder.numbersColumn()->table;
        }
    }
    return shared(std::move(bound));
}

std::shared_ptr<const BoundStatement> bindWhole(std::string_view sql, const Params& params, Engine engine) {
    Binder binder(sql, params, engine, tokenize(sql, false));
    std::optional<BoundStatement> bound = binder.run();
    return withNumbers(sql, params, engine, binder, std::move(bound));
}

// A thread's plans, a few hundred shapes for each engine: the system's statements have a few
// dozen, and texts that have no shape in common cannot make it grow without end (once full it
// keeps the shapes it holds, which came first and so are the ones asked at every view).
std::shared_ptr<const BoundStatement> bindByShape(std::string_view sql, Engine engine) {
    constexpr std::size_t kMaxPlans = 512;
    thread_local std::array<std::unordered_map<std::string, Plan>, 2> byEngine;
    auto& plans = byEngine[engine == Engine::SQLite ? 0 : 1];
    thread_local Shape shape;
    if (!shapeOf(sql, shape)) return bindWhole(sql, {}, engine);
    if (auto it = plans.find(shape.text); it != plans.end() && it->second.literals == shape.literals.size())
        return it->second.byValues ? bindWhole(sql, {}, engine) : shared(fromPlan(it->second, shape));
    Binder binder(sql, {}, engine, tokenize(sql, false));
    // The tokens that are the shape's literals, told by where they stand in the text.
    std::vector<std::uint32_t> literalOfToken(binder.tokens().size());
    for (std::size_t i = 0, n = 0; i < literalOfToken.size(); ++i) {
        literalOfToken[i] = static_cast<std::uint32_t>(n);
        if (n < shape.literals.size() && binder.tokens()[i].text.data() == shape.literals[n].text.data()) ++n;
    }
    binder.numberLiterals(std::move(literalOfToken));
    std::optional<BoundStatement> bound = binder.run();
    Plan plan;
    if (binder.valueOrdered()) {
        // Bound as it stands (the sources kept beside change nothing of it); the texts of its
        // shape after it are bound whole, without the reading for their literals' places.
        plan.byValues = true;
        plan.literals = shape.literals.size();
        if (plans.size() < kMaxPlans) plans.insert_or_assign(shape.text, std::move(plan));
        return withNumbers(sql, {}, engine, binder, std::move(bound));
    }
    if (bound) {
        plan = planOf(sql, *bound, shape, binder.replaced(), binder.sources());
    } else {
        plan.asGiven = true;
        plan.literals = shape.literals.size();
    }
    if (plans.size() < kMaxPlans) plans.insert_or_assign(shape.text, std::move(plan));
    return shared(std::move(bound));
}

}  // namespace

std::shared_ptr<const BoundStatement> bindValues(std::string_view sql, const Params& params, Engine engine) {
    if (!rowStatement(sql)) {
        for (const auto& p : params)
            if (p.isArray())
                raiseAdoError(adoerr::kDataConversion, "ado.Field", "a list of values is bound only as the whole of an \"in (...)\"");
        return nullptr;
    }
    if (!params.empty()) return bindWhole(sql, params, engine);
    // Long texts (a body written with its text) are seldom asked again, and would make the
    // thread's keeping large.
    constexpr std::size_t kLongestRecent = 4096;
    if (sql.size() > kLongestRecent) return bindByShape(sql, engine);
    // What the thread made of the texts it bound lately, by the whole text: a text asked again (the
    // statements of a page, of every page) is answered by one hash and one comparison, without
    // reading it token by token for its shape.
    using Recent = RecentTexts<std::shared_ptr<const BoundStatement>>;  // null: the text runs as given
    thread_local std::array<Recent, 2> recentByEngine;
    Recent& recent = recentByEngine[engine == Engine::SQLite ? 0 : 1];
    const HashedText text(sql);
    if (const auto* seen = recent.find(text)) return *seen;
    auto bound = bindByShape(sql, engine);
    recent.keep(text, bound);
    return bound;
}

}  // namespace platform::ado::detail
