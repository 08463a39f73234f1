// CleanRig.h - one framework hub with the DOM filter and Clean services registered over a
// configuration of the test's own, and its message boxes scripted.
#pragma once

#include <memory>
#include <string>

#include "editor/cleaning/CleanHtml.h"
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

    // `features` is the content of the configuration's features element.
    explicit CleanRig(const std::string& features = {}) {
        registerCleaning(classes);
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

}  // namespace scrivane::testing
