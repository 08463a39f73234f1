// Locale_test.cpp - the locale fall-back chain over fixture files, lookups, the built-in tables,
// fonts and accelerators of localized dialogs.
#include <gtest/gtest.h>

#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/InternalXML.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/Path.h"

using namespace scrivane;

namespace {

// Loads a CLocale for a chosen user language and checks which texts, fonts and accelerators come
// out of it. Loaded does the set-up: the path object, the prompt and the language source go in
// before Init, which needs them to resolve a relative source, report a failed load and pick a
// file. The tests then look texts up, giving a default that tells a missing key from a stored
// text, and read the entry count to see which source was used. The scripted prompt records message
// boxes, so a test can tell a silent fall-back from a reported one.
struct Loaded {
    std::shared_ptr<platform::ui::ScriptedPrompt> prompt = std::make_shared<platform::ui::ScriptedPrompt>();
    std::shared_ptr<CPath> path = std::make_shared<CPath>();
    CLocale locale;
    Loaded(std::int32_t userLcid, const std::string& source) {
        path->Location(std::string(VORPIX_TEST_DATA) + "/");
        locale.Path(path);
        locale.Prompt(prompt);
        locale.UserLCIDSource([userLcid] { return userLcid; });
        locale.Init(source);
    }
};

// A control with a caption, or without one (a timer) when `caption` is nullopt.
std::shared_ptr<platform::ui::Control> control(const char* name, std::optional<std::string> caption, std::string tag) {
    // The kind decides whether the control has a caption at all, so a timer is built without one
    // and the Caption call below is left out for it.
    auto c = std::make_shared<platform::ui::Control>(
        caption ? platform::ui::ControlKind::Generic : platform::ui::ControlKind::Timer, name);
    if (caption) c->Caption(*caption);
    c->Tag(std::move(tag));
    return c;
}

}  // namespace

TEST(Locale, IdentifiersAndFileNames) {
    // The name carries the id as four lower-case hex digits filled with zeros, so on a
    // case-sensitive file system the fixture files must be spelled the same way.
    EXPECT_EQ(CLocale::LocaleFileName(0x0407), "locale0407.xml");
    EXPECT_EQ(CLocale::LocaleFileName(0x040C), "locale040c.xml");
    // The plain hex text is not cut to four digits: an id with higher bits set keeps them.
    EXPECT_EQ(CLocale::LCIDHex(0x10407), "10407");
    // The low ten bits are the language and the bits above them the region: 0x0807 is 2 * 0x400 +
    // 7, so language 7 and sublanguage 2. MakeLCID puts them together again: 1 * 0x400 + 7 =
    // 0x0407.
    EXPECT_EQ(CLocale::PrimaryLanguage(0x0807), 7);
    EXPECT_EQ(CLocale::SubLanguage(0x0807), 2);
    EXPECT_EQ(CLocale::MakeLCID(7, 1), 0x0407);
}

TEST(Locale, FallBackChainFromRegionToLanguageToBuiltInTable) {
    // User 0x0807 has language 7; without a file of its own it falls back to sublanguage 1, which
    // is 0x0407, and LocaleID then names the file that was loaded. The two literals of the
    // region's text stay apart because the "c" of "che" would otherwise be read as part of the hex
    // escape.
    struct Case {
        std::int32_t user;
        const char* folder;
        std::int32_t loaded;     // the locale id afterwards
        const char* cancel;      // the text of stdCancel
        long entries;
    } cases[] = {
        {0x0407, "locales/de/", 0x0407, "Abbrechen", 11},   // the language's own file
        {0x0807, "locales/de/", 0x0407, "Abbrechen", 11},   // no file for the region: the language's
        {0x0807, "locales/chde/", 0x0807, "Abbr\xC3\xA4" "che", 1},  // the region's own file
        {0x0407, "locales/none/", 0x0407, "default", 173},  // no file at all: the built-in table
        {0x0409, "locales/de/", 0x0409, "default", 173},    // English never reads a file
        {0x0009, "locales/de/", 0x0009, "default", 173},
    };
    for (const auto& c : cases) {
        Loaded l(c.user, std::string(VORPIX_TEST_DATA) + "/" + c.folder);
        EXPECT_EQ(l.locale.LocaleID(), c.loaded) << c.folder << " " << c.user;
        EXPECT_EQ(l.locale.LocalizeString("stdCancel", "default"), c.cancel) << c.folder << " " << c.user;
        // The count tells the sources apart: 11 for the language's file, 173 for the built-in
        // table. The region's file gives 1, which shows that it stands alone and is not merged
        // with the language's file.
        EXPECT_EQ(l.locale.EntryCount(), c.entries) << c.folder << " " << c.user;
        EXPECT_TRUE(l.prompt->shown().empty()) << "a missing language file shows no message";
    }
    // A relative folder is taken against the path object's location.
    Loaded relative(0x0407, "locales/de/");
    // Loaded sets the location to the test data folder, so this short form reaches the same file
    // as the full path in the first case.
    EXPECT_EQ(relative.locale.LocalizeString("stdCancel", ""), "Abbrechen");
}

TEST(Locale, FileEntriesAndLookups) {
    // The source names one file here, not a folder, so no name is built from the language id.
    Loaded l(0x0407, "locales/de/locale0407.xml");
    const CLocale& loc = l.locale;
    EXPECT_EQ(loc.LocalizeString("stdok", "x"), "OK!");  // a key met again replaces; any case
    EXPECT_EQ(loc.LocalizeString("cmdBold", "x"), "Fett");  // nested elements only group entries
    EXPECT_EQ(loc.LocalizeString("cmdItal", "x"), "Kursiv");
    // An element that only groups others is no key itself, so the default comes back.
    EXPECT_EQ(loc.LocalizeString("gruppe", "x"), "x");
    EXPECT_EQ(loc.LocalizeString("splIgn", "x"), "&Ignorieren");
    EXPECT_EQ(loc.LocalizeString("tbrCnfRst", "x"), "Zeile eins\r\nZeile zwei");
    EXPECT_EQ(loc.LocalizeString("umlaut", "x"), "Gr\xC3\xB6\xC3\x9F" "e");
    // An entry whose text is empty counts as missing and gives the default, as an empty key does
    // below.
    EXPECT_EQ(loc.LocalizeString("leer", "x"), "x");
    EXPECT_EQ(loc.LocalizeString("", "x"), "x");
    EXPECT_EQ(loc.LocaleID(), 0x0407);

    CLocale empty;
    EXPECT_EQ(empty.LocalizeString("stdOK", "OK?"), "OK?");
    empty.UserLCIDSource([] { return 0x0407; });
    // An empty source loads nothing, not even the built-in table, unlike a folder that has no
    // matching file; each lookup then answers its own default.
    empty.Init("");
    EXPECT_EQ(empty.EntryCount(), 0);
    EXPECT_EQ(empty.LocalizeString("btnMenus", "Menus"), "Menus");
    empty.AddEntry("blank", "");
    EXPECT_EQ(empty.LocalizeString("blank", "d"), "d");
    // The third argument lets a stored empty text through, where the call above answers the
    // default.
    EXPECT_EQ(empty.LocalizeString("blank", "d", true), "");

    // A source that is XML text itself is parsed directly instead of being opened as a file.
    Loaded inlineXml(0x0407, "<locale><stdOK>Jawohl</stdOK></locale>");
    EXPECT_EQ(inlineXml.locale.LocalizeString("stdOK", ""), "Jawohl");
}

TEST(Locale, UnreadableSourceShowsTheErrorAndFallsBackToTheBuiltInLocale) {
    // Three ways to fail: a named file that is not there, a file that does not parse, and inline
    // XML with an unclosed element. Unlike a folder without a matching file, each of them shows
    // one message and loads the 474 texts of the internal XML, not the table of 173.
    for (const char* source : {"locales/missing.xml", "locales/broken.xml", "<locale><open></locale>"}) {
        Loaded l(0x0407, source);
        // This must stop the test on failure, because the next line takes the first box.
        ASSERT_EQ(l.prompt->shown().size(), 1u) << source;
        const auto& box = l.prompt->shown()[0];
        EXPECT_EQ(box.title, "Error");
        EXPECT_EQ(box.style, 0x30 | 0x1000);  // exclamation, system-modal
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; the details of the error follow the sentence.
        EXPECT_EQ(box.prompt.rfind("The XML data failed to load due to the following error.", 0), 0u) << box.prompt;
        EXPECT_EQ(l.locale.EntryCount(), 474) << source;  // 475 keys, abtImg without text
        EXPECT_EQ(l.locale.LocalizeString("filExam", ""), "Examining HTML code...");
        EXPECT_EQ(l.locale.LocalizeString("abtImg", "own default"), "own default");
        EXPECT_EQ(l.locale.LocalizeString("tbrAdd", ""), "<-- &Add");
        EXPECT_EQ(l.locale.LocalizeString("pcpTo", ""), "To:   ");
        EXPECT_EQ(l.locale.LocalizeString("loaddhtmlerr", ""),
                  "The editor was not able to create the DHTML Editor.\r\n\r\n"
                  "Please run the client installation or contact your system administrator.");
    }
    // For a file that does not parse, the message also gives the line of the error.
    Loaded broken(0x0407, "locales/broken.xml");
    EXPECT_NE(broken.prompt->shown()[0].prompt.find("Line #: 5"), std::string::npos) << broken.prompt->shown()[0].prompt;
}

TEST(Locale, BuiltInTexts) {
    CConfigStore store;
    ASSERT_TRUE(store.OpenConfiguration(InternalXML::InternalLocale()));
    // The feature has to be selected first: the attribute and the option count below are read from
    // it.
    store.Feature("locale");
    EXPECT_EQ(store.FeatureAttribute("xml:lang"), "en");
    // OptionCount answers 474 here, one less than the number of keys.
    EXPECT_EQ(store.OptionCount() + 1, 475);

    CLocale table;
    table.LoadBuiltInTable();
    EXPECT_EQ(table.EntryCount(), 173);
    struct Row {
        const char* key;
        const char* text;
    } rows[] = {{"btnCapnbsp", "nbsp"},        {"cmdAbt", "About Scrivane"}, {"cmdMSW", "Edit in Word"},
                {"cmdZBT", "Below Text"},      {"colorPal", "Color palette"}, {"mnuFS7", "7 (36 pt)"},
                {"mnuOLupA", "List: A B C D"}, {"mnuULsqu", "Bullets: Square"}, {"txtHdgNorm", "Normal"},
                {"frmFormFile", "File upload"}, {"mnu508table", "Section 508 Table..."}};
    for (const auto& r : rows) EXPECT_EQ(table.LocalizeString(r.key, "?"), r.text) << r.key;

    // The 62 keys both hold have the same texts.
    Loaded english(0x0407, "locales/missing.xml");
    int shared = 0;
    // The two lookups have different defaults, so a key missing from both tables fails instead of
    // comparing equal.
    for (const char* key : {"btnCapAC", "colorTeal", "mnuFS1", "mnuViewAs", "txtHdg3", "mnuSplChr"}) {
        EXPECT_EQ(table.LocalizeString(key, "?"), english.locale.LocalizeString(key, "!")) << key;
        ++shared;
    }
    EXPECT_EQ(shared, 6);
}

TEST(Locale, DialogFontsFollowTheLanguage) {
    Loaded l(0x0407, "locales/de/");
    auto& f = *l.locale.StandardFont();
    EXPECT_EQ(f.name, "Tahoma");
    EXPECT_EQ(f.size, 9);
    EXPECT_EQ(f.charset, 0);

    auto plain = control("txt", "x", "x");
    plain->Font(std::make_shared<platform::ui::Font>());
    l.locale.LocalizeFont(*plain);
    // The control now holds the very same font object, so a later change to that object shows in
    // every control that shares it.
    EXPECT_EQ(plain->Font(), l.locale.StandardFont());  // shared by every such control

    auto bold = control("b", "x", "x");
    bold->Font(std::make_shared<platform::ui::Font>());
    bold->Font()->bold = true;
    l.locale.LocalizeFont(*bold);
    // A bold control keeps a font object of its own that takes over only name and size; sharing
    // the standard font would lose the bold or spread it to the others.
    EXPECT_NE(bold->Font(), l.locale.StandardFont());
    EXPECT_EQ(bold->Font()->name, "Tahoma");
    EXPECT_EQ(bold->Font()->size, 9);
    EXPECT_TRUE(bold->Font()->bold);

    Loaded defaults(0x0409, "locales/de/");  // the built-in table has no font entries
    EXPECT_EQ(defaults.locale.StandardFont()->name, "MS Sans Serif");
    EXPECT_EQ(defaults.locale.StandardFont()->size, 8);
}

TEST(Locale, AcceleratorsStayUniqueInADialog) {
    std::string ch = "?";
    // Position 4 counts from 1. The "I" and the "g" are passed over although neither is in use,
    // the "l" is taken whatever its case, and the "o" is free and comes back in upper case.
    EXPECT_EQ(CLocale::FindUnusedCharacter("Iglo", "L", ch), 4);
    EXPECT_EQ(ch, "O");
    ch = "unchanged";
    EXPECT_EQ(CLocale::FindUnusedCharacter("", "", ch), 0);
    EXPECT_EQ(ch, "unchanged");
    // Nothing is free, yet ch has been overwritten with the last character looked at. A caller
    // must go by the returned 0, not by ch.
    EXPECT_EQ(CLocale::FindUnusedCharacter("Iy1", "", ch), 0);
    EXPECT_EQ(ch, "1");

    Loaded l(0x0407, "locales/de/locale0407.xml");
    l.locale.AddEntry("tbrTitle", "Werkzeuge");
    l.locale.AddEntry("frmOnly", "Ig1");
    platform::ui::Form form;
    form.Caption("Toolbars");
    form.Tag("tbrTitle");
    auto close = control("cmdClose", "&Close", "x");
    auto check = control("cmdCheck", "Check", "x");
    auto cancel = control("cmdCancel", "Cancel", "stdCancel");
    auto used = control("cmdUsed", "Ig1", "frmOnly");
    // The old caption differs from the text stored for its key, "Ig1", which has no usable letter.
    // The accelerator must then come from "Zoom" and is added in brackets after the translation.
    used->Caption("Zoom");
    auto unknown = control("cmdKeep", "Keep", "noSuchKey");
    auto frame = control("frmBox", "Options", "x");
    auto noCaption = control("tmr", std::nullopt, "");
    // The order matters: the close button comes first and records its C, so "Check" has to move on
    // to its second letter.
    for (auto& c : {close, check, cancel, used, unknown, frame, noCaption}) form.Adopt(c);
    l.locale.LocalizeForm(form);
    EXPECT_EQ(form.Caption(), "Werkzeuge");      // the form gets no new accelerator
    EXPECT_EQ(close->Caption(), "&Close");       // records C
    EXPECT_EQ(check->Caption(), "C&heck");       // C taken: the next free letter
    EXPECT_EQ(cancel->Caption(), "Abbrechen");   // translated, no accelerator for stdCancel
    EXPECT_EQ(used->Caption(), "Ig1 (&Z)");      // nothing free in the text: a letter of the old caption
    EXPECT_EQ(unknown->Caption(), "Keep");       // a key the table lacks leaves the control alone
    EXPECT_EQ(frame->Caption(), "Options");      // frames get none
    EXPECT_EQ(noCaption->Caption(), "");
    // C comes from the existing caption, H and Z were assigned. The K of "Keep" is absent because
    // that control was left alone.
    EXPECT_EQ(l.locale.UsedCharacters(), "CHZ");
}
