// ColorLib.cpp - colour conversions, names, the colour dialog and the custom colours.
#include "editor/commands/ColorLib.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "editor/commands/SavedDefaultsInternal.h"
#include "platform/ui/ColorDialog.h"
#include "platform/win32/Registry.h"

namespace scrivane::modColorLib {

namespace {

constexpr const char* kKey = "CustomColors";

struct NamedColor {
    const char* name;
    const char* code;
};
// "FUCHIA" stands beside "FUCHSIA", as documents written with it expect.
constexpr NamedColor kNames[] = {
    {"AQUA", "#00FFFF"},      {"BLACK", "#000000"},     {"BLUE", "#0000FF"},        {"BROWN", "#A52A2A"},
    {"CYAN", "#00FFFF"},      {"DARKBLUE", "#00008B"},  {"DARKCYAN", "#008B8B"},    {"DARKGRAY", "#A9A9A9"},
    {"DARKGREEN", "#006400"}, {"DARKMAGENTA", "#8B008B"}, {"DARKORANGE", "#FF8C00"}, {"DARKRED", "#8B0000"},
    {"FUCHIA", "#FF00FF"},    {"FUCHSIA", "#FF00FF"},   {"GOLD", "#FFD700"},        {"GRAY", "#808080"},
    {"GREEN", "#008000"},     {"IVORY", "#FFFFF0"},     {"LIGHTBLUE", "#ADD8E6"},   {"LIGHTCYAN", "#E0FFFF"},
    {"LIGHTGREEN", "#90EE90"}, {"LIGHTGREY", "#D3D3D3"}, {"LIGHTPINK", "#FFB6C1"},  {"LIGHTYELLOW", "#FFFFE0"},
    {"LIME", "#00FF00"},      {"MAGENTA", "#FF00FF"},   {"MAROON", "#800000"},      {"NAVY", "#000080"},
    {"OLIVE", "#808000"},     {"ORANGE", "#FFA500"},    {"PINK", "#FFC0CB"},        {"PURPLE", "#800080"},
    {"RED", "#FF0000"},       {"SILVER", "#C0C0C0"},    {"TAN", "#D2B48C"},         {"TEAL", "#008080"},
    {"WHITE", "#FFFFFF"},     {"YELLOW", "#FFFF00"},
};

// One buffer for the whole program, zeroed at first use, so all colour fields share the same
// custom colours. Each entry takes four bytes: red, green, blue and one that setEntry leaves
// untouched.
CustomColorBuffer& buffer() {
    static CustomColorBuffer colours{};
    return colours;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Bytes 255, 165, 0 give 255 + 165 * 256 = 42495, with red in the lowest byte as in an OLE colour.
std::int32_t entry(std::size_t i) {
    const auto& b = buffer();
    return b[i * 4] + b[i * 4 + 1] * 256 + b[i * 4 + 2] * 65536;
}

void setEntry(std::size_t i, std::int32_t ole) {
    std::int32_t r, g, b;
    SplitOleColor(ole, r, g, b);
    auto& buf = buffer();
    buf[i * 4] = static_cast<std::uint8_t>(r);
    buf[i * 4 + 1] = static_cast<std::uint8_t>(g);
    buf[i * 4 + 2] = static_cast<std::uint8_t>(b);
}

}  // namespace

// Takes red from the high end, as in "RRGGBB"; SplitOleColor takes it from the low end. Mixing up
// the two swaps red and blue.
void SplitHexValue(std::int32_t value, std::int32_t& red, std::int32_t& green, std::int32_t& blue) {
    const auto v = static_cast<std::uint32_t>(value);
    red = static_cast<std::int32_t>((v >> 16) & 0xFF);
    green = static_cast<std::int32_t>((v >> 8) & 0xFF);
    blue = static_cast<std::int32_t>(v & 0xFF);
}

// The top byte is ignored. The unsigned copy keeps the shifts free of sign bits for negative
// colours.
void SplitOleColor(std::int32_t colour, std::int32_t& red, std::int32_t& green, std::int32_t& blue) {
    const auto v = static_cast<std::uint32_t>(colour);
    red = static_cast<std::int32_t>(v & 0xFF);
    green = static_cast<std::int32_t>((v >> 8) & 0xFF);
    blue = static_cast<std::int32_t>((v >> 16) & 0xFF);
}

// 0xFFA500 splits into 255, 165 and 0 and gives 42495, which is 0x00A5FF.
std::int32_t HexValueToOleColor(std::int32_t value) {
    std::int32_t r, g, b;
    SplitHexValue(value, r, g, b);
    return r + g * 256 + b * 65536;
}

std::int32_t OleColorToHexValue(std::int32_t colour) {
    std::int32_t r, g, b;
    SplitOleColor(colour, r, g, b);
    return r * 65536 + g * 256 + b;
}

// Pads with zeros to six digits, so 255 gives "0000FF"; the fixed width is what HexCodeToOleColor
// asks for.
std::string HexValueToDigits(std::int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(value));
    return text;
}

std::string OleColorToHexCode(std::int32_t colour) { return "#" + HexValueToDigits(OleColorToHexValue(colour)); }

// The "#" is optional, which lets LoadCustomColors pass codes it has already cut at that sign. A
// length other than six gives 0, black.
std::int32_t HexCodeToOleColor(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6) return 0;
    std::int32_t value = 0;
    for (char c : text) {
        const int d = hexDigit(c);
        // Reading stops at the first character that is no hex digit and the digits before it
        // count: "12G456" is read as 0x12, a blue of 18.
        if (d < 0) break;
        value = value * 16 + d;
    }
    return HexValueToOleColor(value);
}

// The whole text must match a name, in upper or lower case. Anything else comes back unchanged, so
// a hex code passes through to HexCodeToOleColor.
std::string ColorNameToHexCode(std::string_view text) {
    std::string upper(text);
    // The cast to unsigned char matters, as toupper is undefined for negative values other than
    // EOF.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const auto& n : kNames)
        if (upper == n.name) return n.code;
    return std::string(text);
}

void InitCustomColors() { buffer().fill(0); }

const CustomColorBuffer& CustomColors() { return buffer(); }

// Writes all 16 entries as one string of 112 characters, seven for each code, with "#" as the only
// separator.
void SaveCustomColors(platform::win32::Registry* settings) {
    std::string codes;
    for (std::size_t i = 0; i < 16; ++i) codes += OleColorToHexCode(entry(i));
    if (settings) settings->SaveSetting(kDefaultsApp, kDefaultsSection, kKey, codes);
}

void LoadCustomColors(const platform::win32::Registry* settings) {
    if (!settings) return;
    const std::string saved = settings->GetSetting(kDefaultsApp, kDefaultsSection, kKey, "");
    // A missing or foreign value leaves the buffer as it is.
    if (saved.empty() || saved.front() != '#') return;
    std::vector<std::string> codes;
    // Starts behind the first "#". For "#FF0000#00FF00" the next one is found at 7, which gives
    // "FF0000", and the rest from 8 on is the last code.
    std::size_t start = 1;
    while (true) {
        const std::size_t hash = saved.find('#', start);
        codes.push_back(saved.substr(start, hash == std::string::npos ? std::string::npos : hash - start));
        if (hash == std::string::npos) break;
        start = hash + 1;
    }
    // Checked before the first write, so a string with too many codes changes nothing. With fewer
    // than 16, the remaining entries keep their colours.
    if (codes.size() > 16) return;
    for (std::size_t i = 0; i < codes.size(); ++i) setEntry(i, HexCodeToOleColor(codes[i]));
}

// Changes the colour only when a choice is made; the caller's value survives a missing chooser, a
// cancel and an exception.
bool ChooseColorDialog(std::int32_t& colour, platform::ui::ColorChooser* chooser, platform::win32::Registry* settings) {
    // Reloads first, so the dialog offers the custom colours last saved in the settings.
    LoadCustomColors(settings);
    if (!chooser) return false;
    platform::ui::ColorRequest request;
    for (std::size_t i = 0; i < 16; ++i) request.custom[i] = entry(i);
    std::optional<platform::ui::ColorChoice> choice;
    try {
        choice = chooser->choose(request);
    } catch (...) {
        // A dialog that throws counts as cancelled.
        return false;
    }
    if (!choice) return false;
    // Custom colours are taken over only along with a choice; those edited in a cancelled dialog
    // are dropped.
    for (std::size_t i = 0; i < 16; ++i) setEntry(i, choice->custom[i]);
    SaveCustomColors(settings);
    colour = choice->color;
    return true;
}

}  // namespace scrivane::modColorLib
