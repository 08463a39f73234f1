// Vocabulary_test.cpp - every interface label the code reads has a text in every language a new
// installation comes with.
//
// The labels are found in the sources of the server library, the web host and the programs (their
// tests left out): every call of getVocab (the label is its second argument) or encodedVocab (its
// first). A label argument is a number, or a name whose nearest definition above it in the file
// holds the numbers: a list ({670, 671, ...}), or a month's number added to a base, which reads
// the twelve labels after the base. A label read from the database or from a template file (an
// administration function's title, a template's label marks) is no number in the code and is
// not the installation's to cover.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"
#include "tools/setup/InstallRun.h"
#include "tools/setup/tests/WizardDriver.h"

namespace tools::setup::testing {
namespace {

namespace ado = platform::ado;

std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The code without its comments, and with the contents of string and character literals blanked
// (the quotes stay), so that neither is ever read as code.
std::string codeOnly(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            const std::size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
            out += ' ';
        } else if (c == 'R' && i + 1 < text.size() && text[i + 1] == '"' &&
                   (i == 0 || !(std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_'))) {
            const std::size_t open = text.find('(', i + 2);
            const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
            const std::size_t end = text.find(close, open);
            i = end == std::string::npos ? text.size() : end + close.size();
            out += "\"\"";
        } else if (c == '"' || c == '\'') {
            out += c;
            for (++i; i < text.size() && text[i] != c; ++i)
                if (text[i] == '\\') ++i;
            out += c;
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// The arguments of the call whose "(" stands at `open`, split at its top-level commas.
std::vector<std::string> arguments(const std::string& code, std::size_t open) {
    std::vector<std::string> args(1);
    int depth = 0;
    for (std::size_t i = open; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '(' || c == '[' || c == '{') {
            if (depth++ > 0) args.back() += c;
        } else if (c == ')' || c == ']' || c == '}') {
            if (--depth == 0) break;
            args.back() += c;
        } else if (c == ',' && depth == 1) {
            args.emplace_back();
        } else {
            args.back() += c;
        }
    }
    for (auto& a : args) a = platform::vb::Trim(std::regex_replace(a, std::regex("\\s+"), " "));
    return args;
}

std::set<int> numbersIn(const std::string& text) {
    std::set<int> out;
    static const std::regex number("(^|[^A-Za-z0-9_.])([0-9]+)(?![0-9A-Za-z_.])");
    for (std::sregex_iterator it(text.begin(), text.end(), number), end; it != end; ++it)
        out.insert(std::stoi((*it)[2]));
    return out;
}

// The initializer of the nearest definition of `name` before `before`: what follows its "=" (or
// the ":" of a range-for) up to the end of the statement.
std::optional<std::string> definition(const std::string& code, const std::string& name, std::size_t before) {
    const std::regex defined("\\b" + name + "\\b\\s*(\\[\\s*\\])?\\s*(=(?!=)|:(?!:))");
    std::optional<std::size_t> at;
    for (std::sregex_iterator it(code.begin(), code.begin() + static_cast<std::ptrdiff_t>(before), defined), end;
         it != end; ++it)
        at = static_cast<std::size_t>(it->position() + it->length());
    if (!at) return std::nullopt;
    std::string init;
    int depth = 0;
    for (std::size_t i = *at; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '(' || c == '[' || c == '{') ++depth;
        if (c == ')' || c == ']' || c == '}') {
            if (depth == 0) break;
            --depth;
        }
        if (c == ';' && depth == 0) break;
        init += c;
    }
    return init;
}

struct Scan {
    std::map<int, std::string> labels;  // label -> the first place that reads it
    int calls = 0;
};

void scanFile(const fs::path& file, const fs::path& root, Scan& scan) {
    const std::string code = codeOnly(readText(file));
    static const std::regex call("\\b(getVocab|encodedVocab)\\s*\\(");
    for (std::sregex_iterator it(code.begin(), code.end(), call), end; it != end; ++it) {
        const auto at = static_cast<std::size_t>(it->position());
        if (at >= 2 && code.compare(at - 2, 2, "::") == 0) continue;  // a definition
        const auto args = arguments(code, at + static_cast<std::size_t>(it->length()) - 1);
        const std::size_t index = (*it)[1] == "getVocab" ? 1 : 0;
        if (args.size() <= index) continue;
        const std::string& label = args[index];
        if (std::regex_search(label, std::regex("^[A-Za-z_:][A-Za-z0-9_:]* [A-Za-z_]"))) continue;  // a declaration
        ++scan.calls;
        std::set<int> found;
        std::smatch m;
        if (std::regex_match(label, std::regex("[0-9]+"))) {
            found.insert(std::stoi(label));
        } else if (std::regex_match(label, m, std::regex("([A-Za-z_][A-Za-z0-9_]*)(\\[.*\\])?"))) {
            if (auto init = definition(code, m[1], at)) {
                found = numbersIn(*init);
                if (found.size() == 1 && std::regex_search(*init, std::regex("month", std::regex::icase))) {
                    const int base = *found.begin();
                    found.clear();
                    for (int month = 1; month <= 12; ++month) found.insert(base + month);
                }
            }
        }
        const std::string where = fs::relative(file, root).string();
        for (int n : found) scan.labels.emplace(n, where);
    }
}

Scan scanSources(const fs::path& root) {
    Scan scan;
    for (const char* top : {"cms", "webhost", "tools"}) {
        for (auto it = fs::recursive_directory_iterator(root / top); it != fs::recursive_directory_iterator(); ++it) {
            if (it->is_directory() && it->path().filename() == "tests") {
                it.disable_recursion_pending();
                continue;
            }
            const auto ext = it->path().extension();
            if (it->is_regular_file() && (ext == ".cpp" || ext == ".h")) scanFile(it->path(), root, scan);
        }
    }
    return scan;
}

TEST(Vocabulary, EveryLabelTheCodeReadsHasATextInEveryInstalledLanguage) {
    const Scan scan = scanSources(VORPIX_SOURCE_DIR);
    // Each form the code writes a label in is found: numbers, a list, the two month ranges, and the
    // mailing job's own lookup.
    for (int label : {2584, 670, 673, 2801, 2812, 2821, 2832, 2569})
        EXPECT_TRUE(scan.labels.count(label)) << "the scan misses label " << label << " (" << scan.calls << " calls)";

    // The database of a new installation, made by the wizard's own step.
    TempFolder t;
    WizardRunState state;
    state.installDir = (t.path() / "www").string();
    fs::create_directories(state.installDir);
    InstallRun run(state, SiteChoice{.demoSite = false, .frameless = true, .installComponents = false}, defaultSources());
    run.createDatabase();
    ASSERT_FALSE(state.setupFailed) << state.failMessage << ": " << state.failDetail;

    auto c = std::make_shared<ado::Connection>();
    c->Open(run.connectionText());
    std::map<std::string, std::string> columns;  // language code -> its vocabulary column
    {
        ado::Recordset rs;
        rs.Open("select id, lang_id from VORPIX_INTERFACE_LANGUAGES", c);
        for (; !rs.Eof(); rs.MoveNext())
            columns[platform::vb::Trim(platform::vb::TextOf(rs["lang_id"].Value()))] =
                "lang_vocab" + platform::vb::CStr(rs["id"].Value());
    }
    ASSERT_EQ(columns.size(), 3u);
    for (const auto& [label, where] : scan.labels) {
        for (const auto& [language, column] : columns) {
            ado::Recordset rs;
            rs.Open("select " + column + " from VORPIX_INTERFACE_VOCAB where lang_label = " + std::to_string(label), c);
            const std::string text = rs.Eof() ? "" : platform::vb::Trim(platform::vb::TextOf(rs[column].Value()));
            EXPECT_FALSE(text.empty()) << "label " << label << " (read in " << where << ") has no " << language << " text";
        }
    }
}

}  // namespace
}  // namespace tools::setup::testing
