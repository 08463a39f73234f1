// Scrivane_styles.cpp - the style, head, meta and raw-document members of the script interface:
// each hands its arguments to the editing surface and answers what the surface answers.
#include "editor/control/Scrivane.h"

#include "platform/com/PassedOver.h"
#include "platform/dom/Document.h"
#include "platform/vb/Conversions.h"

namespace scrivane {

using platform::com::Variant;

namespace {

// Runs `f` on the editing surface when the control is alive and the surface exists; the empty
// answer otherwise and, on a failure, the answer reached so far.
template <typename R, typename F>
R OnSurface(bool alive, CFramework* fw, R empty, F&& f) {
    if (!alive || !fw) return empty;
    CDhtmlEdit* editor = fw->Editor();
    if (!editor) return empty;
    R result = empty;
    try {
        result = f(*editor);
    } catch (...) {
        platform::com::passOver("the style query answers its empty value");
    }
    return result;
}

}  // namespace

std::string Scrivane::addInlineStyle(const std::string& strSelector, const std::string& strStyle) {
    return OnSurface(m_bInitialized, m_fw.get(), std::string(), [&](CDhtmlEdit& e) {
        std::string r = e.AddInlineStyle(strSelector, strStyle);
        e.StyleSheetsChanged(true);
        return r;
    });
}

std::string Scrivane::addLinkedStyleSheet(const std::string& strURL) {
    return OnSurface(m_bInitialized, m_fw.get(), std::string(), [&](CDhtmlEdit& e) {
        std::string r = e.LinkStyleSheet(strURL);
        e.StyleSheetsChanged(true);
        return r;
    });
}

void Scrivane::disableStyleSheet(const std::string& strTitle, bool bDisabled) {
    OnSurface(m_bInitialized, m_fw.get(), 0, [&](CDhtmlEdit& e) {
        e.DisableStyleSheet(strTitle, bDisabled);
        e.StyleSheetsChanged(true);
        return 0;
    });
}

void Scrivane::disableAllStyleSheets() {
    OnSurface(m_bInitialized, m_fw.get(), 0, [&](CDhtmlEdit& e) {
        e.DisableAllStyleSheets();
        e.StyleSheetsChanged(true);
        return 0;
    });
}

void Scrivane::setHeadHTML(const std::string& strNewHead) {
    OnSurface(m_bInitialized, m_fw.get(), 0, [&](CDhtmlEdit& e) {
        std::string doc;
        const std::string result = e.ReplaceHead(doc, strNewHead);
        // A result other than the head given is the surface's message: the page's alert.
        if (result != strNewHead) ShowMessage(result, 0, "");
        return 0;
    });
}

std::string Scrivane::getHeadHTML() {
    return OnSurface(m_bInitialized, m_fw.get(), std::string(), [&](CDhtmlEdit& e) { return e.RetrieveHeadElement(); });
}

bool Scrivane::populateTagsWithStyles() {
    return OnSurface(m_bInitialized, m_fw.get(), false, [&](CDhtmlEdit& e) { return e.PopulateTagsWithStyles(); });
}

std::string Scrivane::getActiveStyleSheetTitles() {
    return OnSurface(m_bInitialized, m_fw.get(), std::string(),
                     [&](CDhtmlEdit& e) { return e.EnabledStyleSheetTitles(); });
}

void Scrivane::setAttributeMeta(const std::string& strAttribute, const Variant& vValue) {
    OnSurface(m_bInitialized, m_fw.get(), 0, [&](CDhtmlEdit& e) {
        e.SetMetaAttribute(strAttribute, platform::vb::TextOf(vValue));
        return 0;
    });
}

Variant Scrivane::getAttributeMeta(const std::string& strAttribute) {
    return OnSurface(m_bInitialized, m_fw.get(), Variant(),
                     [&](CDhtmlEdit& e) { return e.GetMetaAttribute(strAttribute); });
}

std::string Scrivane::showStylesBySelectors() {
    return OnSurface(m_bInitialized, m_fw.get(), std::string(), [&](CDhtmlEdit& e) { return e.DescribeStyleSheets(); });
}

void Scrivane::clearStylesFromTags() {
    OnSurface(m_bInitialized, m_fw.get(), 0, [&](CDhtmlEdit& e) {
        e.RemoveInlineStyles();
        return 0;
    });
}

Variant Scrivane::PreventFocusCapture() {
    if (m_bInitialized) m_bCaptureFocus = false;
    return {};
}

std::string Scrivane::getRawDoc() {
    try {
        if (!m_bInitialized || !m_fw || !DHTMLEdit1) return {};
        // The model is loaded at once: its document is complete whenever the component exists.
        if (DHTMLEdit1->Component()->DOM()->readyState() != "complete") return {};
        if (!IsAspectEnabled("rawdoc")) return "This feature is disabled.";
        return DHTMLEdit1->Component()->DocumentHTML();
    } catch (...) {
        return {};
    }
}

}  // namespace scrivane
