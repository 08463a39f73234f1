// CleanRig.h - one framework hub with the DOM filter and Clean services registered over a
// configuration of the test's own, and its message boxes scripted.
#pragma once

#include <memory>
#include <string>

#include "editor/cleaning/CleanHtml.h"
#include "editor/foundation/CustomTagsFace.h"
#include "editor/foundation/EditorClasses.h"
#include "editor/foundation/FeatureCollection.h"
#include "editor/foundation/Framework.h"
#include "platform/ui/Prompt.h"

namespace scrivane::testing {

struct CleanRig {
    CEditorClasses classes;
    CFramework fw;
    CFeatureCollection collection;
    std::shared_ptr<platform::ui::ScriptedPrompt> prompt = std::make_shared<platform::ui::ScriptedPrompt>();
    std::shared_ptr<CCleanHtml> clean;

    // `features` is the content of the configuration's features element; with `customTags` the
    // DOM filter service protects custom tags through that collection.
    explicit CleanRig(const std::string& features = {}, std::shared_ptr<ICustomTagsColl> customTags = nullptr) {
        registerCleaning(classes);
        if (customTags) classes.CustomTags = [customTags](CFramework&) { return customTags; };
        fw.Classes(classes);
        fw.Prompt(prompt);
        fw.Config()->OpenConfiguration("<config><features>" + features + "</features></config>");
        collection.Init(&fw);
        collection.LoadFeatures();
        clean = std::dynamic_pointer_cast<CCleanHtml>(collection.CleanService());
    }
    ~CleanRig() { collection.Terminate(); }

    // The text after the command; `answer` receives the command's result.
    std::string Run(const std::string& command, std::string html, bool* answer = nullptr) {
        const bool result = clean->ExecCleanCommand(html, command);
        if (answer) *answer = result;
        return html;
    }
};

// A custom-tag collection that turns one tag into a placeholder and back.
struct PlaceholderTags : ICustomTagsColl {
    std::string tag = "<cms:field name=\"price\"/>";
    std::string placeholder = "<span class=\"scrvph\">1</span>";
    bool Init(CConfigStore*, CPath*, CLocale*, IEditorDocument*, std::shared_ptr<IService>) override { return true; }
    static std::string Swap(std::string html, const std::string& from, const std::string& to) {
        for (auto at = html.find(from); at != std::string::npos; at = html.find(from, at + to.size()))
            html.replace(at, from.size(), to);
        return html;
    }
    std::string ProtectHtml(const std::string& html) override { return Swap(html, tag, placeholder); }
    // The placeholder in any writing the document and the cleaner give it.
    std::string UnprotectHtml(const std::string& html) override {
        std::string out = html;
        for (auto at = out.find("scrvph"); at != std::string::npos; at = out.find("scrvph", at)) {
            const auto open = out.rfind('<', at);
            auto close = out.find("</", at);
            close = close == std::string::npos ? close : out.find('>', close);
            if (open == std::string::npos || close == std::string::npos) break;
            out.replace(open, close + 1 - open, tag);
            at = open + tag.size();
        }
        return out;
    }
    std::shared_ptr<ICustomTag> Tag(std::string_view) override { return nullptr; }
    std::shared_ptr<ICustomTag> DefaultTag() override { return nullptr; }
    std::string WrapperTag(const ICustomTag&) override { return {}; }
    std::shared_ptr<ICustomTag> SelectedTag(IEditorDocument*) override { return nullptr; }
    std::string DecodeElementAttributes(const std::string&, long) override { return {}; }
    bool XmlMode() const override { return false; }
    void XmlMode(bool) override {}
    void Clear() override {}
};

}  // namespace scrivane::testing
