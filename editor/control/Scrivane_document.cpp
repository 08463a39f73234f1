// Scrivane_document.cpp - the document members of the script interface: the whole document, the
// body, the selection and plain text handed in and out, the document's state, and Clear.
#include "editor/control/Scrivane.h"

#include "editor/commands/DhtmlSel.h"
#include "editor/control/StepRunner.h"
#include "editor/foundation/DOMFilterService.h"
#include "platform/com/PassedOver.h"
#include "platform/dom/Document.h"
#include "platform/dom/Selection.h"
#include "platform/dom/TextRange.h"
#include "platform/vb/Strings.h"

namespace scrivane {

using steps::Try;

void Scrivane::ReturnToWysiwyg() {
    if (m_fw && !m_fw->IsStateWYSIWYG() && !m_bPublishViewAsSource) {
        std::string c = "cmdviewaswysiwyg", t;
        std::int32_t d = 0;
        RouteCommand(c, t, d);
    }
}

// Local files the text references go up when automatic upload is configured, and their
// references are rewritten; word-processor pictures are captured. A failed capture keeps the text.
void Scrivane::CaptureLocalFiles(std::string& html) {
    std::int16_t flag1 = 0, flag2 = 0, flag3 = -1;
    Try([&] {
        std::string captured = html;
        m_fw->CaptureLocalFiles(captured, flag1, flag2, flag3);
        html = std::move(captured);
    });
}

void Scrivane::MarkUnmodified() {
    if (m_fw && m_fw->HasEditor()) Try([&] { m_fw->Editor()->MarkUnmodified(); });
}

bool Scrivane::isEditorReady() {
    try {
        if (IsBusy() || !DHTMLEdit1) return false;
        return DHTMLEdit1->Component()->DOM()->readyState() == "complete";
    } catch (...) {
        return false;
    }
}

std::int32_t Scrivane::TagCount(const std::string& strTagName) {
    try {
        CDOMFilterService* filter = DOMFilter();
        if (!filter) return 0;
        return filter->TagCount(m_fw->Editor(), platform::vb::Trim(strTagName));
    } catch (...) {
        return 0;
    }
}

bool Scrivane::IsTagApplied(const std::string& strTagName) {
    try {
        CDOMFilterService* filter = DOMFilter();
        auto tags = filter ? filter->CustomTags() : nullptr;
        // The name is taken as given, not trimmed.
        return tags && tags->AppliedTag(m_fw->Editor(), strTagName) != nullptr;
    } catch (...) {
        return false;
    }
}

std::int32_t Scrivane::EstimateContentSize(std::string& ContentType) {
    if (!m_fw) return 0;
    CDhtmlEdit* editor = m_fw->Editor();
    if (!editor) return 0;
    auto doc = editor->HtmlDocument();
    if (!doc) return 0;
    std::int32_t length = 0;
    std::string none;
    Try([&] { m_fw->RaiseFeatureEvent("Control", "DocWash", none); });
    Try([&] {
        const std::string type = platform::vb::LCase(ContentType);
        std::string text;
        if (type == "body")
            text = doc->body() ? doc->body()->innerHTML() : std::string();
        else if (type == "text")
            text = doc->body() ? doc->body()->innerText() : std::string();
        else
            text = editor->ReadDocumentHtml();
        length = static_cast<std::int32_t>(platform::vb::Len(text));
    });
    Try([&] { m_fw->RaiseFeatureEvent("Control", "DocRestore", none); });
    return length;
}

std::string Scrivane::getDocument() {
    m_strReadError.clear();
    try {
        CDhtmlEdit* editor = m_bInitialized && m_fw && m_bDocumentLoaded ? m_fw->Editor() : nullptr;
        if (!editor) {
            // Before the document is loaded the pending one is the document; after the editor
            // has ended, the edits are gone with it.
            if (m_bDocumentLoaded) m_strReadError = "the editor has ended";
            return m_strPendingDoc;
        }
        SetXmlMode(true);
        ReturnToWysiwyg();
        std::string doc;
        if (!editor->RetrieveDocument(doc, m_strPendingDoc)) {
            // Not marked unmodified: the edits have not been read.
            m_strReadError = editor->ReadError().empty() ? "the document could not be read from the editing view"
                                                         : editor->ReadError();
            return m_strPendingDoc;
        }
        editor->MarkUnmodified();
        CaptureLocalFiles(doc);
        return doc;
    } catch (const std::exception& e) {
        m_strReadError = std::string("the document could not be read: ") + e.what();
        return m_strPendingDoc;
    } catch (...) {
        m_strReadError = "the document could not be read";
        return m_strPendingDoc;
    }
}

void Scrivane::setDocument(const std::string& strdoc) {
    m_strPendingDoc = strdoc;
    try {
        if (m_bInitialized && m_fw && LoadPendingDocument(strdoc)) m_bDocumentLoaded = true;
    } catch (...) {
        platform::com::passOver("the document stays pending until it can be loaded");
    }
}

std::string Scrivane::getBodyHTML() {
    try {
        CDhtmlEdit* editor = m_bInitialized && m_fw && m_bDocumentLoaded ? m_fw->Editor() : nullptr;
        if (!editor || !editor->HtmlDocument()) return m_strPendingDoc;
        SetXmlMode(true);
        ReturnToWysiwyg();
        std::string body;
        if (editor->IsXmlDocument()) {
            editor->RetrieveDocument(body, m_strPendingDoc);
        } else if (m_fw->IsStateWYSIWYG() || (!SourceViewWrap && !SourceViewRTF)) {
            editor->RetrieveBodyPub(body);
        } else {
            // The source view is shown: its text, cut down to the body, not cleaned.
            if (!m_fw->SourceViewText(body)) return m_strPendingDoc;
            if (auto clean = std::dynamic_pointer_cast<ICleanHtml>(m_Features ? m_Features->CleanService() : nullptr))
                clean->ParseBodyFromDoc(body);
        }
        editor->MarkUnmodified();
        CaptureLocalFiles(body);
        return body;
    } catch (...) {
        return m_strPendingDoc;
    }
}

std::string Scrivane::getBodyText() {
    try {
        CDhtmlEdit* editor = m_bInitialized && m_fw ? m_fw->Editor() : nullptr;
        if (!editor) return {};
        SetXmlMode(true);
        ReturnToWysiwyg();
        std::string text;
        editor->RetrieveBodyText(text);
        return text;
    } catch (...) {
        return {};
    }
}

std::string Scrivane::getSelectedHTML() {
    try {
        return m_bInitialized && m_fw ? m_fw->SelectionHTML() : std::string();
    } catch (...) {
        return {};
    }
}

void Scrivane::pasteHTML(const std::string& strHTMLText) {
    // The hub puts it into the view that is shown: the editing surface or the source view.
    Try([&] {
        if (m_bInitialized && m_fw) m_fw->ReplaceSelection(strHTMLText);
    });
}

std::string Scrivane::getSelectedText() {
    try {
        CDhtmlEdit* editor = m_bInitialized && m_fw ? m_fw->Editor() : nullptr;
        CDhtmlSel* selection = editor ? editor->Selection() : nullptr;
        return selection ? selection->Text() : std::string();
    } catch (...) {
        return {};
    }
}

void Scrivane::pasteText(const std::string& strText) {
    Try([&] {
        CDhtmlEdit* editor = m_bInitialized && m_fw ? m_fw->Editor() : nullptr;
        std::string text = strText;
        if (editor) editor->InsertFragmentText(text, true);
    });
}

bool Scrivane::IsDirty() {
    try {
        CDhtmlEdit* editor = m_bInitialized && m_fw ? m_fw->Editor() : nullptr;
        // A document the XML service made from a schema's template counts as changed once.
        bool made = false;
        if (IXmlService* xml = editor ? m_fw->SurfaceFace().XMLService() : nullptr) {
            made = xml->DocumentChanged();
            xml->DocumentChanged(false);
        }
        return editor && (made || editor->IsDirty());
    } catch (...) {
        return false;
    }
}

void Scrivane::Clear() { Try([&] { ShutdownEditor(0); }); }

}  // namespace scrivane
