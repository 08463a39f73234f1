// CustomTagsRig.h - a custom-tag collection over a document model of its own, with a settings
// root, a prompt, a configuration, a path and a locale of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "editor/commands/DhtmlSel.h"
#include "editor/customtags/CustomTagsColl.h"
#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/Path.h"
#include "platform/dom/Document.h"
#include "platform/dom/EditingComponent.h"
#include "platform/dom/Selection.h"
#include "platform/ui/Prompt.h"
#include "platform/win32/Registry.h"

namespace scrivane::testing {

// The editing surface as the custom tags use it: a component with its document, the selection
// helper over it, and the fragments inserted at the selection.
struct StubEditor : IEditorDocument {
    std::shared_ptr<platform::dom::EditingComponent> component = std::make_shared<platform::dom::EditingComponent>();
    std::shared_ptr<platform::dom::Document> doc = component->DOM();
    CDhtmlSel selection;
    std::vector<std::string> inserted;
    StubEditor() { selection.Init(component, nullptr); }
    std::shared_ptr<platform::dom::Document> HtmlDocument() override { return doc; }
    CDhtmlSel* Selection() override { return &selection; }
    void InsertFragmentHTML(std::string& html, bool) override { inserted.push_back(html); }
};

inline const std::string kPlainConfig =
    "<config><features><standard publish=\"xhtml\"/><clean hideobject=\"true\"/><customtag/></features></config>";

class TagsRig {
public:
    explicit TagsRig(const std::string& config = kPlainConfig, bool xmlMode = false) {
        open(config);
        tags.Init(&store, &path, &locale, &editor, nullptr);
        if (xmlMode) xml();
    }
    // XML mode, with the definitions read again for it.
    void xml() {
        tags.XmlMode(true);
        tags.LoadDefinitions(&store, &path, &locale, "", false);
    }
    void open(const std::string& config) {
        store.Path(std::make_shared<CPath>());
        ASSERT_TRUE(store.OpenConfiguration(config));
    }
    std::string protect(const std::string& html) { return tags.ProtectHtml(html); }
    std::string restore(const std::string& html) { return tags.UnprotectHtml(html); }

    std::filesystem::path root = std::filesystem::temp_directory_path() / "scrivane-customtags-no-settings";
    platform::win32::Registry registry{root};
    platform::ui::ScriptedPrompt prompt;
    StubEditor editor;
    CConfigStore store;
    CPath path;
    CLocale locale;
    CCustomTagsColl tags{&registry, &prompt};
};

}  // namespace scrivane::testing
