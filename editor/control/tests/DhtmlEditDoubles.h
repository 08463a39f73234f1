// DhtmlEditDoubles.h - stand-ins for the framework hub, the Clean and style-block services and the
// component's container, recording what the editing surface asks of them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/control/DhtmlEditServices.h"
#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/Path.h"

namespace scrivane::testing {

struct FakeClean : ICleanHtml {
    std::vector<std::string> commands;
    bool wordStyles = false, wordClasses = false;
    bool ExecCleanCommand(std::string& html, const std::string& command) override {
        commands.push_back(command);
        if (command.rfind("cmdclean", 0) != 0 || command == "cmdcleanbogus") return false;
        html = "[" + command.substr(8) + "]" + html;
        return true;
    }
    void ProtectWord2000(bool on) override { wordStyles = on; }
    void ProtectWord2000Classes(bool on) override { wordClasses = on; }
};

struct FakeStyleBlock : IStyleBlock {
    bool enabled = false, inBody = false;
    std::string id;
    void StyleBlockEnabled(bool on) override { enabled = on; }
    void StyleBlockID(const std::string& v) override { id = v; }
    void StyleInBody(bool on) override { inBody = on; }
};

struct FakeContainer : IEditorContainer {
    float left = 10.4f, top = 20.6f, width = 300.5f;
    bool visible = true;
    int focused = 0;
    float Left() const override { return left; }
    float Top() const override { return top; }
    float Width() const override { return width; }
    bool Visible() const override { return visible; }
    void Visible(bool on) override { visible = on; }
    void SetFocus() override { ++focused; }
};

struct FakeFramework : IDhtmlEditFramework {
    CConfigStore config;
    CPath path;
    bool wysiwyg = true;
    bool haveConfig = true;
    int styleBlocksRegistered = 0, sheetsRegistered = 0, sheetsUnregistered = 0;
    std::vector<std::string> events;  // "event/feature"
    std::shared_ptr<FakeStyleBlock> lastStyleBlock;
    // A listener that rewrites the text of the named event.
    std::string rewriteEvent, rewriteTo;

    CConfigStore* Config() override { return haveConfig ? &config : nullptr; }
    CPath* Path() override { return &path; }
    bool IsStateWYSIWYG() override { return wysiwyg; }
    CDOMFilterService* DOMFilter() override { return nullptr; }
    std::shared_ptr<IStyleBlock> RegisterStyleBlock() override {
        ++styleBlocksRegistered;
        lastStyleBlock = std::make_shared<FakeStyleBlock>();
        return lastStyleBlock;
    }
    void RegisterStyleSheetService() override { ++sheetsRegistered; }
    void UnregisterStyleSheetService() override { ++sheetsUnregistered; }
    void RaiseFeatureEvent(const std::string& event, const std::string& feature, std::string* text) override {
        events.push_back(event + "/" + feature);
        if (text && event == rewriteEvent) *text = rewriteTo;
    }
};

}  // namespace scrivane::testing
