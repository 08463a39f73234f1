// Options_test.cpp - the option table, configuration-file lines and the derived settings.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <thread>

#include "cleaner/engine/OptionTable.h"
#include "cleaner/engine/Options.h"
#include "cleaner/engine/SharedSettings.h"
#include "cleaner/engine/TagDictionary.h"
#include "cleaner/engine/RunState.h"

using scrivane::cleaner::AdjustSettings;
using scrivane::cleaner::CharEncoding;
using scrivane::cleaner::ConfigReader;
using scrivane::cleaner::ContentCustom;
using scrivane::cleaner::ContentEmpty;
using scrivane::cleaner::DoctypeMode;
using scrivane::cleaner::FindOption;
using scrivane::cleaner::NvCleanObjectSettings;
using scrivane::cleaner::OptionKind;
using scrivane::cleaner::Options;
using scrivane::cleaner::OptionTableSize;
using scrivane::cleaner::ProcessSettings;
using scrivane::cleaner::ReadConfigFile;
using scrivane::cleaner::ReadConfigText;
using scrivane::cleaner::ResetOptions;
using scrivane::cleaner::RunState;
using scrivane::cleaner::SharedSettings;
using scrivane::cleaner::TagDictionary;

namespace {

// Holds what one reading of a configuration text leaves behind: the settings, the warning text,
// and the tag names given to the hook in the order of the calls.
struct ConfigRead {
    Options settings;
    std::string diagnostics;
    std::vector<std::pair<int, std::string>> hooked;
};

// Reads the text over default Options, so a setting the text does not reach keeps its default. The
// hook captures r by reference and the reader works on r.settings, so r has to exist before the
// reader and outlive it.
ConfigRead readConfig(const std::string& text, TagDictionary* tags = nullptr) {
    ConfigRead r;
    std::ostringstream diag;
    ConfigReader reader{r.settings, tags, [&r](int kind, const std::string& name) { r.hooked.emplace_back(kind, name); },
                        nullptr, &diag};
    ReadConfigText(text, reader);
    // The stream is copied out only after the reading has ended; copied earlier, the diagnostics
    // would be empty.
    r.diagnostics = diag.str();
    return r;
}

// The warning up to the option's name. The table test appends the name and a newline, which gives
// the whole expected output for one malformed line.
const char* kMalformed = "Warning - missing or malformed argument for option: ";

}  // namespace

TEST(OptionTable, HasFiftyFourRowsAndExactNames) {
    // The exact count makes adding or removing a row a deliberate act: this number has to change
    // with the table.
    EXPECT_EQ(OptionTableSize(), 54);
    ASSERT_NE(FindOption("wrap"), nullptr);
    EXPECT_EQ(FindOption("wrap")->kind, OptionKind::Integer);
    // Names are compared with their case, so a capital letter makes the option unknown and the
    // lookup returns null.
    EXPECT_EQ(FindOption("Wrap"), nullptr);
    EXPECT_EQ(FindOption("markup")->kind, OptionKind::InverseFlag);
    // Two names write to one field. Whichever line comes later in a configuration wins, as a case
    // in ConfigurationLines shows with yes followed by no.
    EXPECT_EQ(FindOption("add-xml-pi")->target, FindOption("add-xml-decl")->target);
}

// Puts non-default values into both structures first, because a reset of untouched objects would
// prove nothing. The checks then separate fields that return to defaults from fields the reset has
// to leave alone.
TEST(OptionTable, DefaultsAfterReset) {
    Options s;
    NvCleanObjectSettings record;
    record.NewInlineTags = "x";
    record.PreserveChars = "keep";
    s.wrap = 5;
    s.wrapSections = false;  // kept
    s.errorFile = "kept.txt";
    s.doctype = DoctypeMode::User;
    s.doctypeText = "x";
    ResetOptions(record, s);
    EXPECT_EQ(s.wrap, 68);
    EXPECT_EQ(s.indentSpaces, 2);
    EXPECT_EQ(s.tabSize, 4);
    EXPECT_EQ(s.charEncoding, CharEncoding::Ascii);
    EXPECT_EQ(s.doctype, DoctypeMode::Auto);
    // Mode and text have to be cleared together; otherwise the text of the old User doctype would
    // remain beside the Auto mode.
    EXPECT_FALSE(s.doctypeText);
    EXPECT_TRUE(s.nvcleanMark);
    EXPECT_TRUE(s.dropEmptyParas);
    EXPECT_TRUE(s.quoteAmpersand);
    // Still false from the assignment above, so the reset does not write this field. The error
    // file name is kept in the same way.
    EXPECT_FALSE(s.wrapSections);
    EXPECT_EQ(s.errorFile, std::optional<std::string>("kept.txt"));
    // The record is only partly reset too: the tag list is emptied, while PreserveChars keeps its
    // text.
    EXPECT_TRUE(record.NewInlineTags.empty());
    EXPECT_EQ(record.PreserveChars, "keep");
    EXPECT_TRUE(record.KeepTime);
}

// Each case starts from default settings, so a wrap of 68 proves that a line was ignored.
// Malformed values do not share one outcome: a number without digits stores 0, a bad flag stores
// off, and a bad indent or encoding leaves the earlier value. The markup flag is stored inverted:
// "markup: no" makes s.markup true, which means output is suppressed. An indented line belongs to
// the property above it, even an unknown one, so "foo: bar" swallows "  wrap: 10" and only "wrap:
// 12" counts.
TEST(OptionTable, ConfigurationLines) {
    struct Case {
        const char* name;
        const char* text;
        std::function<bool(const Options&)> check;
        const char* malformed;  // option named in the warning, or null
    } cases[] = {
        {"integer", "wrap: 72\n", [](const Options& s) { return s.wrap == 72; }, nullptr},
        {"integer without digits is 0", "indent-spaces: x\n", [](const Options& s) { return s.indentSpaces == 0; },
         "indent-spaces"},
        {"flag yes", "quiet: yes\n", [](const Options& s) { return s.quiet; }, nullptr},
        {"flag 1", "clean: 1\n", [](const Options& s) { return s.clean; }, nullptr},
        {"flag bad sets off", "quote-nbsp: maybe\n", [](const Options& s) { return !s.quoteNbsp; }, "quote-nbsp"},
        {"markup no suppresses output", "markup: no\n", [](const Options& s) { return s.markup; }, nullptr},
        {"markup yes keeps output", "markup: yes\n", [](const Options& s) { return !s.markup; }, nullptr},
        {"markup 1 is malformed and suppresses", "markup: 1\n", [](const Options& s) { return s.markup; }, "markup"},
        {"capitalised name is ignored", "Wrap: 10\n", [](const Options& s) { return s.wrap == 68; }, nullptr},
        {"space before colon is ignored", "wrap : 10\n", [](const Options& s) { return s.wrap == 68; }, nullptr},
        {"comment line", "// wrap: 10\nwrap: 11\n", [](const Options& s) { return s.wrap == 11; }, nullptr},
        {"continuation lines belong to the property", "foo: bar\n  wrap: 10\nwrap: 12\n",
         [](const Options& s) { return s.wrap == 12; }, nullptr},
        {"indent auto", "indent: auto\n", [](const Options& s) { return s.indent && s.indentSmart; }, nullptr},
        {"indent bad keeps auto", "indent: auto\nindent: sideways\n",
         [](const Options& s) { return s.indent && s.indentSmart; }, "indent"},
        {"doctype transitional", "doctype: transitional\n",
         [](const Options& s) { return s.doctype == DoctypeMode::Loose; }, nullptr},
        {"doctype unknown word is auto", "doctype: strict\ndoctype: html\n",
         [](const Options& s) { return s.doctype == DoctypeMode::Auto; }, nullptr},
        {"doctype quoted is user",
         "doctype: \"-//W3C//DTD HTML 4.01//EN\"\n",
         [](const Options& s) { return s.doctype == DoctypeMode::User && s.doctypeText == "-//W3C//DTD HTML 4.01//EN"; },
         nullptr},
        {"alt-text single quotes, next option read", "alt-text: 'a picture'\nwrap: 9\n",
         [](const Options& s) { return s.altText == "a picture" && s.wrap == 9; }, nullptr},
        {"text continues over white-started lines", "alt-text: one\n two\nwrap: 9\n",
         [](const Options& s) { return s.altText == "one two" && s.wrap == 9; }, nullptr},
        {"quiet without value takes the next line's first character", "quiet:\nyes-and-more\nwrap: 8\n",
         [](const Options& s) { return s.quiet && s.wrap == 8; }, nullptr},
        {"encoding word", "char-encoding: UTF8\n", [](const Options& s) { return s.charEncoding == CharEncoding::Utf8; },
         nullptr},
        {"encoding mac", "char-encoding: mac\n",
         [](const Options& s) { return s.charEncoding == CharEncoding::MacRoman; }, nullptr},
        {"encoding bad leaves it", "char-encoding: ebcdic\n",
         [](const Options& s) { return s.charEncoding == CharEncoding::Ascii; }, "char-encoding"},
        {"add-xml-pi and add-xml-decl are one setting", "add-xml-pi: yes\nadd-xml-decl: no\n",
         [](const Options& s) { return !s.addXmlDecl; }, nullptr},
        {"slide-style without name", "slide-style:\n", [](const Options& s) { return s.slideStyle == ""; },
         "slide-style"},
        {"CR line ends", "wrap: 5\rquiet: y\r\n", [](const Options& s) { return s.wrap == 5 && s.quiet; }, nullptr},
    };
    for (const Case& c : cases) {
        ConfigRead r = readConfig(c.text);
        EXPECT_TRUE(c.check(r.settings)) << c.name;
        // With no option named the expected text is empty, so an unexpected warning fails the case
        // just as a missing one does.
        std::string expected = c.malformed ? std::string(kMalformed) + c.malformed + "\n" : "";
        EXPECT_EQ(r.diagnostics, expected) << c.name;
    }
}

// One list line has to do two things for each name: declare the tag in the dictionary and call the
// hook. The input mixes a comma, a capital letter and an indented second line to cover the ways a
// list can be written.
TEST(OptionTable, TagListsDeclareAndReachTheHook) {
    TagDictionary tags;
    ConfigRead r = readConfig("new-inline-tags: a, B\n  c\nnew-empty-tags: e\nwrap: 3\n", &tags);
    // The pairs are in reading order, with kind 0 for the inline list and 2 for the empty one. B
    // arrives as "b", so names are lower-cased before the hook sees them.
    std::vector<std::pair<int, std::string>> expected = {{0, "a"}, {0, "b"}, {0, "c"}, {2, "e"}};
    EXPECT_EQ(r.hooked, expected);
    ASSERT_NE(tags.TagByName("b"), nullptr);
    EXPECT_TRUE(tags.TagByName("b")->has(ContentCustom));
    EXPECT_TRUE(tags.TagByName("e")->has(ContentEmpty));
    // Shows that the unindented line ended the tag list and was read as an option of its own.
    EXPECT_EQ(r.settings.wrap, 3);
}

TEST(OptionTable, UnreadableFileChangesNothingAndSaysSo) {
    Options s;
    RunState messages;
    // No hook, dictionary or stream is given here, so the message list is the one place the
    // failure can be reported.
    ReadConfigFile("/nonexistent/cleaner.cfg", ConfigReader{s, nullptr, {}, &messages, nullptr});
    ASSERT_EQ(messages.MessageLines.size(), 1u);
    EXPECT_EQ(messages.MessageLines[0], "Can't open \"/nonexistent/cleaner.cfg\"");
    EXPECT_EQ(s.wrap, 68);
}

// Sets options that contradict or imply one another and checks how a single AdjustSettings call
// settles them.
TEST(AdjustSettings, DerivesTheRunSettings) {
    Options s;
    s.wrap = 0;
    s.outputXhtml = true;
    s.uppercaseTags = true;
    s.hideEndtags = true;
    s.quoteAmpersand = false;
    s.encloseBlockText = true;
    s.word2000 = true;
    TagDictionary tags;
    EXPECT_EQ(s.wrap, 0);  // stays 0 until a run starts
    AdjustSettings(s, &tags);
    // A wrap of 0 means no wrapping. It becomes the largest 32-bit int, so a line length compared
    // with it stays below the limit without a special case for 0.
    EXPECT_EQ(s.wrap, 2147483647);
    // XHTML output brings XML output with it, and that overrides the three choices made above:
    // upper-case tags and hidden end tags are switched off, and ampersand quoting is switched on.
    EXPECT_TRUE(s.outputXml);
    EXPECT_FALSE(s.uppercaseTags);
    EXPECT_FALSE(s.hideEndtags);
    EXPECT_TRUE(s.quoteAmpersand);
    EXPECT_TRUE(s.encloseText);
    // The word2000 option declares Word's own tags, which is why the call is given a dictionary.
    EXPECT_NE(tags.TagByName("o:p"), nullptr);

    Options x;
    x.inputXml = true;
    // A null dictionary is accepted for these settings, where no tags have to be declared.
    AdjustSettings(x, nullptr);
    EXPECT_TRUE(x.outputXml);
    EXPECT_TRUE(x.assumeXmlProcins);
}

TEST(SharedSettings, ConcurrentWritersNeverTearTheSettings) {
    // Each writer stores a consistent pair; a reader must never see halves of two writes.
    auto writer = [](int value) {
        for (int i = 0; i < 2000; ++i)
            SharedSettings::Instance().With([value](ProcessSettings& p) {
                // The three fields are written inside one With call. Split over several calls, a
                // snapshot could fall between them and hold, say, wrap 10 with indentSpaces 20.
                p.options.wrap = value;
                p.options.indentSpaces = value;
                p.options.altText = std::to_string(value);
            });
    };
    // Stores a matching set before the threads start, so a snapshot taken ahead of the first write
    // also passes the checks.
    SharedSettings::Instance().With([](ProcessSettings& p) {
        p.options.wrap = p.options.indentSpaces = 10;
        p.options.altText = "10";
    });
    std::thread a(writer, 10), b(writer, 20);
    bool consistent = true;
    for (int i = 0; i < 2000; ++i) {
        // Snapshot returns its own copy, so the comparisons below run on values the writers can no
        // longer change.
        ProcessSettings s = SharedSettings::Instance().Snapshot();
        if (s.options.wrap != s.options.indentSpaces) consistent = false;
        if (s.options.altText && *s.options.altText != std::to_string(s.options.wrap)) consistent = false;
    }
    // Both threads have to be joined before they go out of scope, since destroying a joinable
    // std::thread ends the program.
    a.join();
    b.join();
    EXPECT_TRUE(consistent);
}
