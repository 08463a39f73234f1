// ViewAs.h - CViewAs, the feature "viewas": switches the editing area between the WYSIWYG view
// and the HTML source view, and serves the editing, find and replace commands inside the source
// view.
//
// A source view shows the body or the whole document in one of four forms (raw, minimal,
// cleanhtml, xhtml): the clean command of the Clean service the document passes on its way in.
// The way back cleans an edited text with the configured form, gives a body back its hidden head
// and foot (the Clean service's splitter keeps them) and loads it into the editing surface. The
// view state lives in the hub (ViewQuality, ViewQuantity); the feature writes it at the end of
// every switch, and a switch that stops early leaves it as it was.
//
// The source view itself is the hub's source-view control, which the control creates when it
// receives "cmdviewashtml"; it is bound on the first switch into a source view. ExecCommand
// answers 0 (not the feature's), 1 (the feature's, nothing to do in this view) or 3 (carried
// out). Every step of a switch is guarded: a failing step is passed over.
//
// Find and replace (ViewAsFind.cpp) searches the source text forward from the caret or inside the
// selection through the editor's find dialog, wraps to the top once, asks before it leaves a
// selection and tells when the whole range was searched.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/cleaning/CaretPlace.h"
#include "editor/foundation/Feature.h"
#include "editor/foundation/FeatureFaces.h"

namespace scrivane {

class CCleanHtml;
class CEditorClasses;
class CHideHTML;
class SourceBox;
class frmFindReplace;
class frmViewAsProperties;

class CViewAs : public IFeature, public IViewAsFace {
public:
    CViewAs();
    ~CViewAs() override;

    // IFeature.
    void AttachFramework(CFramework* framework) override;
    std::int32_t ExecCommand(std::string& cmdName, std::string& text, std::int32_t& data) override;
    void AddContextMenu(CContextMenu* contextMenu) override;
    std::int32_t QueryStatus(std::string& command) override;
    void UpdateStatus(CTBCreator*) override {}
    void TerminateReferences() override;

    // Keeps the Clean service and its splitter. Without a call the feature takes the hub's
    // registered "Clean" service on its first switch.
    void Init(std::shared_ptr<CCleanHtml> clean);
    // The source view bound by the last switch into a source view; nothing before.
    SourceBox* SourceView() const { return source_.get(); }
    // True once the source text was edited since it was shown.
    bool SourceChanged() const { return sourceChanged_; }
    void MarkSourceChanged() { sourceChanged_ = true; }
    // Gives a body its hidden head and foot back (nothing without the splitter).
    void RestoreDoc(std::string& text) const;
    // The find dialog, made on the first find; the preferences dialog, made on the first switch.
    frmFindReplace* FindDialog() const { return m_frmFR.get(); }
    frmViewAsProperties* Preferences() const { return prefs_.get(); }

    // The command list, in its order.
    static const std::array<const char*, 21>& CommandList();
    // "cmdviewashtml" and "cmdviewasraw" as the configured form ("cmdviewas" + mode + publish or
    // "raw"); every other name as it came.
    void ResolveViewCommand(std::string& command);
    // The clean command on the way into that view; "cmdclean" for any name that is none.
    static std::string CleanCommandFor(const std::string& command);
    // Whether the configuration allows the command in that feature section (an empty section
    // keeps the configuration where the last lookup left it); a read-only editor allows only
    // the finding, copying and view commands.
    bool IsCommandEnabled(const std::string& command, const std::string& section);

    // The edit commands of the source view.
    void SourceCut();
    void SourceCopy();
    void SourcePaste();
    void SourcePasteText();
    void SourceUndo();
    bool SourceCanUndo() const;
    void SourceRedo();
    void SourceDelete();
    void SourceSelectAll();
    void ShowViewPreferences();
    // Ctrl+A, Ctrl+F, Ctrl+H, Ctrl+V and F3 released in the source view.
    void HandleSourceKeyUp(std::int16_t keyCode, std::int16_t shift);

    // Find and replace in the source view.
    std::int32_t FindInSource(const std::string& text, std::int32_t number);
    bool FindNextInSource(const std::string& text);
    bool ReplaceAndFindNext();
    bool ReplaceNext();
    void ReplaceSelection();
    std::int32_t ReplaceAllInSource();

private:
    enum Flag { Raw, Wysiwyg, Minimal, CleanHtml, Xhtml, Body, Whole, FlagCount };
    void SetViewFlags(const std::string& command);
    void StoreViewQuality();
    void StoreViewQuantity();
    bool AttachSourceView();
    void ShowSource(const std::string& command);
    void ShowWysiwyg(const std::string& command);
    // After the page was rebuilt from the edited source: the caret where the writer was in the
    // page when the text before it is unchanged, else where the source's caret was.
    void PlaceCaretAfterSourceEdit(const TextPlace& inSource);
    void CleanSource(bool showMessage);
    // The source is not the XML document it must stand for: the user is told why.
    void ReportSourceError(const std::string& problem);
    void ReadConfiguration(std::string& mode, std::string& publish, bool* unicode = nullptr);
    void TakeCleanService();
    void LoadPreferences();
    void ApplySourceFormat();
    void OnStatusChanged();
    void ReleaseReferences();
    bool IsViewCommand(const std::string& command) const;
    bool IsSourceForm(const std::string& command) const;
    bool ReadOnly() const;

    // Find state.
    std::int32_t FindOptions() const;
    bool SelectionMoved() const;
    void ClearFindState();
    void MakeFindDialog();

    CFramework* m_fw = nullptr;
    std::size_t statusToken_ = 0;
    std::shared_ptr<CCleanHtml> clean_;
    std::shared_ptr<CHideHTML> hide_;
    std::unique_ptr<SourceBox> source_;
    bool placed_ = false;
    bool prefsLoaded_ = false;
    std::array<bool, FlagCount> flags_{};
    bool sourceChanged_ = false;
    std::optional<TextPlace> pageCaret_;  // the page's caret as the source view came up
    std::int16_t toggleState_ = -1;
    std::vector<std::string> commands_;
    std::unique_ptr<frmViewAsProperties> prefs_;
    std::unique_ptr<frmFindReplace> m_frmFR;
    long searchStart_ = 0, searchLength_ = 0, findPos_ = 0, findLength_ = 0;
    bool searchToEnd_ = false;
};

// Plugs the feature in under "viewas".
void registerViewAs(CEditorClasses& classes);

}  // namespace scrivane
