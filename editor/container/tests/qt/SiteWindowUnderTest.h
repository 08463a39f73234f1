// SiteWindowUnderTest.h - the scrivane window over a page of a served site (SiteUnderTest.h), as
// the site's administrator edits it: the page's options, and the window with the media feature
// at hand and the user's Upload Now in the list of the page's local files.
#pragma once

#include <QTest>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "editor/container/frmScrivane.h"
#include "editor/container/qt/ScrivaneWindow.h"
#include "editor/container/tests/qt/ContainerTestRuntime.h"
#include "editor/container/tests/qt/KeysBack.h"
#include "editor/container/tests/qt/SiteUnderTest.h"
#include "editor/media/CAutoUploadService.h"
#include "editor/media/CMediaUpload.h"
#include "editor/media/UploadFileDlg.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/FormView.h"
#include "platform/win32/Registry.h"

namespace scrivane::container::testing {

// The options of a page of the served demo, edited for its site 01 by the administrator sa.
inline ContainerOptions SitePage(const SiteUnderTest& site, const std::filesystem::path& page) {
    ContainerOptions options;
    options.document = page.string();
    options.config = std::string(VORPIX_CONTAINER_DIR) + "/scrivane.xml";
    options.baseURL = site.origin() + "/" + page.filename().string();
    options.site = site.origin();
    options.siteCode = "01";
    options.user = "sa";
    options.password = "demo";
    return options;
}

// The scrivane window over a page of the site, with the prompt and file chooser it answers
// through: scripted ones, or with `desktop` the desktop's own message boxes and file dialogs.
struct SiteWindowUnderTest {
    SiteWindowUnderTest(const SiteUnderTest& site, ContainerOptions options, bool desktop = false)
        : form(Runtime().Loop(), std::move(options), Environment(site, desktop)), window(Runtime().Loop(), form) {}
    // Opened and shown; the media feature is then at hand.
    // On a display without a window manager the window gets the keys as the writer's first click
    // gives them.
    bool Open() {
        if (!OpenAndShow(Runtime().Loop(), form, window)) return false;
        if (WithoutWindowManager() && QGuiApplication::platformName() != "offscreen")
            BringToFront(Runtime().Loop().ViewOf(form).window());
        media = std::dynamic_pointer_cast<CMediaUpload>(form.Editor().Features()->Item("mediafiles"));
        return media != nullptr;
    }
    // When the upload's list of the page's local files is shown: `before`, then Upload Now.
    FormWait UploadNowWhenListed(std::function<void(UploadFileDlg&)> before = {}) {
        auto& rt = Runtime();
        return WhenShown<UploadFileDlg>(
            rt.Loop(), [this] { return media->UploadService() ? media->UploadService()->SelectionDialog() : nullptr; },
            [&rt, before](UploadFileDlg& list) {
                if (before) before(list);
                QTest::mouseClick(rt.Loop().ViewOf(list).widgetOf(list.cmdUploadNow), Qt::LeftButton);
            });
    }

    std::shared_ptr<platform::ui::ScriptedPrompt> prompt = std::make_shared<platform::ui::ScriptedPrompt>();
    std::shared_ptr<platform::ui::ScriptedFileChooser> files = std::make_shared<platform::ui::ScriptedFileChooser>();
    frmScrivane form;
    ScrivaneWindow window;
    std::shared_ptr<CMediaUpload> media;

private:
    ScrivaneEnvironment Environment(const SiteUnderTest& site, bool desktop) {
        ScrivaneEnvironment env;
        env.prompt = desktop ? Runtime().Prompt() : prompt;
        env.files = desktop ? Runtime().Chooser() : files;
        env.registry = std::make_shared<platform::win32::Registry>(site.folder() / "settings");
        return env;
    }
};

}  // namespace scrivane::container::testing
