// RunSupport.h - helpers the tests of whole runs share: settings from configuration lines, one
// run over text in memory, the body of the printed document, and an XML well-formedness check.
#pragma once

#include <libxml/parser.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cleaner/engine/CleanUp.h"
#include "cleaner/engine/Entities.h"
#include "cleaner/engine/OptionTable.h"
#include "cleaner/engine/RunDriver.h"
#include "TestSupport.h"

namespace cleaner_test {

using namespace scrivane::cleaner;

// A run request whose settings come from configuration lines ("name: value"); the tag lists of
// the lines become the request's custom tags.
inline RunRequest requestFrom(const std::string& config) {
    RunRequest request;
    std::ostringstream diagnostics;
    std::string* lists[4] = {&request.newInlineTags, &request.newBlocklevelTags, &request.newEmptyTags,
                             &request.newPreTags};
    ReadConfigText(config, ConfigReader{request.options, nullptr,
                                        [&lists](int kind, const std::string& name) {
                                            *lists[kind] += name + " ";
                                        },
                                        nullptr, &diagnostics});
    return request;
}

struct Cleaned {
    std::string output;  // the document with CR LF line ends made LF
    std::string raw;     // the document as printed
    std::vector<std::string> messages;
    RunResult result;
    long warnings = 0, errors = 0;
};

inline std::string withoutCarriageReturns(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out.push_back(s[i]);
    return out;
}

inline Cleaned runOn(const std::string& input, RunRequest request, const std::string& name = "t.html") {
    request.inputName = name;
    request.inputBytes = std::string_view(input);
    RunState state;
    Cleaned c;
    c.result = RunCleaner(request, state);
    c.raw = state.DocumentOutputText;
    c.output = withoutCarriageReturns(c.raw);
    c.messages = state.MessageLines;
    c.warnings = state.WarningTotal;
    c.errors = state.ErrorTotal;
    return c;
}

// Quiet, without generator mark: only the document matters.
inline Cleaned clean(const std::string& input, const std::string& config = "") {
    return runOn(input, requestFrom("quiet: yes\nnvclean-mark: no\n" + config));
}

// What stands between the body's start and end tags, without the line ends around it.
inline std::string bodyOf(const std::string& output) {
    std::size_t open = output.find("<body");
    if (open == std::string::npos) open = output.find("<BODY");
    if (open == std::string::npos) return output;
    open = output.find('>', open) + 1;
    std::size_t close = output.rfind("</body>");
    if (close == std::string::npos) close = output.rfind("</BODY>");
    if (close == std::string::npos || close < open) close = output.size();
    std::string body = output.substr(open, close - open);
    while (!body.empty() && body.front() == '\n') body.erase(body.begin());
    while (!body.empty() && body.back() == '\n') body.pop_back();
    return body;
}

inline std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// The text with every named HTML entity reference written as the character reference it stands
// for: the XHTML DTDs declare exactly those names, and the check below reads no DTD.
inline std::string withNumericEntities(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            std::size_t semi = text.find(';', i);
            if (semi != std::string::npos && semi - i < 12 && text[i + 1] != '#') {
                const EntityDef* e = EntityByName(std::string_view(text).substr(i + 1, semi - i - 1));
                std::string name = text.substr(i + 1, semi - i - 1);
                bool predefined = name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos";
                if (e && !predefined) {
                    out += "&#" + std::to_string(e->code) + ";";
                    i = semi;
                    continue;
                }
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// The errors libxml2's XML parser finds in the text (no network, no DTD loaded, the DTD's
// entities taken as declared); empty when the text is a well-formed XML document.
inline std::string xmlErrors(const std::string& original) {
    const std::string text = withNumericEntities(original);
    struct Sink {
        static void collect(void* context, xmlErrorPtr error) {
            if (error->level >= XML_ERR_ERROR) {
                auto* out = static_cast<std::string*>(context);
                *out += "line " + std::to_string(error->line) + ": " + (error->message ? error->message : "?");
            }
        }
    };
    std::string errors;
    xmlSetStructuredErrorFunc(&errors, &Sink::collect);
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "out.xhtml", "UTF-8", XML_PARSE_NONET);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (!doc && errors.empty()) errors = "no document";
    if (doc) xmlFreeDoc(doc);
    return errors;
}

// The well-formedness errors libxml2's XML parser finds in output written in `encoding` (the
// external encoding information a page's charset gives); empty when the text is well-formed XML.
// Entity names stay as written, so a name that no DTD could declare is an error; namespace and
// validity findings are not well-formedness errors and are not reported. ASCII output must hold
// ASCII bytes only.
inline std::string xmlWellFormedErrors(const std::string& text, CharEncoding encoding = CharEncoding::Utf8) {
    if (encoding == CharEncoding::Ascii || encoding == CharEncoding::MacRoman) {
        for (std::size_t i = 0; i < text.size(); ++i)
            if (static_cast<unsigned char>(text[i]) >= 0x80) return "byte above 127 at " + std::to_string(i);
    }
    struct Sink {
        static void collect(void* context, xmlErrorPtr error) {
            if (error->level == XML_ERR_FATAL) {
                auto* out = static_cast<std::string*>(context);
                *out += "line " + std::to_string(error->line) + ": " + (error->message ? error->message : "?");
            }
        }
    };
    std::string errors;
    xmlSetStructuredErrorFunc(&errors, &Sink::collect);
    const char* name = encoding == CharEncoding::Latin1 ? "ISO-8859-1" : "UTF-8";
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "out.xhtml", name, XML_PARSE_NONET);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    if (!doc && errors.empty()) errors = "no document";
    if (doc) xmlFreeDoc(doc);
    return errors;
}

}  // namespace cleaner_test
