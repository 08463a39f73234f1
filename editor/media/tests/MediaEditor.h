// MediaEditor.h - the editor control of the media tests: the control fixture's page with the
// media feature plugged in, made over an inline configuration whose "mediafiles" element the
// test gives, and the user's actions inside the modal dialogs the commands open.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "editor/control/tests/ScrivaneFixture.h"
#include "editor/media/CMediaFileInfo.h"
#include "editor/media/CMediaUpload.h"

namespace scrivane::testing {

// A configuration with a media bar and the given "mediafiles" element.
inline std::string MediaConfig(const std::string& mediafiles) {
    return "<config product='Scrivane' version='2' revision='1'>"
           "<interface name='mediamenus' allowcustomize='0' context='1'>"
           "<menu name='mediabar'><caption>Media</caption><button command='cmdmfumedia'/></menu></interface>"
           "<features>" + mediafiles +
           "<external><command name='cmdmfumedia'><caption>Picture</caption></command></external>"
           "</features></config>";
}

// Waits of the transfer client that take no time: the test's clock moves when it sleeps.
class NoWaitClock : public upload::WaitClock {
public:
    std::int64_t nowMs() override { return now_; }
    void sleepMs(int ms) override { now_ += ms; }

private:
    std::atomic<std::int64_t> now_{0};
};

inline AutoUploadObjects NoWaitObjects() {
    AutoUploadObjects objects;
    objects.transfer = [](upload::TransferHost host) {
        host.clock = std::make_shared<NoWaitClock>();
        return std::make_unique<upload::NvTransfer>(std::move(host));
    };
    return objects;
}

struct MediaEditor {
    ScrivanePage page;
    Scrivane* control = nullptr;

    explicit MediaEditor(const std::string& mediafiles, const std::string& doc = "<html><body><p>Text</p></body></html>")
        : MediaEditor(bagFor(mediafiles), doc) {}
    // The control made from the properties of the bag.
    MediaEditor(platform::ui::PropertyBag bag, const std::string& doc) {
        registerMediaFeatures(CEditorClasses::Instance());
        CEditorClasses::Instance().AddFeature("mediafiles", [] { return std::make_shared<CMediaUpload>(NoWaitObjects()); });
        control = &page.create(&bag);
        control->setDocument(doc);
        control->Show();
        page.run([&] { return control->ReadySignalled(); });
    }
    static platform::ui::PropertyBag bagFor(const std::string& mediafiles) {
        platform::ui::PropertyBag bag;
        bag.WriteProperty("Config", MediaConfig(mediafiles));
        bag.WriteProperty("BaseURL", std::string("http://www.site.com/pages/"));
        return bag;
    }
    CFramework& fw() const { return *control->Framework(); }
    std::shared_ptr<CMediaUpload> feature() const {
        return std::dynamic_pointer_cast<CMediaUpload>(control->Features()->Item("mediafiles"));
    }
    CMediaFileInfo& record() const { return *feature()->MediaFile(); }
    // Runs `step` once the next modal loop turns (the user acting in a dialog that opens).
    void then(std::function<void()> step) { page.loop.Post(std::move(step)); }
};

}  // namespace scrivane::testing
