// FileText.cpp - text and properties out of HTML, plain text and PDF files.
#include "platform/search/FileText.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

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
            continue;
        }
        walk(n->children, out, text, inHead || name == "head");
    }
}

std::string extension(const std::string& path) {
    return lower(std::filesystem::path(path).extension().string());
}

// pdftotext, where installed, writes the text to a temporary file; a second is enough for
// ordinary documents, and a broken one is cataloged by name.
std::string pdfText(const std::string& path) {
    for (const char* dir : {"/usr/bin/", "/usr/local/bin/"}) {
        const std::string tool = std::string(dir) + "pdftotext";
        if (!std::filesystem::exists(tool)) continue;
        auto temp = win32::createTempFile(win32::systemTempBase(), "vorpix-pdf-", ".txt");
        if (!temp) return {};
        auto result = win32::runAndWait({tool, "-q", "-enc", "UTF-8", path, temp->string()}, std::chrono::seconds(20));
        std::string text = result.exitCode == 0 ? readAll(temp->string()) : std::string();
        std::error_code ec;
        std::filesystem::remove(*temp, ec);
        return text;
    }
    return {};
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
        FileText out;
        if (ext == ".txt") out.text = fold(asUtf8(readAll(path)));
        else if (ext == ".pdf") out.text = fold(pdfText(path));
        return out;
    } catch (...) {
        return {};
    }
}

}  // namespace platform::search
