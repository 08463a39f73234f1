// TagDialogsSnapshot_test.cpp - the three custom-tag dialogs shown in Qt offscreen as a user meets
// them over an article schema and rendered into PNGs under build/snapshots/editor/: the insert
// dialog with its kinds, the attributes of a paragraph (its required attribute in use, the
// alignment chosen from the schema's list) and the properties of a kind.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <filesystem>

#include "editor/customtags/CustomTagsColl.h"
#include "editor/customtags/frmCustomTagAttributes.h"
#include "editor/customtags/frmCustomTagInsert.h"
#include "editor/customtags/frmCustomTagProperties.h"
#include "editor/customtags/tests/qt/CustomTagsTestApp.h"
#include "editor/customtags/xml/CXMLService.h"
#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/DOMFilterService.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/Path.h"
#include "platform/ui/qt/FormView.h"
#include "platform/ui/qt/QtMessageLoop.h"
#include "platform/ui/qt/Snapshot.h"
#include "platform/win32/Registry.h"

using namespace scrivane;
using namespace scrivane::testing;
namespace uiqt = platform::ui::qt;
namespace fs = std::filesystem;

namespace {

std::string snapshot(const std::string& name) {
    return std::string(VORPIX_BINARY_DIR) + "/snapshots/editor/" + name + ".png";
}

// The caller must have run the form's Init first. Both checks are EXPECT, so a missing or blank
// picture is reported under its name while Hide still runs and the dialogs after it are still
// tried.
void render(uiqt::QtMessageLoop& loop, platform::ui::Form& form, const std::string& name) {
    const uiqt::SnapshotResult shot = uiqt::RenderFormToPng(loop, form, snapshot(name));
    EXPECT_TRUE(shot.written) << name;
    EXPECT_FALSE(shot.blank) << name;
    form.Hide();
}

// The tests pick list entries by caption, "Paragraph" and "Title of the article", while Init and
// TagName take the tag name, such as "para". Changing either one here means changing the lookups
// below.
const std::string kConfig = R"(<config><features><customtag>
  <taginsdlg enabled="true"/><tagpropdlg enabled="true"/><tagattrdlg enabled="true"/>
  <tagdefinitions>
    <tagdefault type="vertical" visible="true"/>
    <tagspec name="article" type="vert"><caption>Article</caption></tagspec>
    <tagspec name="title" type="vert"><caption>Title of the article</caption></tagspec>
    <tagspec name="para" type="vert" style="font-weight:bold; background-color:#cccccc" dstyle="padding:4px"><caption>Paragraph</caption></tagspec>
  </tagdefinitions></customtag></features></config>)";

// Member order matters: registry is built from root, and tags keeps to the registry built before
// it. The filter's lambda captures this, so a copied or moved Rig would still ask the first one
// for its tags.
struct Rig {
    fs::path root = fs::temp_directory_path() / "scrivane-tagdialogs-no-settings";
    platform::win32::Registry registry{root};
    std::shared_ptr<CCustomTagsColl> tags = std::make_shared<CCustomTagsColl>(&registry);
    CDOMFilterService filter{[this] { return tags; }};
    CConfigStore store;
    CPath path;
    CLocale locale;
    CXMLService xml;
    Rig() {
        // The store gets a CPath of its own; the path member is the one handed to the filter and
        // the dialogs.
        store.Path(std::make_shared<CPath>());
        // The checks here are EXPECT because the ASSERT macros return from the function, which a
        // constructor does not allow. A failed setup step is therefore recorded and the test goes
        // on.
        EXPECT_TRUE(store.OpenConfiguration(kConfig));
        filter.Init(&store, &path, &locale, nullptr, nullptr);
        filter.XmlMode(true);
        tags->LoadDefinitions(&store, &path, &locale, "", false);
        // The schema is read from the source tree, so the sources must be present when the test
        // runs.
        const fs::path data = fs::path(VORPIX_SOURCE_DIR) / "editor" / "customtags" / "xml" / "tests" / "data";
        EXPECT_TRUE(xml.AddSchema((data / "article.xsd").string(), "urn:article")) << xml.BuildErrorDescEng();
    }
};

}  // namespace

TEST(TagDialogsWindow, TheInsertAttributesAndPropertiesDialogs) {
    CustomTagsApp();
    uiqt::QtMessageLoop loop;
    Rig rig;

    frmCustomTagAttributes attributes(&loop);
    frmCustomTagProperties properties(&loop);
    frmCustomTagInsert insert(&loop);
    // The insert dialog is given the addresses of the other two, which are declared before it and
    // so outlive it.
    insert.Dialogs(&attributes, &properties, {});

    ASSERT_TRUE(insert.Init(nullptr, &rig.store, &rig.filter, &rig.path, &rig.locale, &rig.xml, nullptr));
    ASSERT_GE(insert.listCustomTags.ListCount(), 3);
    insert.listCustomTags.ListIndex(insert.listCustomTags.FindItem("Paragraph"));
    render(loop, insert, "frmCustomTagInsert");

    CCustomTag para;
    para.TagName("para");
    para.TagDescription("Paragraph");
    // @zzquote; stands for a quotation mark in the attribute string, so this reads as
    // align="center", and the value list below shows center.
    para.Attributes(" align=@zzquote;center@zzquote;");
    ASSERT_TRUE(attributes.Init(para, &rig.store, &rig.filter, &rig.path, &rig.locale, &rig.xml, true));
    // One entry is the align given above, the other the attribute the schema requires.
    EXPECT_EQ(attributes.listActiveAttributes.ListCount(), 2);
    attributes.listActiveAttributes.ListIndex(attributes.listActiveAttributes.FindItem("align"));
    EXPECT_TRUE(attributes.editAttributeValueSel.Visible()) << "the schema's values in a list";
    EXPECT_EQ(attributes.editAttributeValueSel.Text(), "center");
    render(loop, attributes, "frmCustomTagAttributes");

    // A new attribute typed with the keyboard: "=" ends its name, and the value follows.
    ASSERT_TRUE(attributes.Init(para, &rig.store, &rig.filter, &rig.path, &rig.locale, &rig.xml, true));
    // Modeless lets Show return, so the test itself can send the clicks and keys.
    attributes.Show(platform::ui::Modality::Modeless);
    // Finds the Qt widget behind a form control, so that input passes through Qt's event handling
    // instead of setting the control's text directly.
    auto widget = [&](platform::ui::Control& c) { return loop.ViewOf(attributes).widgetOf(c); };
    QTest::mouseClick(widget(attributes.cmdNewAttribute), Qt::LeftButton);
    QCoreApplication::processEvents();
    QTest::keyClicks(widget(attributes.txtNewAttribute), "kind=");
    EXPECT_EQ(attributes.txtNewAttribute.Text(), "kind");
    // The value field is open as soon as "=" is typed, before Enter is pressed.
    EXPECT_TRUE(attributes.editAttributeValueText.Enabled());
    // Enter ends the name's entry; the value is typed next.
    QTest::keyClick(widget(attributes.txtNewAttribute), Qt::Key_Return);
    QTest::keyClicks(widget(attributes.editAttributeValueText), "intro");
    QTest::mouseClick(widget(attributes.OKButton), Qt::LeftButton);
    EXPECT_TRUE(attributes.OkClicked());
    const std::string written = attributes.AttributeString(false);
    EXPECT_NE(written.find("kind=\"intro\""), std::string::npos) << written;
    // Had the typed "=" stayed in the name, the text would hold kind=="intro".
    EXPECT_EQ(written.find("=="), std::string::npos) << written;
    attributes.Hide();

    ASSERT_TRUE(properties.Init(&rig.store, &rig.filter, &rig.path, &rig.locale, "para", false, false, true));
    // Init opened on para; choosing another caption makes the picture show the title's properties.
    properties.listTags.ListIndex(properties.listTags.FindItem("Title of the article"));
    render(loop, properties, "frmCustomTagProperties");
}
