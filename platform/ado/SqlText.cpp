// SqlText.cpp - escaping of data in LIKE prefix patterns.
#include "platform/ado/SqlText.h"

namespace platform::ado {

std::string likePrefix(std::string_view prefix) {
    std::string out;
    out.reserve(prefix.size() + 16);
    out += '\'';
    for (char c : prefix) {
        if (c == '%' || c == '_' || c == '[' || c == '!') out += '!';
        if (c == '\'') out += '\'';
        out += c;
    }
    out += "%' ESCAPE '!'";
    return out;
}

}  // namespace platform::ado
