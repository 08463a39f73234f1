// GlobalAsa.cpp - reading the Application("key") = "value" lines of the start-up file.
#include "cms/core/GlobalAsa.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include "platform/ado/Connection.h"
#include "platform/com/ComError.h"
#include "platform/com/NoCase.h"
#include "platform/com/PassedOver.h"
#include "platform/vb/Conversions.h"

namespace vorpix {

using platform::com::Variant;

namespace {

// Reads the start-up file line by line into typed settings. The scanners skipBlanks, quoted and
// bare move a shared position past what they read, which lets parseStartupLine chain them from
// left to right. readGlobalAsa loads the text, refuses it when a line anywhere in the file looks
// like a setting but cannot be read, and only then parses the lines of the scope asked for;
// parseGlobalAsa alone drops such lines silently. The remaining functions look up and check
// values, and anchor a relative database path to the installation.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

void skipBlanks(std::string_view s, std::size_t& i) {
    while (i < s.size() && isBlank(s[i])) ++i;
}

// A double-quoted literal starting at s[i] == '"'; "" inside stands for one quote.
std::optional<std::string> quoted(std::string_view s, std::size_t& i) {
    if (i >= s.size() || s[i] != '"') return std::nullopt;
    std::string out;
    for (++i; i < s.size(); ++i) {
        if (s[i] == '"') {
            if (i + 1 < s.size() && s[i + 1] == '"') {
                out += '"';
                ++i;
                continue;
            }
            // Leaves the position just after the closing quote. Loops that advance the position
            // themselves must step back by one afterwards, as openQuote and anyStatementAssigns
            // do.
            ++i;
            return out;
        }
        out += s[i];
    }
    return std::nullopt;  // unterminated
}

// A bare literal: True, False or a whole number, typed as the script language types literals.
std::optional<Variant> bare(std::string_view s, std::size_t& i) {
    // The word ends at a blank or an apostrophe, so 5'note gives 5 and leaves the comment for
    // restIsComment.
    std::size_t start = i;
    while (i < s.size() && !isBlank(s[i]) && s[i] != '\'') ++i;
    std::string_view word = s.substr(start, i - start);
    if (platform::com::iequals(word, "true")) return Variant(true);
    if (platform::com::iequals(word, "false")) return Variant(false);
    std::size_t k = (!word.empty() && (word[0] == '-' || word[0] == '+')) ? 1 : 0;
    // Refuses an empty word and a lone sign. Eighteen digits always fit in 64 bits, so the stoll
    // below cannot overflow.
    if (k == word.size() || word.size() - k > 18) return std::nullopt;
    for (std::size_t j = k; j < word.size(); ++j)
        if (word[j] < '0' || word[j] > '9') return std::nullopt;
    std::int64_t n = std::stoll(std::string(word));
    // The size picks the type: 32767 is stored as a 16-bit value, 32768 as a 64-bit one.
    if (n >= std::numeric_limits<std::int16_t>::min() && n <= std::numeric_limits<std::int16_t>::max())
        return Variant(static_cast<std::int16_t>(n));
    return Variant(n);
}

// Whether the line holds `lowerWord` (given in lower case), without regard to case.
bool holds(std::string_view line, std::string_view lowerWord) {
    return platform::com::asciiLowerCopy(line).find(lowerWord) != std::string::npos;
}

bool restIsComment(std::string_view s, std::size_t i) {
    skipBlanks(s, i);
    if (i == s.size() || s[i] == '\'') return true;
    // The word must end the line or be followed by a blank, so "remark" does not count as a
    // comment.
    if (s.size() - i >= 3 && platform::com::iequals(s.substr(i, 3), "rem") &&
        (s.size() - i == 3 || isBlank(s[i + 3])))
        return true;
    return false;
}

}  // namespace

// Takes one assignment that fills the line and answers nothing at the first mismatch. Key and
// value types are settled here: quoted text stays text, even "5" or "true", while bare words go
// through bare.
std::optional<StartupSetting> parseStartupLine(std::string_view line) {
    std::size_t i = 0;
    skipBlanks(line, i);
    constexpr std::string_view word = "application";
    if (line.size() - i < word.size() || !platform::com::iequals(line.substr(i, word.size()), word))
        return std::nullopt;
    i += word.size();
    skipBlanks(line, i);
    if (i >= line.size() || line[i] != '(') return std::nullopt;
    ++i;
    skipBlanks(line, i);
    auto key = quoted(line, i);
    if (!key || key->empty()) return std::nullopt;
    skipBlanks(line, i);
    if (i >= line.size() || line[i] != ')') return std::nullopt;
    ++i;
    skipBlanks(line, i);
    if (i >= line.size() || line[i] != '=') return std::nullopt;
    ++i;
    skipBlanks(line, i);
    Variant value;
    if (i < line.size() && line[i] == '"') {
        auto text = quoted(line, i);
        if (!text) return std::nullopt;
        value = Variant(*text);
    } else {
        auto literal = bare(line, i);
        if (!literal) return std::nullopt;
        value = *literal;
    }
    // A second statement after the value, as in Application("a") = "b" : x = 1, makes the whole
    // line unreadable.
    if (!restIsComment(line, i)) return std::nullopt;
    return StartupSetting{*key, value};
}

std::vector<std::string_view> startupLines(std::string_view text, StartupScope scope) {
    // A byte order mark left in place would stand before the first line's first word and keep it
    // from matching.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<std::string_view> out;
    bool inBlock = false;
    std::size_t pos = 0;
    // The bound includes the size, so text ending in a line feed yields a last empty line, and
    // empty text yields one.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (scope == StartupScope::ApplicationOnStart) {
            if (!inBlock) {
                // The line that opens the block is not given out itself, and neither is the one
                // that closes it. A later block of the same name is entered again.
                inBlock = holds(line, "sub application_onstart");
                continue;
            }
            // The words close the block wherever they stand in the line, even within a quoted
            // value, which is why startupValueWritable refuses them.
            if (holds(line, "end sub")) {
                inBlock = false;
                continue;
            }
        }
        out.push_back(line);
    }
    return out;
}

std::vector<StartupSetting> parseGlobalAsa(std::string_view text, StartupScope scope) {
    std::vector<StartupSetting> out;
    for (auto line : startupLines(text, scope))
        if (auto setting = parseStartupLine(line)) out.push_back(std::move(*setting));
    return out;
}

std::optional<std::string> assignedValue(std::string_view line, std::string_view key) {
    // Tries every opening parenthesis, so unlike parseStartupLine it also finds an assignment that
    // follows another statement on the line.
    for (std::size_t open = line.find('('); open != std::string_view::npos; open = line.find('(', open + 1)) {
        std::size_t i = open + 1;
        skipBlanks(line, i);
        if (i >= line.size() || line[i] != '"') continue;
        ++i;
        // The extra character is the closing quote, so the key "site" does not match a line that
        // sets "site_name".
        if (line.size() - i < key.size() + 1 || !platform::com::iequals(line.substr(i, key.size()), key) ||
            line[i + key.size()] != '"')
            continue;
        i += key.size() + 1;
        skipBlanks(line, i);
        if (i >= line.size() || line[i] != ')') continue;
        ++i;
        skipBlanks(line, i);
        if (i >= line.size() || line[i] != '=') continue;
        // The value is the first quoted text after the sign; the first assignment of the key on
        // the line decides.
        i = line.find('"', i + 1);
        // An unquoted value such as True has no quote to find and gives nothing.
        if (i == std::string_view::npos) return std::nullopt;
        return quoted(line, i);
    }
    return std::nullopt;
}

std::string readStartupText(const std::filesystem::path& file) {
    // Binary mode leaves carriage returns in the text; isBlank counts them as blanks, so lines
    // ending in CR LF still parse.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw platform::com::ComError(platform::com::err::FileNotFound, file.string(),
                                      platform::com::standardText(platform::com::err::FileNotFound));
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // Asks the file stream, not the buffer: an empty file makes the insertion set the fail flag on
    // the buffer alone, so it comes back as empty text.
    if (in.bad())
        throw platform::com::ComError(platform::com::err::FileNotFound, file.string(),
                                      platform::com::standardText(platform::com::err::FileNotFound));
    return buffer.str();
}

namespace {

// Where a line's quoted text is left open: the position of its opening quote; npos when every
// quote before the line's comment is closed.
std::size_t openQuote(std::string_view line) {
    std::size_t i = 0;
    skipBlanks(line, i);
    // Tested first because a REM line may hold an odd number of quotes without being wrong.
    if (restIsComment(line, i)) return std::string_view::npos;  // a comment line (' or REM)
    for (; i < line.size(); ++i) {
        if (line[i] == '\'') return std::string_view::npos;
        if (line[i] != '"') continue;
        const std::size_t open = i;
        if (!quoted(line, i)) return open;
        --i;
    }
    return std::string_view::npos;
}

// Whether a statement sets an Application value by key: 'Application', blanks, "(".
bool assignsApplicationValue(std::string_view statement) {
    // Looks at the beginning only and accepts more than parseStartupLine does. The difference
    // between the two is what unreadableStartupLine reports.
    std::size_t i = 0;
    skipBlanks(statement, i);
    constexpr std::string_view word = "application";
    if (statement.size() - i < word.size() || !platform::com::iequals(statement.substr(i, word.size()), word)) return false;
    i += word.size();
    skipBlanks(statement, i);
    return i < statement.size() && statement[i] == '(';
}

// Whether any statement of the line (they are parted by ":" outside quotes, up to a comment)
// sets an Application value by key.
bool anyStatementAssigns(std::string_view line) {
    std::size_t start = 0;
    // Runs one step past the last character so that the end of the line closes the last statement
    // as a colon would.
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] == '"') {
            // An open quote ends the search; unreadableStartupLine has already reported such a
            // line through openQuote.
            if (!quoted(line, i)) return false;
            --i;
            continue;
        }
        if (i == line.size() || line[i] == ':' || line[i] == '\'') {
            if (assignsApplicationValue(line.substr(start, i - start))) return true;
            if (i == line.size() || line[i] == '\'') return false;
            start = i + 1;
        }
    }
    return false;
}

// A line shown in a message: control characters as "?", a long line cut.
std::string shownLine(std::string_view line) {
    while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
    std::size_t i = 0;
    skipBlanks(line, i);
    line.remove_prefix(i);
    std::string shown;
    // Read as unsigned, so bytes of 0x80 and above, as in UTF-8 letters, are kept and not taken
    // for control characters.
    for (unsigned char c : line.substr(0, 120)) shown += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    if (line.size() > 120) shown += "...";
    return shown;
}

}  // namespace

std::string unreadableStartupLine(std::string_view text) {
    // The whole file is scanned so that n + 1 is the line's number in it; a narrower scope leaves
    // lines out and would shift the count.
    const auto lines = startupLines(text, StartupScope::WholeFile);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = lines[n];
        const std::string where = "line " + std::to_string(n + 1) + ", " + shownLine(line);
        if (openQuote(line) != std::string_view::npos)
            return where + ", holds a text without its closing quote: it may be Application(\"key\") = \"value\"";
        // A line such as x = 1 : Application("k") = "v" assigns a value but does not parse, so it
        // is reported here and its setting is not lost unnoticed.
        if (anyStatementAssigns(line) && !parseStartupLine(line))
            return where + ", is no value line: it may be Application(\"key\") = \"value\" (or True, False or a "
                           "whole number without quotes), then nothing but a comment";
    }
    return {};
}

void refuseUnreadableStartupLine(std::string_view text, const std::filesystem::path& file) {
    if (std::string wrong = unreadableStartupLine(text); !wrong.empty())
        throw platform::com::ComError(kUnreadableStartupLine, file.string(), std::move(wrong));
}

std::vector<StartupSetting> readGlobalAsa(const std::filesystem::path& file, StartupScope scope) {
    const std::string text = readStartupText(file);
    // Must come before the parsing, which would skip the faulty line and return the other settings
    // as if nothing were missing.
    refuseUnreadableStartupLine(text, file);
    return parseGlobalAsa(text, scope);
}

bool startupValueWritable(std::string_view value) {
    // Refuses even a quote that could be doubled, and control characters, since a line feed would
    // split the assignment in two.
    for (unsigned char c : value)
        if (c == '"' || c < 0x20 || c == 0x7F) return false;
    return !holds(value, "end sub");
}

Variant startupValue(const std::vector<StartupSetting>& settings, std::string_view key) {
    Variant found;
    // Runs through to the end, so the last line with the key wins; a key that is not there gives
    // an empty Variant.
    for (const auto& s : settings)
        if (platform::com::iequals(s.key, key)) found = s.value;
    return found;
}

std::string unreadableStartupValues(const std::vector<StartupSetting>& settings) {
    // The start-up file's settings that the system reads as yes/no values.
    static constexpr std::string_view kYesNo[] = {"vorpix_frames"};
    std::string out;
    for (std::string_view key : kYesNo) {
        const platform::com::Variant value = startupValue(settings, key);
        // A setting that is absent is no error; only one that is present and cannot be converted
        // is reported.
        if (value.isEmpty()) continue;
        try {
            (void)platform::vb::CBool(value);
        } catch (const platform::com::ComError&) {
            std::string shown;
            for (unsigned char c : platform::vb::TextOf(value)) {
                if (c < 0x20 || c == 0x7F) shown += '?';
                else shown += static_cast<char>(c);
            }
            out += (out.empty() ? "" : "; ") + std::string(key) + " is \"" + shown +
                   "\", which is no yes/no value: it may be \"true\" or \"false\"";
        }
    }
    return out;
}

std::string dataSourceIn(const std::filesystem::path& installation, const std::string& dataSource) {
    try {
        const auto target = platform::ado::parseConnectionText(dataSource);
        // Only a relative SQLite path is rewritten: data/site.db with the installation /srv/cms
        // gives sqlite:/srv/cms/data/site.db. Other engines and absolute paths come back
        // unchanged.
        if (target.engine == platform::ado::Engine::SQLite && std::filesystem::path(target.target).is_relative())
            return "sqlite:" + (installation / target.target).lexically_normal().string();
    } catch (const platform::com::ComError&) {
        platform::com::passOver("the data source is taken as written");
    }
    return dataSource;
}

}  // namespace vorpix
