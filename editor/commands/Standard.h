// Standard.h - CStandard, the feature "standard": the everyday editing commands of the WYSIWYG
// view (character and paragraph formats, clipboard, undo and redo, positioning, fonts, sizes,
// colours, headings, styles, printing, opening and saving files).
//
// Its data is the command table, built at the first status refresh from a fixed list of rows and
// the configuration (a command switched off there has no row): each row names the editing
// component's command by number or a document command by name, with its flags. A command runs by
// a step of its own, by the general path through its row, or by a prefix ("xcmd" a document
// command by the rest of the name, "cmdchr" a numeric character reference). Status refreshes
// request enabled or disabled for every row, latch toggles and choose the list entries that match
// the selection; the feature also adds the clipboard entries to the context menu.
//
// Every step on the document runs with its failures ignored. ExecCommand answers 0, 1 or 3, never
// -1, so every command also goes on to the page. Finding and replacing (StandardFind.cpp) and the
// bookmark dialog are steps of their own; the hyperlink command runs the editing surface's.
//
// Find and replace searches text ranges of the document with the options of its find dialog. It
// remembers where the last occurrence was (the search goes on from there while the user leaves
// the selection at it), searches a selection first and asks before leaving it, wraps around the
// document once, and tells the user when the whole document has been searched.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/foundation/Feature.h"
#include "platform/com/EventSource.h"
#include "platform/com/Variant.h"

namespace platform::dom {
class TextRange;
}
namespace platform::ui {
class CommonDialog;
}

namespace scrivane {

class CDhtmlEdit;
class CEditorClasses;
class IStylesheet;
class frmBookmark;
class frmFindReplace;

// One row of the command table.
struct StandardCommandInfo {
    std::string strMenuCommand;
    bool bIsDECommand = false;
    std::int32_t strDECommand = 0;
    std::string strDocCommand;
    std::int32_t lCurrentState = -1;
    std::int32_t eCmdType = 0;
    bool bReadOnlyCommand = false;
};

// One paragraph format: its fixed key and heading command, the component's name and the caption.
struct BlockFormatInfo {
    bool bValid = false;
    std::string strKey;
    std::string strFormatName;
    std::string strCaption;
    std::string strCommand;
};

struct FontColorSelectData {
    std::int32_t lColor = 0;
    std::int16_t iCmdIdx = 0;
};

// The colours of one colour list command and the list position of each.
struct FontColorSelectList {
    std::string strCommand;
    std::int16_t iDefaultIdx = 0;
    std::int16_t iCount = 0;
    std::vector<FontColorSelectData> aChoices;  // aChoices[0] is position 1
};

class CStandard : public IFeature {
public:
    CStandard();
    ~CStandard() override;

    // IFeature.
    void AttachFramework(CFramework* framework) override;
    std::int32_t ExecCommand(std::string& strCmdName, std::string& strTextData, std::int32_t& lCmdData) override;
    void AddContextMenu(CContextMenu* objContextMenu) override;
    std::int32_t QueryStatus(std::string& strCommand) override;
    void UpdateStatus(CTBCreator*) override {}
    void TerminateReferences() override;

    // The table and its lookups. Names compare exactly (callers lower-case names from outside).
    const std::vector<StandardCommandInfo>& Commands() const { return m_aCommands; }
    bool CommandsBuilt() const { return m_bCommandsBuilt; }
    std::int32_t CommandIndex(const std::string& name) const;
    std::int32_t CommandId(const std::string& name) const;
    bool IsCommandAvailable(const std::string& name);
    void BuildCommandTable(CTBCreator* menus);
    void RefreshLists();

    // Paragraph formats, font sizes and colour lists.
    const std::array<BlockFormatInfo, 16>& BlockFormats() const { return m_aBlockFormats; }
    std::string BlockFormatCaption(const std::string& formatName) const;
    std::string BlockFormatFromCaption(const std::string& caption) const;
    std::string BlockFormatFromCommand(const std::string& command) const;
    bool SetBlockFormatCaption(const std::string& command, const std::string& caption);
    // Raises 9 for a size outside 0..8.
    std::int32_t FontSizePosition(std::int32_t size) const;
    const FontColorSelectList& FontColors() const { return m_fontColors; }
    const FontColorSelectList& BackColors() const { return m_backColors; }
    static std::int16_t ColorListPosition(const FontColorSelectList& list, const std::string& colourText);
    static std::int16_t AddColorChoice(FontColorSelectList& list, const std::string& dataText, std::int16_t position);

    // The argument of a component command and its execution option (1 prompt, 2 do not).
    std::string CommandArgument(std::int32_t id, const std::string& textData, std::int32_t number,
                                const std::string& name);
    static std::int32_t ExecOption(std::int32_t id);

    // Find and replace. The command cmdfindreplace: with empty text data the dialog (on a
    // selected findable text, that text), else the text data as an expression, run without it.
    std::int32_t FindReplaceCommand(const std::string& textData, std::int32_t number);
    // cmdfindnext and the dialog's Find Next: true when an occurrence was found and selected.
    bool FindNext(const std::string& textData, std::int32_t number);
    // The dialog's Replace: the selection when it is an occurrence, then the next one found.
    bool ReplaceAndFindNext();
    // The dialog's Replace All: the number of replacements (also shown).
    std::int32_t ReplaceAll();
    bool ReplaceOne();
    // The occurrences of the find text in the whole body, as the search finds them.
    std::int32_t OccurrencesInDocument();
    // False when the document refused the new text.
    bool ReplaceSelection();
    bool SelectionMoved();
    void ResetFind();
    // The dialog, once the first find made it.
    frmFindReplace* FindDialog() const { return m_frmFR.get(); }
    bool SearchUp() const;
    // The direction-dependent values of the search.
    long FindCount() const { return SearchUp() ? -1073741823L : 1073741823L; }
    long FindFlags() const;
    const char* ForwardEndPoint() const { return SearchUp() ? "StartToStart" : "EndToEnd"; }
    const char* BackwardEndPoint() const { return SearchUp() ? "EndToEnd" : "StartToStart"; }
    const char* WrapEndPoint() const { return SearchUp() ? "StartToEnd" : "EndToStart"; }

    // cmdbookmark: the bookmark dialog, and a named anchor inserted at the selection.
    void InsertBookmark();
    // The bookmark dialog while the command shows it, else nothing.
    frmBookmark* BookmarkDialog() const { return m_frmBookmark; }

    // The file last chosen in the open or save-as dialog.
    const std::string& LastFile() const { return m_strLastFile; }

private:
    void ReleaseReferences();
    void AddCommand(CTBCreator* menus, const std::string& name, std::int32_t id, const std::string& docCommand,
                    bool force, bool readOnlyCommand);
    void AddConfiguredXCommands(CTBCreator* menus);
    void LoadBlockFormats();
    void LoadHeadingCaptions();
    void LoadFontLists();
    void LoadColorList(FontColorSelectList& list);
    static void InitColorList(FontColorSelectList& list, const std::string& command);
    StandardCommandInfo* Row(const std::string& name);

    void OnStatusChanged();
    void UpdateRow(StandardCommandInfo& row, std::int32_t status, bool listUpdate, bool componentRow);
    void UpdateList(StandardCommandInfo& row);

    bool RunOwnStep(const std::string& name, std::string& text, std::int32_t& data, std::int32_t& id);
    void ApplyHeading(const std::string& command);
    void ApplyFontSize(const std::string& sizeText);
    void ApplyColorValue(std::int32_t id, std::int32_t colourNumber);
    std::string PickColor();
    // Open and Save As: true when the chosen file was read into the editor or written, its name
    // then in `path`; a file that cannot be read or written is reported and changes nothing.
    bool OpenDocumentFile(std::string& path);
    bool SaveDocumentAs(std::string& path);
    void ShowFileError(const std::string& key, const std::string& text);
    // The file dialog starts at `start`; without one (no file chosen yet), in the folder of the
    // page's own file.
    bool RunFileDialog(platform::ui::CommonDialog& dialog, bool save, const std::string& start);
    // The folder of the page being edited where it is a file of this computer, else "".
    std::string DocumentFolder() const;
    void RunEditorCommand(std::int32_t id, const std::string& argument);
    bool WYSIWYG() const;

    void SelectOccurrence();
    // A dialog's replacing button, as one undo step of its own.
    void ReplaceAsStep(const std::function<void()>& replace);
    void WidenScope();
    // Replace All's own search: from the caret or the selected occurrence around the document.
    void StartReplaceAllSearch();
    std::shared_ptr<platform::dom::TextRange> SelectionRange() const;
    std::shared_ptr<platform::dom::TextRange> BodyRange() const;

    CFramework* m_fw = nullptr;
    CDhtmlEdit* m_objEdit = nullptr;
    std::shared_ptr<IStylesheet> m_objStylesheet;
    std::vector<StandardCommandInfo> m_aCommands;
    bool m_bCommandsBuilt = false;
    bool m_bReplacingAll = false;  // a Replace All series runs
    // The selection a Replace All series gives back at its end.
    std::shared_ptr<platform::dom::TextRange> m_rngKept;
    std::string m_strLastFile;
    std::array<BlockFormatInfo, 16> m_aBlockFormats{};
    std::array<std::int32_t, 9> m_aFontSizePos{};
    FontColorSelectList m_fontColors, m_backColors;
    platform::com::EventSource<>::Token statusToken_ = 0;
    // The search: the dialog, the range occurrences may be reported in, the search position and
    // whether the scope reaches an edge of the body.
    std::unique_ptr<frmFindReplace> m_frmFR;
    std::shared_ptr<platform::dom::TextRange> m_rngScope;
    std::shared_ptr<platform::dom::TextRange> m_rngFound;
    bool m_bScopeIsDocument = false;
    frmBookmark* m_frmBookmark = nullptr;
};

// Plugs in the features of the editing commands ("standard", "edithtml", "table") and the hyperlink
// dialog.
void registerCommandFeatures(CEditorClasses& classes);

}  // namespace scrivane
