// ScrivaneHub_test.cpp - the control's members that go through the hub and the feature
// collection: local files captured on the way out, a paste into the view that is shown.
#include <gtest/gtest.h>

#include "editor/control/tests/ScrivaneFixture.h"
#include "editor/foundation/AutoUploadFace.h"
#include "editor/foundation/ContextMenu.h"
#include "editor/foundation/FeatureCollection.h"
#include "editor/foundation/Service.h"
#include "editor/foundation/ViewAsStateInfo.h"
#include "editor/foundation/frmConfigToolbar.h"
#include "toolbar/ToolbarItem.h"
#include "richtext/ScrivaRTFCtl.h"

using namespace scrivane;
using namespace scrivane::testing;

namespace {

const char* kHubDoc = "<html><head><title>Doc</title></head>"
                   "<body><p>Hello <img src=\"file:///home/ann/pic.png\"></p></body></html>";

// An automatic upload over POST that "uploads" every local picture: its reference becomes the
// server's address. It records the switches it was given.
class CAutoUploadService : public CServiceBase, public IAutoUploadService {
public:
    std::vector<std::string> calls;
    std::string TransferMethod() override { return "POST"; }
    bool UploadLocalFiles(std::string& html, IService*, std::int16_t& f1, std::int16_t& f2,
                          std::int16_t& f3) override {
        calls.push_back(std::to_string(f1) + " " + std::to_string(f2) + " " + std::to_string(f3));
        const std::string local = "file:///home/ann/", server = "http://server/media/";
        bool changed = false;
        for (auto at = html.find(local); at != std::string::npos; at = html.find(local)) {
            html.replace(at, local.size(), server);
            changed = true;
        }
        return changed;
    }
    std::vector<std::string> FilesWithStatus(std::int32_t) override { return {}; }
    void ReplaceLocalFile(std::string&, const std::string&, const std::string&, const std::string&) override {}
};

std::shared_ptr<CAutoUploadService> RegisterUpload(Scrivane& c) {
    auto upload = std::make_shared<CAutoUploadService>();
    std::shared_ptr<IService> service = upload;
    EXPECT_TRUE(c.Framework()->RegisterService(service, "", false));
    return upload;
}

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(ScrivaneHub, DocumentAndBodyGoOutWithTheirLocalFilesUploaded) {
    ScrivanePage page(true);
    Scrivane& c = page.ready(kHubDoc);
    ASSERT_TRUE(c.DocumentLoaded());
    auto upload = RegisterUpload(c);

    const std::string doc = c.getDocument();
    EXPECT_TRUE(Holds(doc, "http://server/media/pic.png")) << doc;
    EXPECT_FALSE(Holds(doc, "file:///")) << doc;
    const std::string body = c.getBodyHTML();
    EXPECT_TRUE(Holds(body, "http://server/media/pic.png")) << body;
    EXPECT_FALSE(Holds(body, "<head>")) << body;
    // No file list, no question, word-processor pictures captured: off, off, on.
    EXPECT_EQ(upload->calls, (std::vector<std::string>{"0 0 -1", "0 0 -1"}));
    // The document in the editor keeps its local reference; only what goes out is rewritten.
    EXPECT_TRUE(Holds(c.EditingHost()->Component()->DOM()->body()->innerHTML(), "file:///home/ann/pic.png"));
}

TEST(ScrivaneHub, APendingDocumentGoesOutAsItCameWithoutACapture) {
    ScrivanePage page(false);
    platform::ui::PropertyBag bag;
    bag.WriteProperty("Config", std::string(VORPIX_TEST_DATA) + "/editor.xml");
    Scrivane& c = page.create(&bag);
    c.setDocument(kHubDoc);
    EXPECT_EQ(c.getDocument(), kHubDoc);
    EXPECT_EQ(c.getBodyHTML(), kHubDoc);
}

TEST(ScrivaneHub, PastedHtmlGoesIntoTheViewThatIsShown) {
    ScrivanePage page(true);
    platform::ui::PropertyBag bag;
    bag.WriteProperty("Config", std::string(VORPIX_TEST_DATA) + "/editor.xml");
    Scrivane& c = page.create(&bag);
    c.setDocument("<html><body><p>one</p></body></html>");
    c.Show();
    ASSERT_TRUE(page.run([&] { return c.ReadySignalled(); }));

    c.pasteHTML("<i>two</i>");
    EXPECT_TRUE(Holds(c.EditingHost()->Component()->DOM()->body()->innerHTML(), "<I>two</I>"));

    // The source view shown: the pasted text replaces its selection, the surface is left alone.
    c.ExecCommand("cmdviewashtml", "", 0);
    auto* view = dynamic_cast<ScrivaRTFCtl*>(page.host->Find("myrtfctl1"));
    ASSERT_NE(view, nullptr);
    c.Framework()->ViewQuality(VIEW_RAW);
    view->Text("<p>abc</p>");
    view->SelStart(4);
    view->SelLength(1);
    c.pasteHTML("<b>B</b>");
    EXPECT_EQ(view->Text(), "<p>a<b>B</b>c</p>");
    EXPECT_FALSE(Holds(c.EditingHost()->Component()->DOM()->body()->innerHTML(), "<B>B</B>"));

    // After tear-down nothing is pasted anywhere.
    c.Clear();
    c.pasteHTML("<u>three</u>");
    EXPECT_EQ(view->Text(), "<p>a<b>B</b>c</p>");
}

namespace {

// The commands of the editor context menu as it was last filled, in its order.
std::vector<std::string> MenuCommands(Scrivane& c) {
    std::vector<std::string> out;
    CContextMenu* menu = c.Features()->ContextMenu();
    for (long i = 1; i <= menu->Count(); ++i) out.push_back(c.Features()->ContextCommand(static_cast<std::int32_t>(i)));
    return out;
}

void HideEveryToolbar(Scrivane& c) {
    auto item = c.ToolbarControl()->Toolbars(platform::com::Variant(std::int32_t{-1}));
    if (!item || !item->FirstToolbar()) return;
    do {
        item->ToolbarVisible(false);
    } while (item->NextToolbar());
}

}  // namespace

TEST(ScrivaneHub, TheComponentsContextMenuOffersRedisplayOnlyWhenNoToolbarCanComeBack) {
    ScrivanePage page(true);
    Scrivane& c = page.ready("<html><body><p>x</p></body></html>");
    auto& component = *c.EditingHost()->Component();

    component.contextMenu(10, 10);
    EXPECT_EQ(MenuCommands(c), (std::vector<std::string>{"__syscmdmenus"}));

    HideEveryToolbar(c);
    c.Features()->ClearContextMenu();
    component.contextMenu(10, 10);
    EXPECT_EQ(MenuCommands(c), (std::vector<std::string>{"__syscmdmenus", "__redisplaytoolbars"}));
    EXPECT_EQ(c.Features()->ContextCaption(2), "Redisplay Toolbars");

    // The user may customize: the toolbars come back through the dialog instead.
    c.Framework()->Menus()->AllowCustomize(true);
    c.Features()->ClearContextMenu();
    component.contextMenu(10, 10);
    EXPECT_EQ(MenuCommands(c), (std::vector<std::string>{"__syscmdmenus"}));

    c.Clear();
    EXPECT_NO_THROW(component.contextMenu(10, 10));
}

TEST(ScrivaneHub, TheSourceViewsContextMenuKeysAndButton) {
    ScrivanePage page(true);
    Scrivane& c = page.ready("<html><body><p>x</p></body></html>");
    c.ExecCommand("cmdviewashtml", "", 0);
    auto* view = dynamic_cast<ScrivaRTFCtl*>(page.host->Find("myrtfctl1"));
    ASSERT_NE(view, nullptr);
    struct Case {
        const char* what;
        std::int16_t key, shift, button;
        bool opens;
    };
    const Case cases[] = {
        {"Applications key", 93, 0, 0, true},  {"Applications key with Ctrl", 93, 2, 0, true},
        {"Shift+F10", 121, 1, 0, true},        {"F10 alone", 121, 0, 0, false},
        {"Ctrl+F10", 121, 2, 0, false},        {"another key", 65, 1, 0, false},
        {"right button", 0, 0, 2, true},       {"left button", 0, 0, 1, false},
    };
    for (const Case& k : cases) {
        c.Features()->ClearContextMenu();
        std::int16_t key = k.key, shift = k.shift, button = k.button;
        float x = 0, y = 0;
        if (k.button)
            view->MouseDown.raise(button, shift, x, y);
        else
            view->KeyUp.raise(key, shift);
        EXPECT_EQ(c.Features()->ContextMenu()->Count() > 0, k.opens) << k.what;
    }
}

namespace {

std::shared_ptr<CToolbarItem> FirstToolbar(Scrivane& c) {
    auto item = c.ToolbarControl()->Toolbars(platform::com::Variant(std::int32_t{-1}));
    return item && item->FirstToolbar() ? item : nullptr;
}

// Asks for the customization dialog as the toolbar control does; `whileOpen` runs inside it.
void Customize(ScrivanePage& page, Scrivane& c, std::function<void(frmConfigToolbar&)> whileOpen) {
    page.loop.Post([&c, whileOpen] {
        ASSERT_NE(c.CustomizationDialog(), nullptr);
        whileOpen(*c.CustomizationDialog());
    });
    bool activate = true;
    c.ToolbarControl()->UserCustomizeRequest.raise(activate);
    EXPECT_EQ(c.CustomizationDialog(), nullptr);
}

}  // namespace

TEST(ScrivaneHub, TheCustomizationDialogSavesOnCloseAndIsOpenedOnce) {
    ScrivanePage page(true);
    Scrivane& c = page.ready("<html><body><p>x</p></body></html>");
    c.Framework()->Menus()->AllowCustomize(true);
    ASSERT_NE(FirstToolbar(c), nullptr);

    Customize(page, c, [&](frmConfigToolbar& dialog) {
        EXPECT_FALSE(c.isEditorReady());  // busy while the dialog is open
        EXPECT_EQ(dialog.ListToolbars.List(0), "Format");
        // A second request only brings the open dialog to the front.
        bool again = true;
        c.ToolbarControl()->UserCustomizeRequest.raise(again);
        EXPECT_EQ(c.CustomizationDialog(), &dialog);
        FirstToolbar(c)->ToolbarVisible(false);
        dialog.cmdOK.UserClick();
    });
    EXPECT_TRUE(c.isEditorReady());
    // The hidden toolbar was saved: shown again by hand, the saved state hides it once more.
    FirstToolbar(c)->ToolbarVisible(true);
    ASSERT_TRUE(c.Framework()->Menus()->RestoreCustomization());
    EXPECT_FALSE(FirstToolbar(c)->ToolbarVisible());

    // Closed by its close box: the shown toolbar is not saved, the state saved first comes back.
    FirstToolbar(c)->ToolbarVisible(true);
    Customize(page, c, [&](frmConfigToolbar& dialog) { dialog.UserClose(); });
    ASSERT_TRUE(c.Framework()->Menus()->RestoreCustomization());
    EXPECT_FALSE(FirstToolbar(c)->ToolbarVisible());
}

TEST(ScrivaneHub, ResetAllInTheDialogResetsTheToolbarsAndOpensItAfresh) {
    ScrivanePage page(true);
    Scrivane& c = page.ready("<html><body><p>x</p></body></html>");
    int opened = 0;
    std::function<void()> closeSecond = [&] {
        // The reset runs between the two dialogs; wait for the fresh one.
        if (!c.CustomizationDialog()) return page.loop.Post(closeSecond);
        ++opened;
        c.CustomizationDialog()->UserClose();
    };
    Customize(page, c, [&](frmConfigToolbar& dialog) {
        ++opened;
        FirstToolbar(c)->ToolbarVisible(false);
        page.prompt->answer(platform::ui::button::Yes);
        page.loop.Post(closeSecond);
        dialog.cmdReset.UserClick();
    });
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(FirstToolbar(c)->ToolbarVisible());  // rebuilt from the configuration
    ASSERT_FALSE(page.raised.empty());
    EXPECT_EQ(page.raised.back().cmd, "toolbarreset");
    EXPECT_EQ(page.raised.back().text, "FullReset");
}

TEST(ScrivaneHub, CustomizationActionsSaveOrEmptyTheContextMenu) {
    ScrivanePage page(true);
    Scrivane& c = page.ready("<html><body><p>x</p></body></html>");
    c.Framework()->Menus()->AllowCustomize(true);
    struct Case {
        std::int32_t action;
        bool saves;
    };
    // A saving action takes the hidden toolbar; a toolbar shown before one that saves nothing is
    // not taken. Either way the restore brings back the hidden toolbar. The first case saves.
    for (const Case& k : {Case{1, true}, Case{2, false}, Case{5, true}, Case{10, true}, Case{11, false}}) {
        FirstToolbar(c)->ToolbarVisible(!k.saves);
        std::int32_t action = k.action;
        std::string bar = "formatbar", command;
        c.ToolbarControl()->UserCustomizeAction.raise(action, bar, command);
        FirstToolbar(c)->ToolbarVisible(true);
        ASSERT_TRUE(c.Framework()->Menus()->RestoreCustomization()) << k.action;
        EXPECT_FALSE(FirstToolbar(c)->ToolbarVisible()) << k.action;
    }
    c.EditingHost()->Component()->contextMenu(0, 0);
    ASSERT_GT(c.Features()->ContextMenu()->Count(), 0);
    std::int32_t start = 0;
    std::string bar, command;
    c.ToolbarControl()->UserCustomizeAction.raise(start, bar, command);
    EXPECT_EQ(c.Features()->ContextMenu()->Count(), 0);
}

TEST(ScrivaneHub, AToolbarControlTakenDownFirstLeavesTheMenusAndTheTearDownAlone) {
    ScrivanePage page(true);
    Scrivane& c = page.ready("<html><body><p>x</p></body></html>");
    c.EditingHost()->Component()->contextMenu(0, 0);  // the context menu's popup lives on the toolbar
    ASSERT_NE(c.Framework()->Menus()->ToolbarControl(), nullptr);
    // As the form does when the control is removed: its hosted controls go first.
    page.host->Remove(*c.ToolbarControl());
    EXPECT_EQ(c.ToolbarControl(), nullptr);
    EXPECT_EQ(c.Framework()->Menus()->ToolbarControl(), nullptr);
    c.Clear();
    EXPECT_FALSE(c.Initialized());
    page.host->Remove(c);
}
