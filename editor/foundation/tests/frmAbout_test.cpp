// frmAbout_test.cpp - the About box loaded through the hub: its title from the library's version,
// the locale's texts and picture, the link and OK.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "editor/foundation/Framework.h"
#include "editor/foundation/frmAbout.h"

using namespace scrivane;
namespace fs = std::filesystem;

// Loads the About box through CFramework::LoadForm and checks what its controls show and do
// afterwards. Version, locale entries, the picture and the opener are set before the load, because
// the load turns the first three into captions and an image. Captions a test needs for itself are
// set after the load, so they stand as written when a control is clicked.
TEST(frmAbout, LoadSetsCaptionAndVersionTitleUnlessTheLocaleHasThem) {
    CFramework fw;
    {
        frmAbout about;
        about.Version = LibraryVersion{"Scrivane", 3, 1, 13};
        fw.LoadForm(about);
        EXPECT_EQ(about.Caption(), "About Scrivane");
        EXPECT_EQ(about.lblTitle.Caption(), "Scrivane v3.1.0.13");
        EXPECT_EQ(about.lblDescription.Caption(), "On-line WYSIWYG Editor");
    }
    fw.Locale()->AddEntry("abtTitle", "Scrivane Deutsch");
    fw.Locale()->AddEntry("abt", "Info");
    frmAbout about;
    fw.LoadForm(about);
    // The locale gives every control of the box an accelerator of its own.
    EXPECT_EQ(about.lblTitle.Caption(), "&Scrivane Deutsch");
    EXPECT_EQ(about.Caption(), "Info");
}

TEST(frmAbout, ThePictureComesFromTheLocaleOnlyWhenItNamesAFile) {
    fs::path dir = fs::temp_directory_path() / ("scrv-about-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path png = dir / "logo.png";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // cases run. Its three letters are no image, so the last case rests on the file being there,
    // not on decoding it.
    std::ofstream(png) << "png";
    auto given = std::make_shared<platform::ui::Picture>(platform::ui::Picture{"given.png", {}});
    struct Case {
        std::string abtImg;  // "" : no entry
        std::string expected;
    };
    const Case cases[] = {
        {"", "given.png"},
        {"default", "given.png"},
        {(dir / "missing.png").string(), "given.png"},
        {png.string(), png.string()},
    };
    for (const auto& c : cases) {
        CFramework fw;
        if (!c.abtImg.empty()) fw.Locale()->AddEntry("abtImg", c.abtImg);
        frmAbout about;
        // Set before the load, so a case where the locale names no usable file shows this picture
        // kept.
        about.picIcon.Picture(given);
        fw.LoadForm(about);
        ASSERT_NE(about.picIcon.Picture(), nullptr);
        EXPECT_EQ(about.picIcon.Picture()->path, c.expected) << c.abtImg;
    }
    fs::remove_all(dir);
}

TEST(frmAbout, TheLinkOpensItsAddressAndOkCloses) {
    CFramework fw;
    frmAbout about;
    std::vector<std::string> opened;
    // Records the address and the show argument joined by a bar instead of opening anything.
    about.opener = [&](const std::string& doc, std::int16_t show) { opened.push_back(doc + "|" + std::to_string(show)); };
    fw.LoadForm(about);
    about.lblURL.Caption("http://example.invalid/");
    about.lblURL.UserClick();
    EXPECT_EQ(opened, (std::vector<std::string>{"http://example.invalid/|1"}));
    about.lblMessage.Caption("Licensed to the test");
    about.Show();
    EXPECT_TRUE(about.Visible());
    about.cmdOK.UserClick();
    EXPECT_FALSE(about.Loaded());
}
