// DhtmlEditDoubles.h - stand-ins for the framework hub, the Clean and style-block services and the
// component's container, recording what the editing surface asks of them.
#pragma once

#include <cctype>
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
    void ParseBodyFromDoc(std::string& html) override {
        std::string lower = html;
        for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const auto open = lower.find("<body");
        if (open == std::string::npos) return;
        auto start = html.find('>', open) + 1;
        while (html.compare(start, 2, "\r\n") == 0) start += 2;
        const auto close = lower.find("</body", start);
        html = html.substr(start, close == std::string::npos ? std::string::npos : close - start);
    }
    void RestoreDoc(std::string& body) override { body = "<html><head></head><body>\r\n" + body + "</body></html>"; }
};

struct FakeXml : IXmlService {
    std::string onsave;
    void XhtmlToXml(std::string& html) override { html = "<?xml?>" + html; }
    std::string TransformOutput() override { return onsave; }
    std::string TransformDocument(const std::string& doc, const std::string& transform) override {
        return transform + "(" + doc + ")";
    }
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
    bool bodyOnly = false;
    bool haveSourceView = true;
    std::string sourceText;
    FakeXml* xml = nullptr;
    bool IsStateBody() override { return bodyOnly; }
    bool SourceViewText(std::string& text) override {
        if (haveSourceView) text = sourceText;
        return haveSourceView;
    }
    IXmlService* XMLService() override { return xml; }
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
