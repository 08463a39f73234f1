// DhtmlEditStyles_test.cpp - the document's style sheets through the editing surface: inline
// rules by selector, linked sheets, titles of the enabled sheets, disabling, descriptions, rules
// and inline styles removed, and the style population before a publish read.
#include <gtest/gtest.h>

#include <fstream>

#include "editor/control/tests/DhtmlEditDoubles.h"
#include "platform/dom/Document.h"

using namespace scrivane;
using namespace scrivane::testing;

namespace {
// Runs the style-sheet calls of the editing surface against a loaded document and checks the
// outcome on the component's DOM. Styled loads one paragraph that has an inline colour and a class
// but brings no sheet of its own, so sheetCount counts just what a test has added. Sheets are
// found again through one string, which may be a selector, a title or a URL, and the handle
// returned is the live sheet, so later calls show up in it. Steps within a test build on each
// other: a sheet must exist before it is disabled, toggled or emptied.
struct Styled : Surface {
    explicit Styled(const std::string& body = "<p style=\"color: red\" class=\"c\">x</p>") {
        std::string doc = "<html><head><title>S</title></head><body>" + body + "</body></html>";
        edit.InsertWholeHTML(doc);
    }
    std::size_t sheetCount() { return component->DOM()->styleSheets().size(); }
};
}  // namespace

// The sheet handle from the first lookup is kept through disabling and adding again, so the later
// checks prove that the very same sheet came back and not a new one under the same selector.
TEST(DhtmlEditStyles, InlineRuleBySelectorAndTheSpellCheckersCycle) {
    Styled s;
    EXPECT_EQ(s.edit.AddInlineStyle("SPAN.nvMisspelled", "color: red; isStyleInternal: True"), "");
    auto [sheet, index] = s.edit.FindStyleSheet("SPAN.nvMisspelled");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(s.edit.IsStyleInternal(*sheet));

    s.edit.DisableStyleSheet("SPAN.nvMisspelled", true);
    EXPECT_TRUE(sheet->disabled());
    EXPECT_EQ(sheet->href(), "");
    // Added again: the same sheet, enabled, the cached rule replaced.
    EXPECT_EQ(s.edit.AddInlineStyle("SPAN.nvMisspelled", "color: blue; isStyleInternal: True"), "");
    EXPECT_EQ(s.sheetCount(), 1u);
    EXPECT_FALSE(sheet->disabled());
    // Stops the test on a wrong count because rules()[0] is read next. Two rules here would mean
    // that the blue rule was added behind the red one.
    ASSERT_EQ(sheet->rules().size(), 1u);
    EXPECT_NE(sheet->rules()[0].cssText.find("blue"), std::string::npos) << sheet->rules()[0].cssText;

    EXPECT_NE(s.edit.AddInlineStyle("", "color: red"), "");  // the failure's description
}

TEST(DhtmlEditStyles, TitlesDisablingAndDescriptions) {
    Styled s;
    auto doc = s.component->DOM();
    doc->createStyleSheet("http://host/a.css")->setTitle("A");
    // The internal sheet is placed between A and B on purpose: the lists below must pass over it
    // in the middle without leaving an empty entry or a doubled separator.
    s.edit.AddInlineStyle("SPAN.nvMisspelled", "isStyleInternal: True");
    doc->createStyleSheet("http://host/b.css")->setTitle("B");
    doc->createStyleSheet("http://host/c.css")->setTitle("C");
    s.edit.DisableStyleSheet("C", true);

    EXPECT_EQ(s.edit.EnabledStyleSheetTitles(), "A, B");
    const std::string described = s.edit.DescribeStyleSheets();
    // Every entry starts with its own line break, the first one included. C is missing because it
    // is disabled, the SPAN sheet because it is internal.
    EXPECT_EQ(described, "\r\nStylesheet: A, No Active Rules\r\nStylesheet: B, No Active Rules");
    EXPECT_EQ(described.find("nvMisspelled"), std::string::npos);
    s.edit.DisableAllStyleSheets();
    EXPECT_TRUE(s.edit.FindStyleSheet("A").first->disabled());
    EXPECT_TRUE(s.edit.FindStyleSheet("B").first->disabled());
    // Disabling all sheets spares the internal one, yet the title list below is empty, since
    // internal sheets are not listed even when enabled.
    EXPECT_FALSE(s.edit.FindStyleSheet("SPAN.nvMisspelled").first->disabled());
    EXPECT_EQ(s.edit.EnabledStyleSheetTitles(), "");
    s.edit.ToggleStyleSheet("B");
    EXPECT_FALSE(s.edit.FindStyleSheet("B").first->disabled());
    s.edit.AddInlineStyle("P.x", "color: red");
    EXPECT_NE(s.edit.StyleSheetCssText("P.x").find("P.x"), std::string::npos);

    // A sheet without rules is described as such.
    Styled empty;
    empty.component->DOM()->createStyleSheet("", -1)->setTitle("E");
    // The wording for a sheet without rules is looked up under this locale key, while the
    // "Stylesheet: " part stays the same as above.
    empty.fw.locale["styNoRules"] = "Keine Regeln";
    EXPECT_EQ(empty.edit.DescribeStyleSheets(), "\r\nStylesheet: E, Keine Regeln");
}

TEST(DhtmlEditStyles, LinkedSheetsByUrl) {
    Styled s;
    EXPECT_EQ(s.edit.LinkStyleSheet("http://host/css/site.css"), "");
    auto sheet = s.edit.FindStyleSheet("http://host/css/site.css").first;
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->href(), "http://host/css/site.css");
    sheet->setDisabled(true);
    EXPECT_EQ(s.edit.LinkStyleSheet("http://host/css/site.css"), "");
    EXPECT_EQ(s.sheetCount(), 1u);  // the same sheet, enabled again
    EXPECT_FALSE(sheet->disabled());

    const auto emptyFile = std::filesystem::temp_directory_path() / "dhtmledit-empty.css";
    // Opening and closing the stream leaves a file of zero bytes. The file exists, but a sheet
    // without content is reported as not found, and no sheet is added for it.
    std::ofstream(emptyFile).close();
    const std::string url = "file://" + emptyFile.string();
    EXPECT_EQ(s.edit.LinkStyleSheet(url), "FILE NOT FOUND: " + url);
    EXPECT_EQ(s.sheetCount(), 1u);
    std::filesystem::remove(emptyFile);

    // The configured sheet, qualified at set-up, and DocRestore after it.
    Surface configured(R"(<config><features><standard><style href="[srcpath]site.css"/></standard></features></config>)");
    std::string doc = "<html><head></head><body></body></html>";
    configured.edit.InsertWholeHTML(doc);
    // Drops the events of the set-up and the write, so that the last event checked below comes
    // from applying the sheet.
    configured.fw.events.clear();
    EXPECT_EQ(configured.edit.ApplyConfiguredStyleSheet(), "");
    EXPECT_TRUE(configured.edit.FindStyleSheet("http://host/scrivane/site.css").first);
    EXPECT_EQ(configured.fw.events.back(), "DocRestore/Standard");
}

TEST(DhtmlEditStyles, RulesAndInlineStylesRemoved) {
    Styled s;
    s.edit.AddInlineStyle("P.x", "color: red");
    // Goes straight to the sheet, past AddInlineStyle, so one sheet holds two rules and the
    // removal has to pick the right one.
    s.edit.FindStyleSheet("P.x").first->addRule("P.y", "color: blue");
    s.fw.sheets.cache.clear();  // the cache learns both rules
    s.edit.RemoveStyleRules("P.x");
    // The sheet is still found under "P.x" after that rule is gone, so the lookup does not need
    // the rule to be there.
    auto sheet = s.edit.FindStyleSheet("P.x").first;
    ASSERT_EQ(sheet->rules().size(), 1u);
    EXPECT_EQ(sheet->rules()[0].selectorText, "P.y");

    s.edit.RemoveInlineStyles();
    auto* p = s.component->DOM()->body()->firstChild();
    // Just the style attribute goes; the class, the text and the element stay.
    EXPECT_EQ(static_cast<platform::dom::Element*>(p)->outerHTML(), "<P class=\"c\">x</P>");
    EXPECT_EQ(s.sheetCount(), 1u);  // sheets untouched
}

TEST(DhtmlEditStyles, PopulationShowsProgressOnlyForLongDocuments) {
    Styled small;
    EXPECT_TRUE(small.edit.PopulateTagsWithStyles());
    EXPECT_TRUE(small.edit.StyleInformation());
    EXPECT_EQ(small.fw.longTasks, 0);

    // 1100 characters are enough to count as long, while the one-letter body above is not. The
    // result is true either way; only the progress differs.
    Styled large("<p>" + std::string(1100, 'x') + "</p>");
    EXPECT_TRUE(large.edit.PopulateTagsWithStyles());
    EXPECT_EQ(large.fw.longTasks, 1);
    EXPECT_GT(large.fw.msgDlgUpdates, 0);

    // The publish read runs the population first while PopulateTags is on.
    Styled pub;
    std::string body;
    pub.edit.RetrieveBodyPub(body);
    // Nothing in this block calls the population directly, so the flag can only come from the
    // publish read.
    EXPECT_TRUE(pub.edit.StyleInformation());
}
