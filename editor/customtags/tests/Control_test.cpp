// Control_test.cpp - the editor control with its custom tags: the custom-tag feature set up from
// the built-in configuration, IsTagApplied on the selection, a document's custom tags given back
// unchanged, and the collection released at tear-down.
#include "editor/cleaning/CleanHtml.h"
#include "editor/control/tests/ScrivaneFixture.h"
#include "editor/customtags/CustomTagsColl.h"
#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/DOMFilterService.h"
#include "editor/foundation/Feature.h"
#include "editor/foundation/Framework.h"
#include "platform/dom/CharacterData.h"
#include "platform/dom/Selection.h"

using namespace scrivane;
using namespace scrivane::testing;

namespace {

// The custom-tag feature as far as the control sets it up.
struct SetUpLog {
    std::vector<std::string> calls;
    bool storeHasCustomTag = false;
};

class CRecordingCustomTagFeature : public IFeature, public ICustomTagFeature {
public:
    explicit CRecordingCustomTagFeature(SetUpLog& log) : log_(log) {}
    void AttachFramework(CFramework*) override { log_.calls.push_back("attach"); }
    void XmlMode(bool on) override { log_.calls.push_back(on ? "xml on" : "xml off"); }
    void InitDomFilter(std::shared_ptr<CConfigStore> store) override {
        store->Feature("customtag");
        log_.storeHasCustomTag = store->Feature() == "customtag";
        log_.calls.push_back("init");
        store_ = std::move(store);
    }

private:
    SetUpLog& log_;
    std::shared_ptr<CConfigStore> store_;
};

class CustomTagsControl : public ::testing::Test {
protected:
    void SetUp() override {
        auto& classes = CEditorClasses::Instance();
        saved_ = classes.CustomTags;
        classes.CustomTags = [this](CFramework& fw) {
            auto tags = std::make_shared<CCustomTagsColl>(page.env.registry.get(), fw.Prompt());
            made = tags;
            return tags;
        };
        classes.AddFeature("customtag", [this] { return std::make_shared<CRecordingCustomTagFeature>(log); });
        // Reads in publish form restore the custom tags through the Clean service.
        registerCleaning(classes);
    }
    void TearDown() override {
        CEditorClasses::Instance().CustomTags = saved_;
        CEditorClasses::Instance().AddFeature("customtag", nullptr);
    }

    ScrivanePage page;
    SetUpLog log;
    std::weak_ptr<CCustomTagsColl> made;

private:
    std::function<std::shared_ptr<ICustomTagsColl>(CFramework&)> saved_;
};

}  // namespace

TEST_F(CustomTagsControl, TheFeatureWorksInXmlModeFromTheBuiltInDefinitions) {
    Scrivane& c = page.ready("<p>x</p>");
    // Loaded by the feature collection, then set up again from the built-in configuration, which
    // describes the custom tags where the page's configuration does not.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"attach", "xml on", "init", "attach"}));
    EXPECT_TRUE(log.storeHasCustomTag);
    auto tags = made.lock();
    ASSERT_TRUE(tags);
    EXPECT_TRUE(tags->XmlMode());
    tags.reset();
    c.Terminate();
    EXPECT_TRUE(made.expired());
}

TEST_F(CustomTagsControl, IsTagAppliedOnTheSelectionAndTheDocumentBack) {
    const std::string doc = "<html><head><title>t</title></head><body><p>before <site:price currency=\"EUR\">12 "
                            "inside</site:price> after <%= total %></p></body></html>";
    Scrivane& c = page.ready(doc);
    auto dom = c.Framework()->Editor()->HtmlDocument();
    ASSERT_TRUE(dom);
    const std::string body = dom->body()->innerHTML();
    EXPECT_NE(body.find("ctagnomen=\"site:price\""), std::string::npos) << body;
    EXPECT_NE(body.find("NVLANGSRVR"), std::string::npos) << body;

    for (platform::dom::Node* n = dom->body(); n; n = n->nextInTree(dom->body()))
        if (n->isText() && n->textContent().find("inside") != std::string::npos) dom->selection().setRange({n->self(), 2}, {n->self(), 2});
    EXPECT_TRUE(c.IsTagApplied("site:price"));
    EXPECT_TRUE(c.IsTagApplied("SITE:PRICE"));
    EXPECT_FALSE(c.IsTagApplied(" site:price"));
    EXPECT_FALSE(c.IsTagApplied("other"));

    const std::string back = c.getBodyHTML();
    EXPECT_NE(back.find("<site:price currency=\"EUR\">12 inside</site:price> after <%= total %>"), std::string::npos)
        << back;
}
