// TableBackground_test.cpp - the table dialog's background-image rows over the media side: shown
// with a media-file service, the choose button asking the media feature for a file under the
// dialog's own command, the chosen file shown once the feature answers with that command, and
// the table inserted with it; without a media-file service the rows stay hidden.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/commands/DhtmlTable.h"
#include "editor/commands/Standard.h"
#include "editor/commands/frmTable.h"
#include "editor/media/tests/MediaEditor.h"
#include "platform/dom/Document.h"

using namespace scrivane;
using scrivane::testing::MediaEditor;

namespace {

struct TableEditor : MediaEditor {
    explicit TableEditor(const std::string& mediafiles)
        : MediaEditor((registerCommandFeatures(CEditorClasses::Instance()), mediafiles + "<table/>")) {}
    std::shared_ptr<CDhtmlTable> table() const {
        return std::dynamic_pointer_cast<CDhtmlTable>(control->Features()->Item("table"));
    }
    void run(const std::string& name, const std::string& text = "") {
        std::string n = name, t = text;
        std::int32_t d = 0;
        control->Features()->ExecCommand(n, t, d);
    }
};

}  // namespace

TEST(TableBackground, ChosenThroughTheMediaFeatureAndInsertedWithTheTable) {
    TableEditor editor("<mediafiles><validext>gif,jpg,png</validext><transport type='POST' allowupload='true'/></mediafiles>");
    ASSERT_NE(editor.table(), nullptr);
    std::vector<std::string> raised;
    editor.fw().ExecCommand.connect(
        [&](const std::string& c, const std::string& t, std::int32_t) { raised.push_back(c + "|" + t); });
    bool checked = false;
    editor.then([&] {
        frmTable* d = editor.table()->Dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->lblURL.Visible());
        EXPECT_TRUE(d->txtURL.Visible());
        EXPECT_TRUE(d->cmdSelect.Visible());
        EXPECT_EQ(d->Frame3.Height(), 1815);
        d->cmdSelect.UserClick();
        EXPECT_EQ(raised, std::vector<std::string>{CMediaFileInfo::CommandName(0) + "|tblnewimageselection"});
        // The page has put the file in; the feature names the dialog's command.
        editor.record().SrcFileLocationName("http://www.site.com/images/sea.gif");
        editor.run("tblnewimageselection");
        EXPECT_EQ(d->txtURL.Text(), "http://www.site.com/images/sea.gif");
        checked = true;
        d->cmdOk.UserClick();
    });
    editor.run("cmdinserttable");
    ASSERT_TRUE(checked);
    const std::string body = editor.control->EditingHost()->Component()->DOM()->body()->innerHTML();
    EXPECT_NE(body.find("background=\"http://www.site.com/images/sea.gif\""), std::string::npos) << body;
}

TEST(TableBackground, HiddenWithoutAMediaFileService) {
    // The media feature is switched off by its settings, so the hub has no media-file service.
    TableEditor editor("<mediafiles><mediaconfig enabled='maybe'/></mediafiles>");
    ASSERT_EQ(editor.fw().ServiceClass("CMediaFileInfo"), nullptr);
    bool checked = false;
    editor.then([&] {
        frmTable* d = editor.table()->Dialog();
        ASSERT_NE(d, nullptr);
        ASSERT_NE(d->ImageChooser(), nullptr);
        EXPECT_FALSE(d->ImageChooser()->IsFunctional());
        EXPECT_FALSE(d->lblURL.Visible());
        EXPECT_FALSE(d->txtURL.Visible());
        EXPECT_FALSE(d->cmdSelect.Visible());
        EXPECT_EQ(d->Frame3.Height(), 975);
        checked = true;
        d->cmdCancel.UserClick();
    });
    editor.run("cmdinserttable");
    EXPECT_TRUE(checked);
}
