// CustomTagsView_test.cpp - protected markup through the real Qt WebEngine editing view,
// offscreen: each page goes into the editing surface (its custom tags, server blocks and scripts
// become placeholders), the user types before and after them in the page, and the body read back
// for publishing holds the source markup with the typed text, and nothing else changed. A picture
// of the view is left under the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QWebEngineView>

#include "editor/control/tests/DhtmlEditDoubles.h"
#include "editor/customtags/CustomTagsColl.h"
#include "editor/customtags/tests/qt/CustomTagsTestApp.h"
#include "editor/foundation/DOMFilterService.h"
#include "platform/dom/Document.h"
#include "platform/dom/qt/EditingView.h"
#include "platform/win32/Registry.h"

using namespace scrivane;
using namespace scrivane::testing;

namespace {

template <typename F>
bool WaitFor(F&& done, int ms = 20000) {
    for (int i = 0; i < ms / 20 && !done(); ++i) QTest::qWait(20);
    return done();
}

// Kinds as a site's administrator would style them.
const std::string kKinds = R"(<config><features><standard publish="xhtml"/><customtag><tagdefinitions>
  <tagspec name="site:price" visible="false" dstyle="background-color:#ffe8a0; border:solid 1px #c0a040"><glyph src="#"/></tagspec>
  <tagspec name="site:box" type="vert" style="background-color:#cccccc; border:solid blue 1px; width:60%"
           dstyle="background-color:white; padding:4px"><caption>Box</caption></tagspec>
</tagdefinitions></customtag></features></config>)";

// The editing surface with the DOM filter service and its custom-tag collection.
struct TagsFramework : FakeFramework {
    CDOMFilterService* filter = nullptr;
    CDOMFilterService* DOMFilter() override { return filter; }
};

struct TagsSurface {
    TagsFramework fw;
    std::shared_ptr<platform::dom::EditingComponent> component = std::make_shared<platform::dom::EditingComponent>();
    FakeContainer container;
    platform::win32::Registry registry{std::filesystem::temp_directory_path() / "scrivane-customtags-view-none"};
    std::shared_ptr<CCustomTagsColl> tags = std::make_shared<CCustomTagsColl>(&registry);
    CDOMFilterService filter{[this] { return tags; }};
    CDhtmlEdit edit;
    explicit TagsSurface(bool xml) {
        fw.config.OpenConfiguration(kKinds);
        fw.filter = &filter;
        edit.Init(&fw, component, &container, nullptr);
        filter.Init(&fw.config, &fw.path, nullptr, &edit, nullptr);
        if (xml) {
            tags->XmlMode(true);
            tags->LoadDefinitions(&fw.config, &fw.path, nullptr, "", false);
        }
    }
    std::string published() {
        std::string body = component->DOM()->body()->innerHTML();
        filter.ReadyHtmlForPublish(body);
        return body;
    }
};

// Puts the page's caret right after the first occurrence of `text` and types `typed` there.
void typeAfter(platform::dom::qt::EditingView& view, const std::string& text, const std::string& typed) {
    const std::string found = view.evaluate(
        "(function(){var w=document.createTreeWalker(document.body,NodeFilter.SHOW_TEXT);var n;"
        "while((n=w.nextNode())){var at=n.data.indexOf('" + text + "');if(at>=0){var r=document.createRange();"
        "r.setStart(n,at+" + std::to_string(text.size()) + ");r.collapse(true);getSelection().removeAllRanges();"
        "getSelection().addRange(r);return 'yes';}}return 'no';})()");
    ASSERT_EQ(found, "yes") << text;
    // The page tells the new caret before it answers a later script.
    view.evaluate("0", 20000);
    ASSERT_TRUE(view.waitInSync(20000));
    view.webView()->setFocus();
    QTest::keyClicks(view.webView()->focusProxy(), QString::fromStdString(typed));
}

struct PageCase {
    const char* what;
    bool xml;
    const char* source;    // between "<p>A" and "B</p>"
    const char* restored;  // null: the source itself
};

}  // namespace

TEST(CustomTagsView, TypedAroundPlaceholdersTheMarkupComesBack) {
    CustomTagsApp();
    const PageCase cases[] = {
        {"a server block", false, " <%= total %> ", nullptr},
        {"a site tag", false, " <site:price currency=\"EUR\">12</site:price> ", nullptr},
        {"an empty tag", false, " <site:nav depth=2/> ", " <site:nav depth=2 /> "},
        {"an attribute holding quotes and >", false, " <mytag a=\"it's\" b='>' c=\"x&amp;y\">z</mytag> ", nullptr},
        {"a script", false, " <script>if (a < b) go();</script> ",
         " <script>\r\n<!--if (a < b) go();\r\n//-->\r\n</script> "},
        {"a glyph pair", true, " <site:price currency=\"EUR\">12</site:price> ", nullptr},
        {"a server block in XML mode", true, " <% Response.Write(\"<b>\") %> ", nullptr},
    };
    for (const PageCase& c : cases) {
        TagsSurface s(c.xml);
        platform::dom::qt::EditingView view(*s.component);
        view.resize(640, 200);
        view.show();
        std::string doc = std::string("<html><head><title>t</title></head><body><p>A") + c.source + "B</p></body></html>";
        s.edit.InsertWholeHTML(doc);
        ASSERT_TRUE(view.waitInSync(20000)) << c.what;
        ASSERT_NE(s.component->DOM()->body()->innerHTML().find("ctagnomen"), std::string::npos) << c.what;
        typeAfter(view, "A", "x");
        ASSERT_TRUE(WaitFor([&] { return s.component->DOM()->body()->innerText().find("Ax") != std::string::npos; }))
            << c.what;
        // The caret is placed again only once the view and the document agree, so that no late
        // update of the page moves it away.
        ASSERT_TRUE(view.waitInSync(20000)) << c.what;
        typeAfter(view, "B", "y");
        ASSERT_TRUE(WaitFor([&] { return s.component->DOM()->body()->innerText().find("By") != std::string::npos; }))
            << c.what;
        ASSERT_TRUE(view.waitInSync(20000)) << c.what;
        EXPECT_EQ(s.published(), std::string("<P>Ax") + (c.restored ? c.restored : c.source) + "By</P>") << c.what;
    }
}

TEST(CustomTagsView, APictureOfThePlaceholders) {
    CustomTagsApp();
    TagsSurface s(true);
    platform::dom::qt::EditingView view(*s.component);
    view.resize(640, 260);
    view.show();
    std::string doc = "<html><head><title>t</title></head><body><p>Price: <site:price currency=\"EUR\">12</site:price>"
                      " and total <%= total %>.</p><site:box>Inside the box</site:box><p>After <note>a note</note>"
                      "</p></body></html>";
    s.edit.InsertWholeHTML(doc);
    ASSERT_TRUE(view.waitInSync(20000));
    QImage shot = view.grabRendered();
    const QString dir = QStringLiteral(VORPIX_BINARY_DIR "/snapshots/editor");
    QDir().mkpath(dir);
    ASSERT_TRUE(shot.save(dir + "/custom_tags_view.png"));
    EXPECT_EQ(s.published(), "<P>Price: <site:price currency=\"EUR\">12</site:price> and total <%= total %>.</P>"
                             "<site:box>Inside the box</site:box><P>After <note>a note</note></P>");
}
