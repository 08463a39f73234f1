// XmlInfo_test.cpp - the page's XML tag definitions given to the control before its custom-tag
// feature is loaded: kept, and handed to the feature once it is, so they apply to the document.
#include <gtest/gtest.h>

#include <string>

#include "editor/container/tests/ProgramRig.h"
#include "editor/container/tests/ReadmeXml.h"
#include "editor/customtags/CustomTagsColl.h"
#include "editor/foundation/DOMFilterService.h"
#include "editor/foundation/FeatureCollection.h"
#include "editor/foundation/Framework.h"

using namespace scrivane;
using namespace scrivane::container;
using scrivane::container::testing::Folder;
using scrivane::container::testing::Program;
using scrivane::container::testing::ReadmeFiles;

TEST(XmlInfo, DefinitionsGivenBeforeTheFeatureLoadsApplyOnceItIs) {
    Folder f;
    ReadmeFiles files(f.path);
    const std::string article = f.write("article.xml", files.article);
    Program p({.document = article, .config = files.config.string()});
    ASSERT_TRUE(p.form->Open());
    Scrivane& editor = p.form->Editor();
    // The page sets it as soon as the control exists: the configuration is not applied yet.
    ASSERT_FALSE(editor.Features() && editor.Features()->FeatureExists("customtag"));
    const std::string definitions =
        "<defs><customtag><tagdefinitions><tagspec name=\"title\" type=\"horizontal\"><caption>Heading</caption>"
        "</tagspec></tagdefinitions></customtag></defs>";
    editor.XmlInfo(definitions);
    EXPECT_EQ(editor.XmlInfo(), definitions);

    ASSERT_TRUE(p.loop.RunUntil([&] { return editor.ReadySignalled(); }, p.loop.Now() + platform::ui::Millis(5000)));
    auto* filter = dynamic_cast<CDOMFilterService*>(editor.Framework()->ServiceClass("DOMFilter").get());
    ASSERT_TRUE(filter);
    auto tags = std::dynamic_pointer_cast<CCustomTagsColl>(filter->CustomTags());
    ASSERT_TRUE(tags);
    auto title = tags->ItemByTagName("title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->TagDescription(), "Heading");
    // The page shows the title's box by its new caption.
    const std::string page = editor.EditingHost()->Component()->DOM()->body()->outerHTML();
    EXPECT_NE(page.find("Heading"), std::string::npos) << page;
    // Handed over, it reads as empty.
    EXPECT_EQ(editor.XmlInfo(), "");
}
