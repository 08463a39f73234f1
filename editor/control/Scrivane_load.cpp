// Scrivane_load.cpp - what follows every completed document load: the control's document
// properties applied again, the document marked unmodified, and the handshake told; and the one
// clearing of an empty default body.
#include "editor/control/Scrivane.h"

#include "editor/control/StepRunner.h"
#include "editor/foundation/DOMFilterService.h"
#include "platform/dom/Document.h"

namespace scrivane {

using steps::Try;

void Scrivane::DocumentComplete() {
    if (!m_bInitialized || !m_fw || !m_fw->Editor()) return;
    m_bInEvent = true;
    CDhtmlEdit* editor = m_fw->Editor();
    Try([&] {
        if (!baseURL_.empty()) editor->BaseURL(baseURL_);
    });
    Try([&] {
        if (!charSet_.empty()) CharSet(charSet_);
    });
    Try([&] {
        if (!title_.empty()) Title(title_);
    });
    Try([&] {
        // The configured sheet (when no sheet of its own is set); either way the features put
        // their markup back afterwards (DocRestore).
        if (!styleSheet_.empty()) StyleSheet(styleSheet_);
        else editor->ApplyConfiguredStyleSheet();
    });
    Try([&] {
        if (!bodyStyle_.empty()) BodyStyle(bodyStyle_);
    });
    if (m_bMarkUnmodifiedOnLoad) {
        m_bMarkUnmodifiedOnLoad = false;
        Try([&] { MarkUnmodified(); });
    }
    Try([&] { StartStatusWatch(true); });
    // The bars show what the new document allows before anyone clicks into it (no table
    // command is on before the caret was ever in a table).
    Try([&] { RefreshStatus(); });
    MarkEditorReady("DocumentComplete");
    m_bInEvent = false;
}

void Scrivane::NormalizeEmptyBody() {
    if (m_bBodyNormalized || !m_fw || !m_Features || !m_fw->Editor() || !DHTMLEdit1) return;
    auto doc = DHTMLEdit1->Component()->DOM();
    if (!doc || !doc->body()) return;
    const std::string inner = doc->body()->innerHTML();
    if (inner == "<P>&nbsp;</P>" || inner == "<DIV>&nbsp;</DIV>") doc->body()->setInnerText("");
    m_bBodyNormalized = true;
}

CDOMFilterService* Scrivane::DOMFilter() const {
    if (!m_fw) return nullptr;
    try {
        return dynamic_cast<CDOMFilterService*>(m_fw->ServiceClass("DOMFilter").get());
    } catch (...) {
        return nullptr;
    }
}

void Scrivane::SetXmlMode(bool bOn) {
    m_bXmlMode = bOn;
    CDOMFilterService* filter = DOMFilter();
    if (!filter || bXmlModeSwitched) return;
    try {
        if (filter->XmlMode() == bOn) return;
    } catch (...) {
        return;
    }
    bXmlModeSwitched = true;
    // The body's custom tags are taken out of their placeholders, the mode switched, and the
    // body protected again under the new mode.
    std::string body;
    platform::dom::Element* element = nullptr;
    Try([&] {
        if (m_fw->HasEditor())
            if (auto doc = m_fw->Editor()->HtmlDocument()) element = doc->body();
        if (element && filter->CustomTags()) body = filter->CustomTags()->UnprotectHtml(element->innerHTML());
    });
    Try([&] { filter->XmlMode(bOn); });
    Try([&] {
        if (!element || !filter->CustomTags()) return;
        const std::string protectedBody = filter->CustomTags()->ProtectHtml(body);
        if (!protectedBody.empty()) element->setInnerHTML(protectedBody);
    });
}

}  // namespace scrivane
