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

#include "platform/com/Ascii.h"
#include "platform/search/Language.h"
#include "platform/vb/CodePage.h"
#include "platform/win32/Process.h"
#include "platform/win32/TempFiles.h"

namespace platform::search {
namespace {

// The most of a file's text the catalog takes, and of what an extractor may write: far more than
// any document's words, far less than a host holds for a document that unpacks without measure.
constexpr std::size_t kMaxText = 32u << 20;

std::string lower(std::string s) {
    platform::com::asciiLowerInPlace(s);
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

// The file's first kMaxText bytes.
std::string readStart(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    char chunk[65536];
    while (in && bytes.size() < kMaxText) {
        in.read(chunk, static_cast<std::streamsize>(std::min(sizeof chunk, kMaxText - bytes.size())));
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    return bytes;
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

// ---- HTML and XML read as they stream past: what a document holds is never built as a tree, so
// its markup costs no more memory than its text (a tree of a small page written as millions of
// tiny elements would take many times its size).

std::string asText(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : std::string(); }

// What a page's parser reports, taken as the page's text: its title, language and META pairs, and
// the visible text without scripts and styles. Elements part words, as text nodes of their own.
struct HtmlReading {
    FileText& out;
    std::string text = {};
    std::string title = {};
    int inHead = 0;
    int hidden = 0;   // inside a script or style
    int inTitle = 0;
    bool titleSeen = false;

    static HtmlReading& of(void* ctx) {
        return *static_cast<HtmlReading*>(static_cast<htmlParserCtxtPtr>(ctx)->_private);
    }
    static void start(void* ctx, const xmlChar* tag, const xmlChar** attributes) {
        HtmlReading& r = of(ctx);
        const std::string name = lower(asText(tag));
        std::string metaName, content, lang;
        for (const xmlChar** a = attributes; a && a[0]; a += 2) {
            const std::string attribute = lower(asText(a[0]));
            if (attribute == "name") metaName = asText(a[1]);
            else if (attribute == "content") content = asText(a[1]);
            else if (attribute == "lang") lang = asText(a[1]);
        }
        r.text += ' ';
        if (name == "script" || name == "style") ++r.hidden;
        else if (name == "title") ++r.inTitle;
        else if (name == "head") ++r.inHead;
        else if (name == "meta") r.meta(lower(fold(metaName)), fold(content));
        else if (name == "html" && r.out.language.empty()) r.out.language = languageCode(lang);
    }
    static void end(void* ctx, const xmlChar* tag) {
        HtmlReading& r = of(ctx);
        const std::string name = lower(asText(tag));
        r.text += ' ';
        if ((name == "script" || name == "style") && r.hidden > 0) --r.hidden;
        else if (name == "head" && r.inHead > 0) --r.inHead;
        else if (name == "title" && r.inTitle > 0 && --r.inTitle == 0 && !r.titleSeen) {
            r.titleSeen = true;
            r.out.title = fold(r.title);
        }
    }
    static void characters(void* ctx, const xmlChar* chars, int length) {
        HtmlReading& r = of(ctx);
        if (r.hidden > 0) return;
        if (r.inTitle > 0) {
            if (!r.titleSeen) r.title.append(reinterpret_cast<const char*>(chars), static_cast<std::size_t>(length));
            return;
        }
        if (r.inHead == 0) r.text.append(reinterpret_cast<const char*>(chars), static_cast<std::size_t>(length));
    }
    void meta(const std::string& name, const std::string& content) {
        if (name.empty()) return;
        out.meta.emplace_back(name, content);
        if (name == "keywords") out.keywords = content;
        else if (name == "author") out.author = content;
        else if (name == "subject") out.subject = content;
        else if (name == "comments") out.comments = content;
        else if (name == "company") out.company = content;
        else if (name == "ms.locale") out.language = languageCode(content);
    }
};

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
// formulas and phonetic readings are no text. No entity is expanded and nothing outside is read.
struct XmlPartsReading {
    std::string text;
    int skipped = 0;  // inside a formula or a phonetic reading

    static XmlPartsReading& of(void* ctx) {
        return *static_cast<XmlPartsReading*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
    }
    static void start(void* ctx, const xmlChar* localName, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
                      const xmlChar**) {
        XmlPartsReading& r = of(ctx);
        const std::string name = asText(localName);
        if (r.skipped > 0 || name == "f" || name == "rPh" || name == "phoneticPr") ++r.skipped;
    }
    static void end(void* ctx, const xmlChar* localName, const xmlChar*, const xmlChar*) {
        XmlPartsReading& r = of(ctx);
        if (r.skipped > 0) {
            --r.skipped;
            return;
        }
        const std::string name = asText(localName);
        if (name == "p" || name == "br" || name == "tab" || name == "si" || name == "c" || name == "row" || name == "tc")
            r.text += ' ';
    }
    static void characters(void* ctx, const xmlChar* chars, int length) {
        XmlPartsReading& r = of(ctx);
        if (r.skipped == 0) r.text.append(reinterpret_cast<const char*>(chars), static_cast<std::size_t>(length));
    }
};

std::string xmlPartsText(const std::string& bytes) {
    xmlSAXHandler sax{};
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = XmlPartsReading::start;
    sax.endElementNs = XmlPartsReading::end;
    sax.characters = XmlPartsReading::characters;
    sax.cdataBlock = XmlPartsReading::characters;
    XmlPartsReading reading;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t next = bytes.find("<?xml", at + 1);
        if (next == std::string::npos) next = bytes.size();
        xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
        if (!ctxt) break;
        ctxt->_private = &reading;
        xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_RECOVER);
        const std::string_view part(bytes.data() + at, next - at);
        for (std::size_t p = 0; p < part.size();) {
            const std::size_t n = std::min<std::size_t>(1u << 16, part.size() - p);
            xmlParseChunk(ctxt, part.data() + p, static_cast<int>(n), p + n >= part.size());
            p += n;
        }
        xmlFreeParserCtxt(ctxt);
        reading.text += ' ';
        at = next;
    }
    return reading.text;
}

// Removes the folder of one extraction, with whatever the extractor left in it.
struct WorkFolder {
    std::filesystem::path path;
    ~WorkFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

FileText extractedText(const std::string& path, const Extractor& x) {
    constexpr auto kTimeLimit = std::chrono::seconds(20);
    FileText out;
    const std::string program = programPath(x.program);
    if (program.empty()) {
        out.failure = std::string(x.program) + " is not installed";
        return out;
    }
    // One folder of its own for each run, in the user's private one: the document's link, and the
    // extractor's temporary folder, which goes with everything in it once the run is over.
    auto folder = win32::privateTempFolder();
    auto made = folder ? win32::createTempFolder(*folder, "vorpix-extract-") : std::nullopt;
    if (!made) {
        out.failure = "no private temporary folder";
        return out;
    }
    const WorkFolder work{*made};
    std::error_code ec;
    const std::filesystem::path link = work.path / ("document" + extension(path));
    std::filesystem::create_symlink(std::filesystem::absolute(path, ec), link, ec);
    if (ec) {
        out.failure = "the document cannot be linked in the temporary folder";
        return out;
    }
    std::filesystem::create_directory(work.path / "tmp", ec);

    std::vector<std::string> argv{program};
    for (const char* a : x.arguments) argv.push_back(std::string_view(a) == "{}" ? link.string() : a);
    // Its answer is read as it comes and no further than the text is taken; no file it writes
    // may grow past that either.
    win32::OutputBounds bounds;
    bounds.maxOutput = kMaxText;
    bounds.maxFileBytes = kMaxText;
    if (!ec) bounds.tempFolder = work.path / "tmp";
    auto result = win32::runAndCapture(argv, kTimeLimit, bounds);
    if (result.startError != 0) {
        out.failure = std::string(x.program) + " cannot be started";
        return out;
    }
    if (result.timedOut) {
        out.failure = std::string(x.program) + " did not finish within " + std::to_string(kTimeLimit.count()) + " seconds";
        return out;
    }
    // A text longer than the catalog takes is taken as far as it goes, as a longer file would be.
    if (!result.outputCut && result.exitCode != 0 && !(x.noMatchIsEmpty && result.exitCode == 11)) {
        out.failure = std::string(x.program) + " cannot read it (exit code " + std::to_string(result.exitCode) + ")";
        return out;
    }
    std::string bytes = std::move(result.output);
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
    htmlSAXHandler sax{};
    sax.startElement = HtmlReading::start;
    sax.endElement = HtmlReading::end;
    sax.characters = HtmlReading::characters;
    sax.cdataBlock = HtmlReading::characters;
    htmlParserCtxtPtr ctxt = htmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8);
    if (!ctxt) return out;
    HtmlReading reading{out};
    ctxt->_private = &reading;
    htmlCtxtUseOptions(ctxt, HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    for (std::size_t p = 0; p < utf8.size();) {
        const std::size_t n = std::min<std::size_t>(1u << 16, utf8.size() - p);
        htmlParseChunk(ctxt, utf8.data() + p, static_cast<int>(n), p + n >= utf8.size());
        p += n;
    }
    htmlFreeParserCtxt(ctxt);
    out.text = fold(reading.text);
    return out;
}

FileText readFileText(const std::string& path) {
    const std::string ext = extension(path);
    try {
        if (ext == ".html" || ext == ".htm") return readHtmlText(readStart(path));
        if (const Extractor* x = extractorFor(ext)) return extractedText(path, *x);
        FileText out;
        if (ext == ".txt") out.text = fold(asUtf8(readStart(path)));
        return out;
    } catch (...) {
        FileText out;
        out.failure = "the file cannot be read";
        return out;
    }
}

}  // namespace platform::search
