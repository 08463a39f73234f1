// ColorLib_test.cpp - the three forms of a colour, the names, and the custom colours kept through
// the colour dialog in the user's settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "editor/commands/ColorLib.h"
#include "platform/ui/ColorDialog.h"
#include "platform/win32/Registry.h"

namespace scrivane {
namespace {

namespace lib = modColorLib;

TEST(ColorLib, ConversionsBetweenTheThreeForms) {
    struct Case {
        const char* text;
        std::int32_t ole;
    };
    for (const Case& c : {Case{"#FFA500", 0x00A5FF}, Case{"ffa500", 0x00A5FF}, Case{"#FFA5", 0}, Case{"##FFA500", 0},
                          Case{"#F00", 0}, Case{"12G456", 0x120000}, Case{"GGGGGG", 0}, Case{"", 0}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(lib::HexCodeToOleColor(c.text), c.ole);
    }
    EXPECT_EQ(lib::OleColorToHexCode(0x00A5FF), "#FFA500");
    EXPECT_EQ(lib::OleColorToHexCode(0), "#000000");
    EXPECT_EQ(lib::OleColorToHexCode(static_cast<std::int32_t>(0x8000000F)), "#0F0000");
    EXPECT_EQ(lib::HexValueToDigits(255), "0000FF");
    EXPECT_EQ(lib::HexValueToDigits(0x1000000), "1000000");
    EXPECT_EQ(lib::HexValueToOleColor(0xFFA500), 0x00A5FF);
    for (const char* same : {"Navy Blue", " red", "#123456"}) EXPECT_EQ(lib::ColorNameToHexCode(same), same);
    EXPECT_EQ(lib::ColorNameToHexCode("navy"), "#000080");
    EXPECT_EQ(lib::ColorNameToHexCode("Fuchia"), "#FF00FF");
    EXPECT_EQ(lib::ColorNameToHexCode("LIGHTGRAY"), "LIGHTGRAY");
}

struct Settings {
    std::filesystem::path root = std::filesystem::temp_directory_path() / ("colorlib-" + std::to_string(::getpid()));
    platform::win32::Registry registry{root};
    ~Settings() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string saved() const { return registry.GetSetting("Scrivane", "Defaults", "CustomColors", ""); }
};

TEST(ColorLib, TheDialogKeepsTheCustomColoursInTheUsersSettings) {
    Settings s;
    platform::ui::ScriptedColorChooser chooser;
    lib::InitCustomColors();
    // OK without touching the custom colours: sixteen times black.
    chooser.answer(0x0000FF);
    std::int32_t colour = 0;
    ASSERT_TRUE(lib::ChooseColorDialog(colour, &chooser, &s.registry));
    EXPECT_EQ(colour, 0x0000FF);
    std::string blacks;
    for (int i = 0; i < 16; ++i) blacks += "#000000";
    EXPECT_EQ(s.saved(), blacks);
    // A saved setting of one code sets the first entry and keeps the others; the next dialog
    // starts from it.
    s.registry.SaveSetting("Scrivane", "Defaults", "CustomColors", "#FF0000");
    chooser.cancel();
    EXPECT_FALSE(lib::ChooseColorDialog(colour, &chooser, &s.registry));
    EXPECT_EQ(colour, 0x0000FF);
    EXPECT_EQ(lib::CustomColors()[0], 0xFF);
    EXPECT_EQ(chooser.shown().back().custom[0], 0x0000FF);
    // Seventeen codes, or a text not starting with "#", leave the buffer as it is.
    std::string seventeen;
    for (int i = 0; i < 17; ++i) seventeen += "#00FF00";
    for (const std::string& bad : {seventeen, std::string("00FF00")}) {
        s.registry.SaveSetting("Scrivane", "Defaults", "CustomColors", bad);
        lib::LoadCustomColors(&s.registry);
        EXPECT_EQ(lib::CustomColors()[0], 0xFF);
        EXPECT_EQ(lib::CustomColors()[1], 0);
    }
    // Without a chooser the dialog counts as cancelled.
    EXPECT_FALSE(lib::ChooseColorDialog(colour, nullptr, &s.registry));
}

}  // namespace
}  // namespace scrivane
