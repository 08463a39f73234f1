// Scrambler_test.cpp - the reversible scrambler of stored names and passwords, its key setting, and
// commands started with an argument vector and a time limit.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "editor/foundation/EncryptString.h"
#include "editor/foundation/ExecAndWait.h"
#include "editor/foundation/MsgBox.h"
#include "platform/vb/Strings.h"
#include "platform/win32/Registry.h"

using namespace scrivane;
namespace fs = std::filesystem;

TEST(EncryptString, RoundTripsAndKeepsOtherCharacters) {
    for (const char* text : {"admin", "P4ssw0rd!", "a b-c_d", "\xC3\xA9t\xC3\xA9 caf\xC3\xA9", "\xF0\x9F\x98\x80x", ""}) {
        std::string s = modEncryptString::EncryptString(true, text);
        EXPECT_EQ(modEncryptString::EncryptString(false, s), text);
        EXPECT_EQ(platform::vb::Len(s), platform::vb::Len(text));
    }
    std::string s = modEncryptString::EncryptString(true, "a -!\xC3\xA9");
    EXPECT_NE(s.substr(0, 1), "a");
    EXPECT_EQ(s.substr(1), " -!\xC3\xA9");  // blank, punctuation and é (low byte 0xE9) pass unchanged
    // Another key word gives another text, and only that word reverses it.
    std::string other = modEncryptString::EncryptString(true, "admin", "Otherword");
    EXPECT_NE(other, modEncryptString::EncryptString(true, "admin"));
    EXPECT_EQ(modEncryptString::EncryptString(false, other, "Otherword"), "admin");
}

TEST(EncryptString, KeyIsASettingWithTheBuiltInDefault) {
    fs::path root = fs::temp_directory_path() / ("scrv_key_" + std::to_string(::getpid()));
    platform::win32::Registry settings(root);
    EXPECT_EQ(modEncryptString::ScrambleKey(settings), modEncryptString::kDefaultScrambleKey);
    settings.setString(platform::win32::HKEY_LOCAL_MACHINE, "Software\\Norvak\\Scrivane", "ScrambleKey", "SiteWord");
    EXPECT_EQ(modEncryptString::ScrambleKey(settings), "SiteWord");
    settings.setString(platform::win32::HKEY_LOCAL_MACHINE, "Software\\Norvak\\Scrivane", "ScrambleKey", "bad key!");
    EXPECT_EQ(modEncryptString::ScrambleKey(settings), modEncryptString::kDefaultScrambleKey);
    fs::remove_all(root);
}

TEST(ExecAndWait, ArgumentVectorNoShellAndTimeLimit) {
    fs::path dir = fs::temp_directory_path() / ("scrv_exec_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // An argument full of shell syntax reaches the program as one plain argument.
    fs::path out = dir / "a b;$(x) `y`.txt";
    EXPECT_EQ(modExecAndWait::ExecAndWait({"touch", out.string()}), 0);
    EXPECT_TRUE(fs::exists(out));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    EXPECT_EQ(modExecAndWait::ExecAndWait({"false"}), 0);  // ended: 0 whatever its exit code
    EXPECT_NE(modExecAndWait::ExecAndWait({"no-such-program-scrv"}), 0);
    EXPECT_EQ(modExecAndWait::ExecAndWait({}), EINVAL);
    EXPECT_EQ(modExecAndWait::ExecAndWait({"sleep", "30"}, std::chrono::milliseconds(100)), ETIMEDOUT);
    fs::remove_all(dir);
}

TEST(MsgBox, AlwaysSystemModal) {
    platform::ui::ScriptedPrompt prompt;
    prompt.answer(platform::ui::button::No);
    EXPECT_EQ(modMsgBox::ShowMessageBox(prompt, "Continue?", platform::ui::mb::YesNo, "Scrivane"), 7);
    ASSERT_EQ(prompt.shown().size(), 1u);
    EXPECT_EQ(prompt.shown()[0].style, platform::ui::mb::YesNo | 4096);
    EXPECT_EQ(prompt.shown()[0].title, "Scrivane");
}
