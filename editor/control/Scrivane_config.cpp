// Scrivane_config.cpp - applying the configuration: the hosted controls, the configuration
// opened (the page's or the built-in one), the features loaded, the toolbars built and the
// editing surface attached.
#include "editor/control/Scrivane.h"

#include "editor/foundation/InternalXML.h"

namespace scrivane {

namespace {
std::string lowerPrefix(const std::string& s, std::size_t n) {
    std::string p = s.substr(0, n);
    for (auto& c : p) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return p;
}
}  // namespace

void Scrivane::ApplyConfig(const std::string& config) {
    if (!m_bFrameworkStarted) InitFramework();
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
            try {
                m_fw->Locale()->LocalizeFont(*EditBar1);
            } catch (...) {
            }
        }
        AdvanceProgress(false);
        m_strAppliedConfig = config;
        if (IsAspectEnabled("config") && !config.empty()) {
            const bool ok = OpenConfig(config);
            AdvanceProgress(false);
            bool loaded = false;
            if (!ok) {
                ShowConfigError();
            } else if (m_Features) {
                loaded = m_Features->LoadFeatures();
                if (!loaded && m_fw->Config()->OpenConfiguration(InternalXML::InternalConfig()))
                    loaded = m_Features->LoadFeatures();
            }
            if (loaded) {
                AdvanceProgress(false);
                // The custom-tag feature is set up by its own subsystem; nothing to add here.
                AdvanceProgress(false);
                FinishEditorSetup();
            }
            AdvanceProgress(true);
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
    }
    RestoreTimers();
    HideProgressBar();
}

bool Scrivane::OpenConfig(const std::string& config) {
    CConfigStore& store = *m_fw->Config();
    store.CloseConfiguration();
    if (lowerPrefix(config, 7) != "default" && config != "0" && !config.empty()) {
        if (store.OpenConfiguration(config)) return true;
        ShowConfigError();
        return store.OpenConfiguration(InternalXML::InternalConfig());
    }
    return store.OpenConfiguration(InternalXML::InternalConfig());
}

void Scrivane::ShowConfigError() {
    if (!m_fw) return;
    std::string description;
    m_fw->Config()->LastError(description);
    ShowMessage(description, 48, "Error");
    m_fw->Config()->CloseConfiguration();
}

void Scrivane::FinishEditorSetup() {
    if (!EditBar1) return;
    BuildToolbars(*EditBar1);
    AttachEditor();
    if (!DHTMLEdit1) return;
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
        if (!DHTMLEdit1->Prompts() && Parent() && Parent()->Loop())
            DHTMLEdit1->Prompts(*Parent()->Loop(), env_.files, env_.colors);
        ConnectComponent();
    }
    if (!editor) return;
    if (baseURL_.empty()) {
        baseURL_ = m_fw->Location();
        if (!baseURL_.empty() && editor->BaseURL() != baseURL_) editor->BaseURL(baseURL_);
    } else if (editor->BaseURL() != baseURL_) {
        editor->BaseURL(baseURL_);
    }
}

}  // namespace scrivane
