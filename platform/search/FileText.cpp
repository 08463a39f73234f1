// FileText.cpp - text and properties out of HTML and plain text, and through the extractors out of
// office documents and PDF.
#include "platform/search/FileText.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/search/Language.h"
#include "platform/vb/CodePage.h"
#include "platform/win32/Process.h"
#include "platform/win32/TempFiles.h"

namespace platform::search {
namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Runs of white space become one blank; the ends are trimmed.
std::string fold(const std::string& s) {
    std::string out;
    bool blank = false;
    for (unsigned char c : s) {
        if (std::isspace(c)) {
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += static_cast<char>(c);
    }
    return out;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// UTF-16 with a byte-order mark, as the mirror writes its files, becomes UTF-8.
std::string asUtf8(const std::string& bytes) {
    try {
        if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE)
            return vb::fromCodePage(std::string_view(bytes).substr(2), 1200);
        if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE && static_cast<unsigned char>(bytes[1]) == 0xFF)
            return vb::fromCodePage(std::string_view(bytes).substr(2), 1201);
    } catch (...) {
        return {};
    }
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return bytes.substr(3);
    return bytes;
}

std::string attr(xmlNode* node, const char* name) {
    xmlChar* v = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!v) return {};
    std::string s(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
}

void walk(xmlNode* node, FileText& out, std::string& text, bool inHead) {
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
            if (!inHead && n->content) {
                text += reinterpret_cast<const char*>(n->content);
                text += ' ';
            }
            continue;
        }
        if (n->type != XML_ELEMENT_NODE) continue;
        const std::string name = lower(reinterpret_cast<const char*>(n->name));
        if (name == "script" || name == "style") continue;
        if (name == "title") {
            xmlChar* c = xmlNodeGetContent(n);
            if (c) {
                if (out.title.empty()) out.title = fold(reinterpret_cast<const char*>(c));
                xmlFree(c);
            }
            continue;
        }
        if (name == "meta") {
            const std::string metaName = lower(fold(attr(n, "name")));
            const std::string content = fold(attr(n, "content"));
            if (metaName.empty()) continue;
            out.meta.emplace_back(metaName, content);
            if (metaName == "keywords") out.keywords = content;
            else if (metaName == "author") out.author = content;
            else if (metaName == "subject") out.subject = content;
            else if (metaName == "comments") out.comments = content;
            else if (metaName == "company") out.company = content;
            else if (metaName == "ms.locale") out.language = languageCode(content);
            continue;
        }
        if (name == "html" && out.language.empty()) out.language = languageCode(attr(n, "lang"));
        walk(n->children, out, text, inHead || name == "head");
    }
}

std::string extension(const std::string& path) {
    return lower(std::filesystem::path(path).extension().string());
}

// ---- office documents and PDF

enum class Output { Text, Html, Xml };

struct Extractor {
    std::vector<const char*> extensions;
    const char* program;
    std::vector<const char*> arguments;  // "{}" stands for the document
    Output output;
    bool noMatchIsEmpty = false;  // unzip's "no such part" (exit 11): the document has no text there
};

// Each format's extractor. The small single-purpose tools start in milliseconds, need no profile
// or display, and read the text of the formats faithfully enough to find every word; an office
// suite converting headless is far slower to start and heavier to keep within a time limit.
const std::vector<Extractor>& extractors() {
    static const std::vector<Extractor> table = {
        {{".doc", ".dot"}, "catdoc", {"-d", "utf-8", "-w", "{}"}, Output::Text},
        {{".xls", ".xlt"}, "xls2csv", {"-d", "utf-8", "{}"}, Output::Text},
        {{".ppt", ".pps", ".pot"}, "catppt", {"-d", "utf-8", "{}"}, Output::Text},
        {{".docx", ".docm", ".dotx"}, "docx2txt", {"{}", "-"}, Output::Text},
        {{".xlsx", ".xlsm"}, "unzip", {"-p", "{}", "xl/sharedStrings.xml", "xl/worksheets/*.xml"}, Output::Xml, true},
        {{".pptx", ".ppsx"}, "unzip", {"-p", "{}", "ppt/slides/*.xml"}, Output::Xml, true},
        {{".odt", ".ott", ".ods", ".ots", ".odp", ".otp", ".odg", ".sxw", ".sxc", ".sxi"},
         "odt2txt",
         {"--encoding=UTF-8", "{}"},
         Output::Text},
        {{".rtf"}, "unrtf", {"--html", "{}"}, Output::Html},
        {{".pdf"}, "pdftotext", {"-q", "-enc", "UTF-8", "{}", "-"}, Output::Text},
    };
    return table;
}

const Extractor* extractorFor(const std::string& ext) {
    for (const auto& e : extractors())
        for (const char* x : e.extensions)
            if (ext == x) return &e;
    return nullptr;
}

// The program in the system's own folders (never a folder of PATH that a user could place first).
std::string programPath(const char* program) {
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/"}) {
        const std::string tool = std::string(dir) + program;
        std::error_code ec;
        if (std::filesystem::is_regular_file(tool, ec)) return tool;
    }
    return {};
}

// The text of the parts an archive tool printed one after another: each part is an XML document
// of its own. Runs of one paragraph, cell or shared string join; each of those ends in a blank;
// formulas and phonetic readings are no text.
void xmlText(xmlNode* node, std::string& text) {
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
            if (n->content) text += reinterpret_cast<const char*>(n->content);
            continue;
        }
        if (n->type != XML_ELEMENT_NODE) continue;
        const std::string name = reinterpret_cast<const char*>(n->name);
        if (name == "f" || name == "rPh" || name == "phoneticPr") continue;
        xmlText(n->children, text);
        if (name == "p" || name == "br" || name == "tab" || name == "si" || name == "c" || name == "row" || name == "tc")
            text += ' ';
    }
}

std::string xmlPartsText(const std::string& bytes) {
    std::string text;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t next = bytes.find("<?xml", at + 1);
        if (next == std::string::npos) next = bytes.size();
        const std::string part = bytes.substr(at, next - at);
        at = next;
        xmlDocPtr doc = xmlReadMemory(part.data(), static_cast<int>(part.size()), nullptr, "UTF-8",
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_RECOVER);
        if (!doc) continue;
        xmlText(xmlDocGetRootElement(doc), text);
        text += ' ';
        xmlFreeDoc(doc);
    }
    return text;
}

// Removes the files it names when the extraction is over.
struct TempPaths {
    std::vector<std::filesystem::path> paths;
    ~TempPaths() {
        for (const auto& p : paths) {
            std::error_code ec;
            std::filesystem::remove(p, ec);
        }
    }
};

FileText extractedText(const std::string& path, const Extractor& x) {
    constexpr auto kTimeLimit = std::chrono::seconds(20);
    constexpr std::size_t kMaxText = 32u << 20;
    FileText out;
    const std::string program = programPath(x.program);
    if (program.empty()) {
        out.failure = std::string(x.program) + " is not installed";
        return out;
    }
    auto folder = win32::privateTempFolder();
    if (!folder) {
        out.failure = "no private temporary folder";
        return out;
    }
    TempPaths temp;
    std::error_code ec;
    const std::filesystem::path link =
        *folder / ("vorpix-doc-" + win32::randomHex(8) + extension(path));
    std::filesystem::create_symlink(std::filesystem::absolute(path, ec), link, ec);
    if (ec) {
        out.failure = "the document cannot be linked in the temporary folder";
        return out;
    }
    temp.paths.push_back(link);
    auto text = win32::createTempFile(*folder, "vorpix-text-", ".txt");
    if (!text) {
        out.failure = "no temporary file";
        return out;
    }
    temp.paths.push_back(*text);

    std::vector<std::string> argv{program};
    for (const char* a : x.arguments) argv.push_back(std::string_view(a) == "{}" ? link.string() : a);
    const auto result = win32::runAndWait(argv, kTimeLimit, *text);
    if (result.startError != 0) {
        out.failure = std::string(x.program) + " cannot be started";
        return out;
    }
    if (result.timedOut) {
        out.failure = std::string(x.program) + " did not finish within " + std::to_string(kTimeLimit.count()) + " seconds";
        return out;
    }
    if (result.exitCode != 0 && !(x.noMatchIsEmpty && result.exitCode == 11)) {
        out.failure = std::string(x.program) + " cannot read it (exit code " + std::to_string(result.exitCode) + ")";
        return out;
    }
    std::string bytes = readAll(text->string());
    if (bytes.size() > kMaxText) bytes.resize(kMaxText);
    switch (x.output) {
        case Output::Text: out.text = fold(bytes); break;
        case Output::Html: {
            FileText html = readHtmlText(bytes);
            out.text = std::move(html.text);
            out.title = std::move(html.title);
            break;
        }
        case Output::Xml: out.text = fold(xmlPartsText(bytes)); break;
    }
    return out;
}

}  // namespace

FileText readHtmlText(const std::string& bytes) {
    FileText out;
    const std::string utf8 = asUtf8(bytes);
    if (utf8.empty()) return out;
    htmlDocPtr doc = htmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8",
                                    HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    if (!doc) return out;
    std::string text;
    walk(xmlDocGetRootElement(doc), out, text, false);
    xmlFreeDoc(doc);
    out.text = fold(text);
    return out;
}

FileText readFileText(const std::string& path) {
    const std::string ext = extension(path);
    try {
        if (ext == ".html" || ext == ".htm") return readHtmlText(readAll(path));
        if (const Extractor* x = extractorFor(ext)) return extractedText(path, *x);
        FileText out;
        if (ext == ".txt") out.text = fold(asUtf8(readAll(path)));
        return out;
    } catch (...) {
        FileText out;
        out.failure = "the file cannot be read";
        return out;
    }
}

}  // namespace platform::search
