// Spell_test.cpp - the installed Hunspell dictionaries found by language, words judged and
// suggested in three languages, and the user's word list surviving a new session.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/spell/Dictionary.h"
#include "platform/spell/UserWordList.h"

using platform::spell::Dictionary;
using platform::spell::findDictionary;
using platform::spell::UserWordList;
namespace fs = std::filesystem;

namespace {

// Checks which installed dictionary a language tag leads to, how words are judged and suggested,
// and how a user's word list survives on disk. The dictionary tests depend on the Hunspell
// packages of the machine, while the word list tests work in a scratch folder that is emptied and
// made anew on each call. One test joins the two parts: words read back from a list are handed to
// a dictionary by accept().
fs::path scratch(const std::string& name) {
    fs::path dir = fs::path(VORPIX_BINARY_DIR) / "test-scratch" / "platform_spell" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

}  // namespace

TEST(SpellDictionary, FindsTheInstalledDictionaryOfATagOrOfItsLanguage) {
    // "de-AT" and "fr_XX" fall back to another dictionary of their language. "../en_US" is cut at
    // its first dot, which leaves no language at all, while "en_US/../x" still yields en_US
    // through its language.
    struct Case {
        const char* tag;
        const char* name;  // "" = none installed
    } cases[] = {
        {"en_US", "en_US"}, {"en-us", "en_US"}, {"en", "en_US"},       {"de", "de_DE"},  {"de-AT", "de_DE"}, {"de_lu", "de_LU"},
        {"fr", "fr"},       {"fr_CA", "fr_CA"}, {"fr_XX", "fr"},       {"xx", ""},       {"", ""},
        {"../en_US", ""},   {"en_US/../x", "en_US"},
    };
    // Only the file's stem is compared, so the folder does not matter. An empty path has an empty
    // stem, which matches the "" cases.
    for (const auto& c : cases) EXPECT_EQ(findDictionary(c.tag).stem().string(), c.name) << c.tag;
    Dictionary d("en-US");
    EXPECT_TRUE(d.valid());
    EXPECT_EQ(d.name(), "en_US");
    EXPECT_FALSE(Dictionary("xx").valid());
}

TEST(SpellDictionary, JudgesAndSuggestsInEachLanguage) {
    struct Case {
        const char* tag;
        const char* good;
        const char* bad;
        const char* suggested;
    } cases[] = {
        {"en_US", "the", "teh", "the"},
        {"fr", "café", "café_x", ""},
        {"de_DE", "Straße", "Strase", "Straße"},
        {"fr", "été", "etre", "être"},
    };
    for (const auto& c : cases) {
        Dictionary d(c.tag);
        ASSERT_TRUE(d.valid()) << c.tag << ": install hunspell-en-us, hunspell-de-de and hunspell-fr";
        EXPECT_TRUE(d.check(c.good)) << c.good;
        EXPECT_FALSE(d.check(c.bad)) << c.bad;
        auto s = d.suggest(c.bad);
        // An empty entry means that the suggestions for this word are not checked.
        if (*c.suggested) {
            EXPECT_NE(std::find(s.begin(), s.end(), c.suggested), s.end()) << c.bad;
        }
    }
    // An unknown language must answer quietly, without raising.
    Dictionary invalid("xx");
    EXPECT_FALSE(invalid.check("the"));
    EXPECT_TRUE(invalid.suggest("teh").empty());
    EXPECT_FALSE(Dictionary("en_US").check(""));
}

TEST(SpellUserWordList, KeepsTheUsersWordsAcrossSessions) {
    // The "user" folder does not exist yet; the first add() has to create it.
    fs::path file = scratch("list") / "user" / "words.dic";
    {
        UserWordList list(file);
        EXPECT_TRUE(list.words().empty());
        EXPECT_TRUE(list.add("Vorpixel"));
        // A repeated word answers true but is not stored twice, as the list read back below shows.
        EXPECT_TRUE(list.add("Vorpixel"));
        EXPECT_FALSE(list.add(""));
        EXPECT_FALSE(list.add("two\nlines"));
        EXPECT_TRUE(list.add("Ärgerlichkeitz"));
    }
    UserWordList again(file);
    EXPECT_EQ(again.words(), (std::vector<std::string>{"Vorpixel", "Ärgerlichkeitz"}));

    Dictionary d("en_US");
    // The word is unknown until accept() is called: a dictionary does not read the user's list by
    // itself.
    EXPECT_FALSE(d.check("Vorpixel"));
    for (const auto& w : again.words()) d.accept(w);
    EXPECT_TRUE(d.check("Vorpixel"));
}

TEST(SpellUserWordList, AFailedWriteKeepsTheOldFile) {
    fs::path dir = scratch("readonly");
    fs::path file = dir / "words.dic";
    // The temporary stream closes at the end of this statement, so the line is on disk before the
    // list reads it.
    std::ofstream(file) << "first\n";
    // A folder where the temporary file must go makes the write fail.
    fs::create_directories(dir / "words.dic.new");
    UserWordList list(file);
    // The stream cannot open a folder for writing, so add() answers false but keeps the word in
    // memory. Its clean-up then removes the empty folder, so the obstacle serves for one call
    // only.
    EXPECT_FALSE(list.add("second"));
    EXPECT_TRUE(list.contains("second"));
    // A second list reads the disk again and finds only the old word, which shows that the file
    // was not touched.
    UserWordList again(file);
    EXPECT_EQ(again.words(), std::vector<std::string>{"first"});
}
