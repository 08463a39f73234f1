// InternalXML.cpp - the built-in configuration and locale texts.
#include "editor/foundation/InternalXML.h"

#include "platform/vb/Utf8.h"

namespace scrivane::InternalXML {

namespace {

// The resources are written with CR LF line ends, as the files the editor reads usually are.
std::string withCrLf(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') out += '\r';
        out += *p;
    }
    return out;
}

const char* kConfig =
#include "editor/foundation/resources/InternalConfig.xml.inc"
    ;

const char* kLocale =
#include "editor/foundation/resources/InternalLocale.xml.inc"
    ;

}  // namespace

const std::string& InternalConfig() {
    static const std::string text = withCrLf(kConfig);
    return text;
}

const std::string& InternalLocale() {
    static const std::string text = withCrLf(kLocale);
    return text;
}

std::string BytesToText(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    for (std::uint8_t b : bytes) platform::vb::utf8::append(out, static_cast<char32_t>(b));
    return out;
}

}  // namespace scrivane::InternalXML
