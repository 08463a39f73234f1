// WddxPacket.cpp - writing the recordset packet.
#include "webhost/WddxPacket.h"

#include <algorithm>

namespace webhost {

namespace {

// Works byte by byte into a new string, so the ampersand of an entity just written is not escaped
// again: "a<b&c" becomes "a&lt;b&amp;c".
std::string escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative,
        // compare below 0x20 and turn into a blank.
        default: out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? ' ' : c;
        }
    }
    return out;
}

}  // namespace

void WddxRecordset::addStringField(std::string name, std::vector<std::string> values) {
    Field field{std::move(name), {}};
    for (const auto& v : values) field.items.push_back("<string>" + escaped(v) + "</string>");
    fields_.push_back(std::move(field));
}

void WddxRecordset::addNumberField(std::string name, std::vector<std::int64_t> values) {
    Field field{std::move(name), {}};
    for (auto v : values) field.items.push_back("<number>" + std::to_string(v) + "</number>");
    fields_.push_back(std::move(field));
}

std::string WddxRecordset::packet() const {
    std::size_t rows = 0;
    std::string names;
    for (const auto& f : fields_) {
        // Fields of 3 and 2 values give a row count of 3, and the shorter one is written without
        // padding; no fields give 0.
        rows = std::max(rows, f.items.size());
        names += (names.empty() ? "" : ",") + f.name;
    }
    std::string out = "<wddxPacket version='1.0'><header/><data><recordset rowCount='" + std::to_string(rows) +
                      "' fieldNames='" + names + "'>";
    for (const auto& f : fields_) {
        out += "<field name='" + f.name + "'>";
        // Items were escaped and wrapped when added, so they are joined as they stand.
        for (const auto& item : f.items) out += item;
        out += "</field>";
    }
    return out + "</recordset></data></wddxPacket>";
}

}  // namespace webhost
