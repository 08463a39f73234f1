// QueryLanguage.cpp - a recursive-descent reader of the search's query language.
#include "platform/search/QueryLanguage.h"

#include <xapian.h>

#include <vector>

#include "platform/com/ComError.h"
#include "platform/search/CatalogTerms.h"
#include "platform/search/Language.h"

namespace platform::search {
namespace {

// End closes every token list, so the parser can look at the next token without checking bounds.
enum class Kind { Open, Close, And, Or, Not, Near, Restriction, FileName, Word, Phrase, End };

// The text is filled only for a restriction (marker "@" or "$" included), a file-name pattern, a
// word and a phrase (without its quotes); for the other kinds it stays empty.
struct Token {
    Kind kind;
    std::string text;
};

// The words a prefix search looks for at most (the commonest of those the prefix begins).
constexpr Xapian::termcount kMostWordsOfAPrefix = 1000;

// Being noreturn, it can stand as the last case of a function that returns a value, as in
// primary().
[[noreturn]] void syntaxError() { throw com::ComError(com::err::InvalidProcedureCall, "Syntax error in the query"); }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Cuts the text in one pass. An unclosed quote is the only error raised here; misplaced operators
// and parentheses are left to the parser.
std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (isBlank(c)) {
            ++i;
        } else if (c == '(' || c == ')') {
            out.push_back({c == '(' ? Kind::Open : Kind::Close, {}});
            ++i;
        } else if (c == '"') {
            // No escape exists for a quote inside a phrase. Parentheses and operator words between
            // the quotes are plain text.
            const std::size_t end = s.find('"', i + 1);
            if (end == std::string_view::npos) syntaxError();
            out.push_back({Kind::Phrase, std::string(s.substr(i + 1, end - i - 1))});
            i = end + 1;
        } else {
            // The current character is neither blank, parenthesis nor quote, so the word has at
            // least one character: the loop always advances and word[0] below is valid.
            std::size_t end = i;
            while (end < s.size() && !isBlank(s[end]) && s[end] != '(' && s[end] != ')' && s[end] != '"') ++end;
            std::string word(s.substr(i, end - i));
            i = end;
            const std::string upper = Xapian::Unicode::toupper(word);
            // The whole token must equal the operator, so "android" or "a&b" stays a word.
            if (upper == "AND" || upper == "&") out.push_back({Kind::And, {}});
            else if (upper == "OR" || upper == "|") out.push_back({Kind::Or, {}});
            else if (upper == "NOT" || upper == "!") out.push_back({Kind::Not, {}});
            else if (upper == "NEAR" || upper == "~") out.push_back({Kind::Near, {}});
            else if (word[0] == '@' || word[0] == '$') out.push_back({Kind::Restriction, word});
            else if (upper.rfind("#FILENAME=", 0) == 0) out.push_back({Kind::FileName, word.substr(10)});
            else out.push_back({Kind::Word, word});
        }
    }
    out.push_back({Kind::End, {}});
    return out;
}

// Glob match of a lower-case name against a lower-case pattern with "*" and "?" (one character
// of UTF-8 each).
bool globMatch(std::string_view name, std::string_view pattern) {
    // starP is the place of the last "*" seen and starN the place in the name where the run it
    // stands for ends at present. Name "a.b.c" with pattern "*.c": the first "." matches but "b"
    // is not "c", so the star's run grows until it holds "a.b" and ".c" fits the rest.
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    auto next = [](std::string_view s, std::size_t at) {
        // Steps over the continuation bytes (10xxxxxx), so that "?" takes a whole character and
        // not one byte of it.
        ++at;
        while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) ++at;
        return at;
    };
    while (n < name.size()) {
        // Tested before the literal comparison, so a "*" in the pattern is a wildcard even where
        // the name holds the same character.
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n = next(name, n);
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            // On a mismatch the last star takes one more character and the pattern resumes just
            // after it. Going back to an earlier star is never needed, because the last one can
            // absorb whatever an earlier one would.
            p = starP + 1;
            n = starN = next(name, starN);
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up here; whatever is left of the pattern after its trailing stars has
    // nothing to match.
    return p == pattern.size();
}

// Each level of binding has its method, from loosest to tightest: orExpr, andExpr, sequence,
// notExpr, primary. The Context goes down by reference, so a restriction read deep inside still
// holds for the operands read after it; only a parenthesised group works on a copy.
class Parser {
public:
    // The database is kept by reference and must outlive the parser. Tokenizing happens here, so
    // the constructor can already raise the syntax error.
    Parser(std::string_view text, const Xapian::Database& db, std::string_view language)
        : tokens_(tokenize(text)), db_(db), stem_(stemmerOf(language)), stopper_(stopperOf(language)) {}

    Xapian::Query parse() {
        // A text that is empty or only blanks has End as its first token.
        if (peek() == Kind::End) syntaxError();
        Context top;
        Xapian::Query q = orExpr(top);
        // A token left over means that no rule could take it, such as a ")" without its "(" or a
        // NOT directly after a word, as in "a NOT b".
        if (peek() != Kind::End) syntaxError();
        return q;
    }

private:
    // The default, an empty prefix without free text, applies to words that stand before any
    // restriction.
    struct Context {
        std::string prefix;  // the property's term prefix
        bool freeText = false;
    };

    Kind peek() const { return tokens_[at_].kind; }
    // The closing End token is returned again and again without moving on, so at_ never leaves the
    // list.
    Token take() { return tokens_[at_ == tokens_.size() - 1 ? at_ : at_++]; }

    Xapian::Query orExpr(Context& ctx) {
        Xapian::Query q = andExpr(ctx);
        while (peek() == Kind::Or) {
            take();
            // Groups from the left: "a OR b OR c" becomes (a OR b) OR c.
            q = Xapian::Query(Xapian::Query::OP_OR, q, andExpr(ctx));
        }
        return q;
    }

    Xapian::Query andExpr(Context& ctx) {
        Xapian::Query q = sequence(ctx);
        for (;;) {
            if (peek() == Kind::And) {
                take();
                if (peek() == Kind::Not) {
                    take();
                    // Subtracts from the left side directly, without the set of every entry that
                    // notExpr would build for a NOT.
                    q = Xapian::Query(Xapian::Query::OP_AND_NOT, q, notExpr(ctx));
                } else {
                    q = Xapian::Query(Xapian::Query::OP_AND, q, notExpr(ctx));
                }
            } else {
                return q;
            }
        }
    }

    // Operands side by side without an operator: a phrase in a content restriction, alternatives
    // in a free-text one, both only where every operand is a word.
    Xapian::Query sequence(Context& ctx) {
        std::vector<Xapian::Query> parts, stopped;
        // A free-text alternative that is a stop word only is kept aside.
        auto operand = [&] {
            // Has to be decided before notExpr, which consumes the token.
            const bool stop = ctx.freeText && peek() == Kind::Word && isStopWord(tokens_[at_].text);
            (stop ? stopped : parts).push_back(notExpr(ctx));
        };
        // When the first token is a restriction, primary reads the words after it through a nested
        // sequence, and the whole comes back here as one operand.
        operand();
        while (peek() == Kind::Word || peek() == Kind::Phrase || peek() == Kind::Open || peek() == Kind::FileName ||
               peek() == Kind::Restriction || peek() == Kind::Near) {
            if (peek() == Kind::Near) {
                take();
                Xapian::Query right = notExpr(ctx);
                auto& left = parts.empty() ? stopped : parts;
                // Copies both operands first, since the lists they come from are changed below.
                // The 10 passed to OP_NEAR is its window in word positions; the two may stand in
                // either order.
                const Xapian::Query pair[] = {left.back(), right};
                if (&left == &stopped) {  // a stop word that is part of a proximity counts
                    parts.push_back(Xapian::Query(Xapian::Query::OP_NEAR, std::begin(pair), std::end(pair), 10));
                    stopped.pop_back();
                } else {
                    parts.back() = Xapian::Query(Xapian::Query::OP_NEAR, std::begin(pair), std::end(pair), 10);
                }
                continue;
            }
            operand();
        }
        // For "$contents the house" only "house" is searched; for "$contents the" the stop word is
        // put back, so the query is not empty.
        if (parts.empty()) parts.swap(stopped);
        if (parts.size() == 1) return parts[0];
        return Xapian::Query(ctx.freeText ? Xapian::Query::OP_OR : Xapian::Query::OP_AND, parts.begin(), parts.end());
    }

    // A word whose pieces are all stop words of the query's language.
    bool isStopWord(const std::string& text) const {
        // A prefix such as "the*" also stands for longer words, so it is never a stop word.
        if (!stopper_ || text.ends_with("*")) return false;
        const auto ws = pieces(text);
        // Text of punctuation alone has no pieces and would otherwise pass the loop below as a
        // stop word.
        if (ws.empty()) return false;
        for (const auto& w : ws)
            if (!(*stopper_)(w)) return false;
        return true;
    }

    Xapian::Query notExpr(Context& ctx) {
        if (peek() == Kind::Not) {
            take();
            // Xapian has no lone NOT, so the operand is subtracted from all entries. The recursion
            // lets NOT be repeated.
            return Xapian::Query(Xapian::Query::OP_AND_NOT, Xapian::Query::MatchAll, notExpr(ctx));
        }
        return primary(ctx);
    }

    Xapian::Query primary(Context& ctx) {
        Token t = take();
        // Close, And, Or, Near and End reach the default case: an operand was expected, as in "()"
        // or "a AND".
        switch (t.kind) {
            case Kind::Open: {
                Context group = ctx;  // a restriction inside holds up to the closing parenthesis
                Xapian::Query q = orExpr(group);
                // At the end of the text take() gives End, so an unclosed group fails here too.
                if (take().kind != Kind::Close) syntaxError();
                return q;
            }
            case Kind::Restriction: {
                // The restriction holds for what follows in the same group.
                ctx.freeText = t.text[0] == '$';
                // Changes the caller's context, so the prefix also holds after a following AND or
                // OR in the group. The marker character is cut off first.
                ctx.prefix = terms::propertyPrefix(std::string_view(t.text).substr(1));
                if (peek() == Kind::Close || peek() == Kind::End) syntaxError();
                return sequence(ctx);
            }
            case Kind::FileName: return fileNames(t.text);
            case Kind::Word: return word(t.text, ctx);
            case Kind::Phrase: return phrase(t.text, ctx);
            default: syntaxError();
        }
    }

    // The words of a text as the catalog's term generator cuts them.
    static std::vector<std::string> pieces(std::string_view text) {
        std::vector<std::string> out;
        std::string cur;
        const std::string s(text);
        for (Xapian::Utf8Iterator it(s); it != Xapian::Utf8Iterator(); ++it) {
            if (Xapian::Unicode::is_wordchar(*it)) {
                // Lower-cases each character, so "C++ Guide" gives "c" and "guide".
                Xapian::Unicode::append_utf8(cur, Xapian::Unicode::tolower(*it));
            } else if (!cur.empty()) {
                out.push_back(std::move(cur));
                // A moved-from string has no specified content, so it is emptied before the next
                // word.
                cur.clear();
            }
        }
        if (!cur.empty()) out.push_back(std::move(cur));
        return out;
    }

    // One typed word can give several pieces: "e-mail" becomes the phrase "e mail" in a content
    // restriction, and either piece in a free-text one.
    Xapian::Query terms(const std::vector<std::string>& words, const Context& ctx) {
        if (words.empty()) return Xapian::Query::MatchNothing;
        std::vector<Xapian::Query> qs;
        for (const auto& w : words) {
            if (ctx.freeText) {
                // Stems of the catalog's language; the word itself counts too.
                qs.emplace_back(Xapian::Query::OP_OR, Xapian::Query(ctx.prefix + w),
                                Xapian::Query("Z" + ctx.prefix + stem_(w)));
            } else {
                qs.emplace_back(ctx.prefix + w);
            }
        }
        if (qs.size() == 1) return qs[0];
        return Xapian::Query(ctx.freeText ? Xapian::Query::OP_OR : Xapian::Query::OP_PHRASE, qs.begin(), qs.end());
    }

    Xapian::Query word(const std::string& text, const Context& ctx) {
        // A lone "*" is no prefix; it has no pieces and so matches nothing.
        if (text.size() > 1 && text.back() == '*') {
            auto ws = pieces(std::string_view(text).substr(0, text.size() - 1));
            if (ws.empty()) return Xapian::Query::MatchNothing;
            // A prefix that begins more words than that stands for its commonest ones, and for the
            // word itself: the search never fails for a prefix many words share.
            Xapian::Query last(Xapian::Query::OP_OR, Xapian::Query(ctx.prefix + ws.back()),
                               Xapian::Query(Xapian::Query::OP_WILDCARD, ctx.prefix + ws.back(), kMostWordsOfAPrefix,
                                             Xapian::Query::WILDCARD_LIMIT_MOST_FREQUENT));
            if (ws.size() == 1) return last;
            // Only the last piece is a prefix: "foo-ba*" asks for "foo" and for a word beginning
            // with "ba".
            ws.pop_back();
            return Xapian::Query(Xapian::Query::OP_AND, terms(ws, ctx), last);
        }
        return terms(pieces(text), ctx);
    }

    Xapian::Query phrase(const std::string& text, const Context& ctx) {
        // Quotes switch off stems and alternatives even under a "$" restriction, while the
        // property's prefix stays.
        Context exact = ctx;
        exact.freeText = false;
        return terms(pieces(text), exact);
    }

    Xapian::Query fileNames(const std::string& pattern) {
        const std::string p = Xapian::Unicode::tolower(pattern);
        const std::size_t wild = p.find_first_of("*?");
        if (wild == std::string::npos) return Xapian::Query(terms::fileName(p));
        // The names that begin as the pattern does, matched one by one.
        const std::string start = terms::fileName(p.substr(0, wild));
        std::vector<Xapian::Query> names;
        for (auto it = db_.allterms_begin(start); it != db_.allterms_end(start); ++it) {
            const std::string term = *it;
            // Drops the term's one-byte prefix, so that the whole pattern is compared with the
            // bare name.
            if (globMatch(std::string_view(term).substr(1), p)) names.emplace_back(term);
        }
        if (names.empty()) return Xapian::Query::MatchNothing;
        return Xapian::Query(Xapian::Query::OP_OR, names.begin(), names.end());
    }

    std::vector<Token> tokens_;
    std::size_t at_ = 0;
    const Xapian::Database& db_;
    Xapian::Stem stem_;
    // May be null, in which case no word counts as a stop word. The parser does not delete it.
    const Xapian::Stopper* stopper_ = nullptr;
};

}  // namespace

// The parser lives only for this call. The database is read here only for file-name patterns with
// a wildcard.
Xapian::Query parseQuery(std::string_view text, const Xapian::Database& db, std::string_view language) {
    return Parser(text, db, language).parse();
}

}  // namespace platform::search
