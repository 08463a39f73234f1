// Scrivane_config.cpp - applying the configuration: the hosted controls, the configuration
// opened (the page's or the built-in one), the features loaded, the toolbars built and the
// editing surface attached.
#include "editor/control/Scrivane.h"

#include "editor/control/StepRunner.h"
#include "editor/foundation/CustomTagsFace.h"
#include "editor/foundation/InternalXML.h"
#include "editor/foundation/SpellCheckFace.h"
#include "platform/com/Ascii.h"
#include "platform/com/PassedOver.h"

namespace scrivane {

using steps::Try;

namespace {
// Lower-cases only the first n characters, so that a prefix can be compared without regard to
// case. A shorter string is taken whole: "Def" with n = 7 gives "def", and an empty string gives
// an empty one.
std::string lowerPrefix(const std::string& s, std::size_t n) { return platform::com::asciiLowerCopy(std::string_view(s).substr(0, n)); }
}  // namespace

// The steps share one try block: the first exception skips the rest, keeps what is already done
// and leaves m_bConfigApplied unset by this run.
void Scrivane::ApplyConfig(const std::string& config) {
    if (!m_bFrameworkStarted) InitFramework();
    // This return has to stay ahead of SuspendTimers, because RestoreTimers is reached only at the
    // end of the method.
    if (!m_fw || !m_Features) return;
    SuspendTimers();
    try {
        CreateDhtmlEditor();
        AdvanceProgress(false);
        CreateToolbarControl();
        AdvanceProgress(false);
        ClearToolbars();
        if (EditBar1) {
            EditBar1->Visible(false);
            // The font has its own try block, so a failure here does not end the whole
            // configuration.
            try {
                m_fw->Locale()->LocalizeFont(*EditBar1);
            } catch (...) {
                platform::com::passOver("the toolbar keeps its font");
            }
        }
        AdvanceProgress(false);
        // Stored before anything is opened, because LoadCustomTagFeature opens the configuration
        // again from this field.
        m_strAppliedConfig = config;
        if (IsAspectEnabled("config") && !config.empty()) {
            const bool ok = OpenConfig(config);
            AdvanceProgress(false);
            bool loaded = false;
            if (!ok) {
                ShowConfigError();
            } else if (m_Features) {
                // A configuration that opens may still yield no features. The built-in one is then
                // opened and loading is tried once more; if that fails too, no toolbars are built,
                // yet the control is still made visible below.
                loaded = m_Features->LoadFeatures();
                if (!loaded && m_fw->Config()->OpenConfiguration(InternalXML::InternalConfig()))
                    loaded = m_Features->LoadFeatures();
            }
            if (loaded) {
                AdvanceProgress(false);
                LoadCustomTagFeature();
                AdvanceProgress(false);
                FinishEditorSetup();
            }
            AdvanceProgress(true);
            PrepareXmlService();
            AdvanceProgress(true);
            Visible(true);
        }
        AdvanceProgress(true);
        m_fw->Menus()->LocaleID(CLocale::LCIDHex(m_fw->Locale()->LocaleID()));
        if (EditBar1 && !m_fw->Menus()->MenusHidden()) m_fw->Menus()->ShowAllMenus();
        HideProgressBar();
        CConfigStore& store = *m_fw->Config();
        store.Feature("features");
        m_bPublishViewAsSource = store.OptionSwitch("publishviewassource", true, "standard");
        if (DHTMLEdit1) {
            // The component's Enter starts a DIV where it starts a block of its own kind.
            if (store.OptionSwitch("defaultdivonenter", false, "standard")) DHTMLEdit1->Component()->setDivOnEnter(true);
            DHTMLEdit1->Visible(true);
            DHTMLEdit1->ZOrder(0);
            DHTMLEdit1->Redraw();
        }
        ActivateView(0);
        m_bEditorFocused = false;
        ArrangeControls();
        ReadOnly(readOnly_);
        SetXmlMode(true);
        m_bConfigApplied = true;
    } catch (...) {
        platform::com::passOver("the configuration is applied as far as it went");
    }
    // Placed after the catch block, so the timers come back whether the steps finished or broke
    // off.
    RestoreTimers();
    HideProgressBar();
}

// True means that some configuration is open, not that it is the one asked for. Text starting with
// "default" in any case, "0" and empty text select the built-in one: "DefaultSet" has the prefix
// "default" and does so, while "mydefault.xml" has "mydefau" and is opened as given.
bool Scrivane::OpenConfig(const std::string& config) {
    CConfigStore& store = *m_fw->Config();
    store.CloseConfiguration();
    if (lowerPrefix(config, 7) != "default" && config != "0" && !config.empty()) {
        if (store.OpenConfiguration(config)) return true;
        // Comes before the built-in configuration is opened, because ShowConfigError reads the
        // store's last error and then closes the store.
        ShowConfigError();
        return store.OpenConfiguration(InternalXML::InternalConfig());
    }
    return store.OpenConfiguration(InternalXML::InternalConfig());
}

void Scrivane::LoadCustomTagFeature() {
    if (!m_fw || !m_Features) return;
    Try([&] { SetXmlMode(true); });
    CConfigStore& store = *m_fw->Config();
    bool enabled = false;
    Try([&] {
        store.Feature("features");
        // Reading the name back shows whether the selection took effect; the option counts only if
        // it did.
        enabled = store.Feature() == "features" && store.OptionSwitch("enabled", true, "customtag");
    });
    if (!enabled) return;
    // The feature always works in XML mode; its definitions come from the built-in configuration
    // whenever the page's configuration does not describe them.
    auto setUp = [&](const std::shared_ptr<IFeature>& feature, bool reAdd) {
        auto* face = dynamic_cast<ICustomTagFeature*>(feature.get());
        if (!face) return;
        // A second store holds the built-in definitions, so the page's configuration stays open in
        // the first.
        auto builtIn = std::make_shared<CConfigStore>();
        builtIn->Path(store.Path());
        // Leaving here, before Remove, keeps the collection as it was when the built-in
        // configuration does not open.
        if (!builtIn->OpenConfiguration(InternalXML::InternalConfig())) return;
        if (reAdd) m_Features->Remove("customtag");
        face->XmlMode(true);
        face->InitDomFilter(builtIn);
        m_Features->Add(feature, "customtag");
    };
    Try([&] {
        std::shared_ptr<IFeature> loaded = m_Features->Item("customtag");
        if (!loaded) {
            if (!IsAspectEnabled("skipxml")) setUp(m_fw->Classes().CreateFeature("customtag"), false);
        } else {
            store.Feature("customtag");
            if (store.Feature() != "customtag") setUp(loaded, true);
        }
    });
    // The steps above moved the store to other features, so the applied configuration is opened
    // afresh.
    Try([&] { OpenConfig(m_strAppliedConfig); });
}

void Scrivane::ShowConfigError() {
    if (!m_fw) return;
    std::string description;
    // The text has to be fetched before CloseConfiguration below.
    m_fw->Config()->LastError(description);
    ShowMessage(description, 48, "Error");
    m_fw->Config()->CloseConfiguration();
}

// Without a toolbar control neither the toolbars nor the editing surface is set up here.
// Exceptions pass to the catch block in ApplyConfig.
void Scrivane::FinishEditorSetup() {
    if (!EditBar1) return;
    BuildToolbars(*EditBar1);
    AttachEditor();
    if (!DHTMLEdit1) return;
    // A setting that does not convert ends the configuration step here.
    if (m_Features)
        if (auto spelling = std::dynamic_pointer_cast<ISpellCheckSettings>(m_Features->SpellCheck())) spelling->ReadConfig();
    ArrangeControls();
    RefreshStatus();
}

void Scrivane::AttachEditor() {
    CreateDhtmlEditor();
    CDhtmlEdit* editor = m_fw ? m_fw->Editor() : nullptr;
    if (DHTMLEdit1 && editor) {
        std::shared_ptr<ICleanHtml> clean;
        if (m_Features) clean = std::dynamic_pointer_cast<ICleanHtml>(m_Features->CleanService());
        editor->Init(&m_fw->SurfaceFace(), DHTMLEdit1->Component(), DHTMLEdit1, clean);
        // The prompts are handed over once, and only when the parent has a loop to run them on.
        if (!DHTMLEdit1->Prompts() && Parent() && Parent()->Loop())
            DHTMLEdit1->Prompts(*Parent()->Loop(), env_.files, env_.colors);
        ConnectComponent();
    }
    if (!editor) return;
    // An empty base URL is filled from the hub's location and kept, so a later call takes the
    // other branch. The editor is given the address only where it differs from its own.
    if (baseURL_.empty()) {
        baseURL_ = m_fw->Location();
        if (!baseURL_.empty() && editor->BaseURL() != baseURL_) editor->BaseURL(baseURL_);
    } else if (editor->BaseURL() != baseURL_) {
        editor->BaseURL(baseURL_);
    }
}

}  // namespace scrivane
