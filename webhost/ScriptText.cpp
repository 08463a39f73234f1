// ScriptText.cpp - script string literals.
#include "webhost/ScriptText.h"

#include <cstdio>

namespace webhost {

std::string jsString(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // Unsigned, so that the bytes of UTF-8 text pass through instead of counting as negative
        // and below 0x20.
        auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (u < 0x20 || c == '<' || c == '>' || c == '&' || c == '\'') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out += buf;
        } else {
            out.push_back(c);
        }
    }
    return out + "\"";
}

}  // namespace webhost
