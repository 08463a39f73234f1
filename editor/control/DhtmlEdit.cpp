// DhtmlEdit.cpp - the editing surface: set-up from the configuration, base URL, command
// primitives and geometry.
#include "editor/control/DhtmlEdit.h"

#include <cmath>

#include "editor/commands/DhtmlSel.h"
#include "editor/control/frmDocumentNotReadyWait.h"
#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/FileFunctions.h"
#include "editor/foundation/Path.h"
#include "platform/com/PassedOver.h"
#include "platform/dom/Selection.h"
#include "platform/vb/Conversions.h"

namespace scrivane {

using platform::com::Variant;

// Dropping the component comes last: ReleaseEditor runs while component_ is still held. The
// constructor also goes through here, so this has to work on an object that never saw Init.
void CDhtmlEdit::Reset() {
    ReleaseEditor();
    component_.reset();
}

CDhtmlEdit::CDhtmlEdit() { Reset(); }

CDhtmlEdit::~CDhtmlEdit() { ReleaseEditor(); }

// The handlers capture this, so they must be disconnected before the object goes away. Connecting
// twice without DisconnectComponent between would overwrite the tokens, and the first set of
// handlers could no longer be removed.
void CDhtmlEdit::ConnectComponent() {
    if (!component_) return;
    keyDownToken_ = component_->onkeydown.connect([this](platform::dom::KeyEvent& key) { ComponentKeyDown(key); });
    keyUpToken_ = component_->onkeyup.connect([this](platform::dom::KeyEvent& key) { ComponentKeyUp(key); });
    fieldToken_ = component_->onfieldinput.connect([this](const platform::dom::ElementPtr& field) { FieldEdited(field); });
}

// The tokens belong to the component that issued them, so this must run while component_ still
// points to that one. Afterwards they are zeroed.
void CDhtmlEdit::DisconnectComponent() {
    if (!component_) return;
    component_->onkeydown.disconnect(keyDownToken_);
    component_->onkeyup.disconnect(keyUpToken_);
    component_->onfieldinput.disconnect(fieldToken_);
    keyDownToken_ = keyUpToken_ = fieldToken_ = 0;
}

void CDhtmlEdit::Init(IDhtmlEditFramework* framework, std::shared_ptr<platform::dom::EditingComponent> component,
                      IEditorContainer* container, std::shared_ptr<ICleanHtml> clean) {
    framework_ = framework;
    // The old component is let go of before component_ is replaced; in the other order its
    // handlers would stay connected and its tokens would be used on the new one.
    DisconnectComponent();
    component_ = std::move(component);
    ConnectComponent();
    container_ = container;
    // The helper is made once and its event connected once, so a repeated Init does not raise
    // DocWashString twice for one change; only the binding below is renewed.
    if (!selection_) {
        selection_ = std::make_unique<CDhtmlSel>();
        selection_->DocWashString.connect([this](std::string& html) { RaiseEvent("DocWashString", &html); });
    }
    selection_->Init(component_, framework_);
    // Each optional service has its own try block, so that the failure of one does not keep the
    // later set-up steps from running.
    try { RegisterStyleSheetService(); } catch (...) {
        platform::com::passOver("the editor runs without the style sheet service");
    }
    if (!clean_) clean_ = std::move(clean);
    if (!styleBlock_ && framework_) {
        try {
            styleBlock_ = framework_->RegisterStyleBlock();
        } catch (...) {
            platform::com::passOver("the editor runs without its style block");
        }
        // The written mark is cleared only for a block just obtained; a block kept from an earlier
        // Init keeps its mark.
        if (styleBlock_) styleBlockWritten_ = false;
    }
    CConfigStore* config = nullptr;
    try { config = framework_ ? framework_->Config() : nullptr; } catch (...) {
        platform::com::passOver("the editor runs without a configuration");
    }
    if (config && config->DocumentHeld()) {
        try { ReadConfiguration(*config, styleBlock_.get()); } catch (...) {
            platform::com::passOver("the editor keeps the settings it had");
        }
    }
    // Built again outside the configuration block, so the command matches publishForm_ even when
    // no configuration was read.
    BuildPublishCleanCommand();
    // The time-out is kept as text. Without a configuration it may still be empty, which is not
    // numeric and becomes "0".
    if (!platform::vb::IsNumeric(Variant(busyTimeout_))) busyTimeout_ = "0";
}

// Each Feature call selects the section that the option reads after it refer to, so the reads
// cannot be moved across those calls. A throw part-way leaves the settings already assigned in
// place and the later ones as they were.
void CDhtmlEdit::ReadConfiguration(CConfigStore& config, IStyleBlock* styleBlock) {
    config.Feature("features");
    publishForm_ = config.OptionAttribute("publish", "cleanhtml", "standard");
    BuildPublishCleanCommand();
    config.Feature("features");
    autoClean_ = config.OptionSwitch("autoclean", true, "standard");
    cleanPrompt_ = config.OptionSwitch("prompt", true, "clean");
    maxLoadSec_ = static_cast<std::int32_t>(
        platform::vb::Round(platform::vb::Val(config.OptionAttribute("maxloadsec", "20", "standard"))));
    wordFilter_ = config.OptionSwitch("mswordfilter", true, "clean");
    shiftEnter_ = config.OptionSwitch("shiftenter", false, "standard");

    config.Feature("features/standard");
    std::string href = config.OptionAttribute("href", "", "style", true);
    // The slashes are turned before the path tokens are replaced, so text put in for a token is
    // not converted here.
    modFileFunctions::ToForwardSlashes(href);
    if (CPath* path = framework_ ? framework_->Path() : nullptr) path->ReplacePathTokens(href);
    styleSheet_ = href;
    populateTags_ = config.OptionSwitch("publishstyles", true, "style");
    const bool wordStyles = config.OptionSwitch("preservewordstyles", true, "style");
    const bool wordClasses = config.OptionSwitch("preservewordclasses", true, "style");
    if (clean_) {
        clean_->ProtectWord2000(wordStyles);
        clean_->ProtectWord2000Classes(wordClasses);
    }

    config.Feature("features/standard/style");
    const bool blockEnabled = config.OptionSwitch("enabled", false, "styleblock");
    const std::string blockId = config.OptionAttribute("blockid", "random", "styleblock");
    const bool inBody = config.OptionSwitch("styleinbody", false, "styleblock");
    // The three options are read even without a style block; only handing them over depends on it.
    if (styleBlock) {
        styleBlock->StyleBlockEnabled(blockEnabled);
        styleBlock->StyleBlockID(blockId);
        styleBlock->StyleInBody(inBody);
    }

    // The section is selected again because the style block's options were read from a deeper one.
    config.Feature("features");
    busyTimeout_ = config.OptionAttribute("timeout", "7", "standard");
}

// With publishForm_ "cleanhtml" the result is "cmdcleancleanhtml"; with an empty form it is just
// "cmdclean".
void CDhtmlEdit::BuildPublishCleanCommand() {
    publishCleanCommand_.assign("cmdclean");
    publishCleanCommand_.append(publishForm_);
}

void CDhtmlEdit::RegisterStyleSheetService() {
    if (framework_) framework_->RegisterStyleSheetService();
}

void CDhtmlEdit::UnregisterStyleSheetService() {
    if (framework_) framework_->UnregisterStyleSheetService();
}

// baseURL_ is qualified in place, and the comparison is made with the qualified form, so a
// relative address that resolves to the current base causes no write.
void CDhtmlEdit::BaseURL(std::string url) {
    if (!component_ || url.empty()) return;
    baseURL_ = std::move(url);
    try {
        if (CPath* path = framework_ ? framework_->Path() : nullptr) path->QualifyPath(baseURL_);
        if (component_->BaseURL() == baseURL_) return;
        component_->setBaseURL(baseURL_);
    } catch (...) {
        platform::com::passOver("the document keeps its base address");
    }
}

// The component's own address wins while one is held; the stored copy answers only without it.
std::string CDhtmlEdit::BaseURL() const { return component_ ? component_->BaseURL() : baseURL_; }

CDhtmlSel* CDhtmlEdit::Selection() { return component_ ? selection_.get() : nullptr; }

// False can mean no component, a refusal while read-only, or the document's own answer. A missing
// document throws instead, so callers must be ready for that.
bool CDhtmlEdit::ExecDocCommand(const std::string& commandName) {
    if (!component_) return false;
    auto doc = HtmlDocument();
    if (!doc) throw std::runtime_error("The document is not available.");
    // A read-only document is changed by no command.
    if (ReadOnly() && !ReadsOnly(commandName)) return false;
    return doc->execCommand(commandName, false);
}

// An argument is passed on together with its option even when the option is 0. A failed command
// and one that answers Null both come back as an empty string, while a missing component gives an
// empty Variant.
Variant CDhtmlEdit::ExecEditorCommand(std::int32_t commandId, std::int32_t option, const Variant* argument) {
    if (!component_) return {};
    Variant result = platform::com::NullValue{};
    try {
        if (argument) result = component_->ExecCommand(commandId, option, *argument);
        else if (option != 0) result = component_->ExecCommand(commandId, option);
        else result = component_->ExecCommand(commandId);
    } catch (...) {
        platform::com::passOver("the command answers Null");
    }
    if (result.isNull()) result = Variant(std::string());
    return result;
}

bool CDhtmlEdit::CommandEnabled(std::int32_t cmd) {
    std::int32_t status = 0;
    if (component_) {
        status = 1;
        try { status = component_->QueryStatus(cmd); } catch (...) {
            platform::com::passOver("the command is taken as enabled");
        }
    }
    // Only a status above 2 counts as enabled: 3 gives true, 1 and 2 give false, as does the 0
    // that stands without a component.
    return status > 2;
}

// The component is asked only in the WYSIWYG view; in any other view, or when a call throws, the
// answer is 1.
std::int32_t CDhtmlEdit::EditorCommandStatus(std::int32_t commandId) {
    std::int32_t status = 1;
    try {
        if (framework_ && component_ && framework_->IsStateWYSIWYG()) status = component_->QueryStatus(commandId);
    } catch (...) {
        status = 1;
    }
    return status;
}

namespace {
// Rounds where a plain cast would cut: 10.7 becomes 11, not 10.
std::int32_t Whole(float v) { return static_cast<std::int32_t>(platform::vb::Round(v)); }
}  // namespace

// Both component and container are needed, so 0 may mean a position of zero or nothing to measure.
std::int32_t CDhtmlEdit::EditorLeft() const { return component_ && container_ ? Whole(container_->Left()) : 0; }
std::int32_t CDhtmlEdit::EditorTop() const { return component_ && container_ ? Whole(container_->Top()) : 0; }
std::int32_t CDhtmlEdit::EditorWidth() const { return component_ && container_ ? Whole(container_->Width()) : 0; }
bool CDhtmlEdit::EditorVisible() const { return component_ && container_ && container_->Visible(); }
void CDhtmlEdit::EditorVisible(bool on) {
    if (component_ && container_) container_->Visible(on);
}
void CDhtmlEdit::FocusEditor() {
    if (component_ && container_) container_->SetFocus();
}

}  // namespace scrivane
