// ColorLib.h - modColorLib: colours in their three forms, the 38 colour names, the common colour
// dialog and the user's 16 custom colours kept from one use of the editor to the next.
//
// Forms: an OLE colour 0x00BBGGRR (red in the low byte; the top bit names a system colour), a hex
// value 0x00RRGGBB, and a hex code "#RRGGBB" (upper case when made here). The conversions are pure
// and never fail: malformed texts give black. The one state of the module is the custom-colour
// buffer (16 entries of red, green, blue and an unread fourth byte), shared by every editor on the
// window thread; InitCustomColors zeroes it. Every dialog starts from the per-user setting
// Scrivane/Defaults/"CustomColors" (16 hex codes, 112 characters) when it is valid, and every OK
// writes it anew.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::ui {
class ColorChooser;
}
namespace platform::win32 {
class Registry;
}

namespace scrivane::modColorLib {

void SplitHexValue(std::int32_t value, std::int32_t& red, std::int32_t& green, std::int32_t& blue);
void SplitOleColor(std::int32_t colour, std::int32_t& red, std::int32_t& green, std::int32_t& blue);
std::int32_t HexValueToOleColor(std::int32_t value);
// A system colour loses its top byte.
std::int32_t OleColorToHexValue(std::int32_t colour);
// Upper-case hexadecimal, padded to six digits; a longer text is given whole.
std::string HexValueToDigits(std::int32_t value);
std::string OleColorToHexCode(std::int32_t colour);
// One leading "#" dropped; anything but six characters gives 0; reading stops at a non-digit.
std::int32_t HexCodeToOleColor(std::string_view text);
// The hex code of a colour name (any case), else the text unchanged.
std::string ColorNameToHexCode(std::string_view text);

using CustomColorBuffer = std::array<std::uint8_t, 64>;
void InitCustomColors();
const CustomColorBuffer& CustomColors();
// Runs the dialog owned by the editor: the settings give the saved custom colours first; on OK the
// chosen colour and the buffer as the user left it (saved again). False when cancelled or without
// a chooser: nothing changes.
bool ChooseColorDialog(std::int32_t& colour, platform::ui::ColorChooser* chooser, platform::win32::Registry* settings);
void SaveCustomColors(platform::win32::Registry* settings);
void LoadCustomColors(const platform::win32::Registry* settings);

}  // namespace scrivane::modColorLib
