// StandardExec.cpp - running a command of the standard feature: its own steps, the general path
// through its table row, the "xcmd" and "cmdchr" prefixes, and the file and colour dialogs.
#include <exception>
#include <filesystem>
#include <system_error>

#include "editor/commands/ColorLib.h"
#include "editor/commands/DhtmlSel.h"
#include "editor/commands/Standard.h"
#include "editor/commands/frmBookmark.h"
#include "editor/control/DhtmlEdit.h"
#include "editor/control/StepRunner.h"
#include "editor/foundation/DocumentFile.h"
#include "editor/foundation/FilterHtml.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/MsgBox.h"
#include "editor/foundation/ParseHtml.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/StylesheetFace.h"
#include "platform/com/ComError.h"
#include "platform/com/PassedOver.h"
#include "platform/dom/Clipboard.h"
#include "platform/dom/EditingComponent.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/Prompt.h"
#include "platform/vb/CodePage.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace decmd = platform::dom::decmd;
using platform::com::Variant;
using steps::Try;

namespace {

// Runs one named command against the editor and answers with a number. ExecCommand lower-cases the
// name, lets RunOwnStep try the commands that have steps of their own, and otherwise follows the
// command's table row and then the two name prefixes. Text and number are passed by reference, so
// a step can hand results back in them, as opening and saving do with the file name. A cancelled
// file dialog raises, and the open or save step turns that into false; errors a step lets through
// end in ExecCommand as 0. The editor and framework pointers may be null and are tested before
// use.
constexpr std::int32_t kNotSupported = static_cast<std::int32_t>(0x80040100);
// Pairs of caption and pattern, split by bars. RunFileDialog picks an entry by its position, so
// the order here and FilterIndex belong together.
constexpr const char* kFileFilter = "All Files (*.*)|*.*|HTML Documents (*.htm*)|*.htm*";
constexpr std::int32_t kOpenFlags = 2627588;
constexpr std::int32_t kSaveFlags = 2621446;

// With start position 0, rfind can match only at the very beginning, so a prefix further inside
// the name does not count.
bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A file's text: the system's code page is UTF-8; bytes that are not are read as Windows-1252.
bool IsUtf8(const std::string& bytes) {
    // Steps from character to character, not byte to byte; i stands on a lead byte at the top of
    // each round. An empty file passes as UTF-8.
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        // The high bits of the lead byte give the length: 0xC3 >> 5 is 6, so 2 bytes; 0xE2 >> 4 is
        // 14, so 3; 0xF0 >> 3 is 30, so 4. A byte such as 0x80 fits none of them and gives 0, as
        // it cannot begin a character.
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // The length check also keeps the loop below from reading past the end when the file stops
        // in the middle of a character.
        if (n == 0 || i + n > bytes.size()) return false;
        // Following bytes must have the form 10xxxxxx. A Windows-1252 0xE9 before a plain letter
        // announces 3 bytes, but the letter's top bits are 01, so the text is refused here.
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) >> 6) != 2) return false;
        i += n;
    }
    return true;
}

// The choice is made for the file as a whole: one sequence that fails the test has all of it read
// as Windows-1252.
std::string FileText(const std::string& bytes) { return IsUtf8(bytes) ? bytes : platform::vb::fromCodePage(bytes, 1252); }

}  // namespace

std::int32_t CStandard::ExecOption(std::int32_t id) {
    return id == decmd::FindText || id == decmd::Hyperlink || id == decmd::Image || id == decmd::Properties ? 1 : 2;
}

bool CStandard::WYSIWYG() const { return m_fw && m_fw->IsStateWYSIWYG(); }

// An empty argument means that none is passed at all, which is not the same call as passing an
// empty string. Errors from the editor go on to the caller.
void CStandard::RunEditorCommand(std::int32_t id, const std::string& argument) {
    if (!m_objEdit) return;
    if (argument.empty()) {
        m_objEdit->ExecEditorCommand(id, ExecOption(id));
        return;
    }
    const Variant arg(argument);
    m_objEdit->ExecEditorCommand(id, ExecOption(id), &arg);
}

std::int32_t CStandard::ExecCommand(std::string& strCmdName, std::string& strTextData, std::int32_t& lCmdData) {
    // The caller's own string is changed. The comparisons further on are case-sensitive against
    // lower-case names, so this has to come first.
    strCmdName = platform::vb::LCase(strCmdName);
    StandardCommandInfo* row = Row(strCmdName);
    // Outside WYSIWYG nothing is run; the answer only tells whether the table knows the command, 1
    // or 0.
    if (!WYSIWYG()) return row ? 1 : 0;
    // Set before the steps run, so that a command that throws has had its row reset as well.
    if (row) row->lCurrentState = -1;
    std::int32_t result = 3;
    std::int32_t id = 0;
    try {
        // Own steps take precedence over the table: a name handled there never reaches its row or
        // the prefix tests, and the result stays 3.
        if (!RunOwnStep(strCmdName, strTextData, lCmdData, id)) {
            if (row && row->strDECommand != 0) {
                // Stored before the call, so the paste check below still knows the command if the
                // call raises the "not supported" error.
                id = row->strDECommand;
                RunEditorCommand(id, CommandArgument(id, strTextData, lCmdData, strCmdName));
            } else if (row && !row->strDocCommand.empty() && m_objEdit) {
                m_objEdit->ExecDocCommand(row->strDocCommand);
            }
            // Tested whether or not the row ran something. A name with neither prefix ends with 0,
            // even after its row's command was carried out.
            if (StartsWith(strCmdName, "xcmd")) {
                // The rest of the name is the document command itself: "xcmdbold" runs "bold".
                if (m_objEdit) m_objEdit->ExecDocCommand(strCmdName.substr(4));
            } else if (StartsWith(strCmdName, "cmdchr")) {
                std::int32_t code = 0;
                // The bare name takes its character from the text, with empty text giving code 0;
                // otherwise the digits follow the name, so "cmdchr169" gives 169.
                if (strCmdName == "cmdchr") {
                    strTextData = platform::vb::Trim(strTextData);
                    code = strTextData.empty() ? 0 : modFilterHtml::CharCode(strTextData);
                } else {
                    // As the runtime assigns it to a Long: a number outside that range raises
                    // Overflow, which ends the command with 0 and inserts nothing.
                    code = platform::vb::CLng(Variant(platform::vb::Val(strCmdName.substr(6))));
                }
                std::string html = modFilterHtml::NumericCharRef(code);
                if (m_objEdit) m_objEdit->InsertFragmentHTML(html, true);
            } else {
                result = 0;
            }
        }
    } catch (const platform::com::ComError& e) {
        // "Not supported" also gives 0 but goes on to the paste check; any other error leaves at
        // once.
        result = 0;
        if (e.number() != kNotSupported) return 0;
    } catch (const std::exception&) {
        return 0;
    }
    // Only a paste through the table row gets here with this id. The check comes after the paste,
    // and its failure does not alter the result.
    if (id == decmd::Paste && m_objEdit && !m_objEdit->domError) {
        try {
            m_objEdit->CheckHtml();
        } catch (const std::exception&) {
            platform::com::passOver("the pasted markup is not checked");
        }
    }
    return result;
}

// True means the name was dealt with, even if there was no editor to act on; false sends
// ExecCommand on to the table row. Of these steps only undo fills in id.
bool CStandard::RunOwnStep(const std::string& name, std::string& text, std::int32_t& data, std::int32_t& id) {
    CDhtmlEdit* edit = m_objEdit;
    auto selected = [&]() -> platform::dom::ElementPtr {
        CDhtmlSel* sel = edit ? edit->Selection() : nullptr;
        return sel ? sel->Element() : nullptr;
    };
    if (name == "cmdundo") {
        if (!edit) return true;
        // A restorable snapshot goes before the editing component's own undo, and only one of the
        // two runs for each command.
        if (edit->CanRestoreUndoSnapshot()) {
            edit->RestoreUndoSnapshot();
        } else {
            id = CommandId("cmdundo");
            edit->ExecEditorCommand(id, ExecOption(id));
        }
    } else if (name == "cmdbookmark") {
        InsertBookmark();
    } else if (name == "cmdhyperlink") {
        if (edit) edit->InsertHyperlink(text);
    } else if (name == "cmdselstyle") {
        // The call needs somewhere to put its result, but nothing here reads it.
        std::string result;
        if (m_objStylesheet) m_objStylesheet->ApplyStyle(text, result);
    } else if (name == "cmdunstyle") {
        std::string result;
        if (m_objStylesheet) m_objStylesheet->RemoveStyle(selected(), result);
    } else if (name == "cmdimage") {
    } else if (name == "cmdclean") {
        if (edit) edit->ShowCleanDoneMessage(data == 0);
    } else if (name == "cmdrefreshdoc") {
        // The document is read out as HTML and set again from that same text.
        if (edit) edit->RawDocument(edit->ReadDocumentHtml(), WholeDocument::Edit);
    } else if (StartsWith(name, "cmdheading") && (name.size() == 11 || name == "cmdheadingstd")) {
        // Character 10 is the level, so "cmdheading3" is taken, while "cmdheading9" returns false
        // and is left to the general path.
        if (name == "cmdheadingstd" || (name[10] >= '1' && name[10] <= '6')) ApplyHeading(name);
        else return false;
    } else if (name == "cmdaddress") {
        ApplyHeading(name);
    } else if (name.size() == 12 && StartsWith(name, "cmdfontsize") && name[11] >= '1' && name[11] <= '7') {
        // The size is the last character of the name, "5" for "cmdfontsize5"; the number passed
        // with the command plays no part.
        ApplyFontSize(name.substr(11));
    } else if (name == "cmdabsolutedropmode") {
        if (edit) edit->AbsoluteDropMode(data != 0);
    } else if (name == "cmdshowborders") {
        if (edit) edit->ShowBorders(data != 0);
    } else if (name == "cmdshowdetails") {
        if (edit) edit->ShowDetails(data != 0);
    } else if (name == "cmdsnaptogrid") {
        if (edit) edit->SnapToGrid(data != 0);
    } else if (name == "cmdsnaptogridx") {
        // Unlike the on/off switches above, the two grid steps pass the number on as it is.
        if (edit) edit->SnapToGridX(data);
    } else if (name == "cmdsnaptogridy") {
        if (edit) edit->SnapToGridY(data);
    } else if (name == "cmdfontcolorvalue") {
        ApplyColorValue(decmd::SetForeColor, data);
    } else if (name == "cmdbackcolorvalue") {
        ApplyColorValue(decmd::SetBackColor, data);
    } else if (name == "cmdfindreplace") {
        // The number comes back as the outcome: the count for a global replace, 1 or 0 for a
        // single replace or a search, and 0 when the dialog is merely shown.
        data = FindReplaceCommand(text, data);
    } else if (name == "cmdfindnext") {
        // The text matters only while the find dialog is missing or has no find text; otherwise
        // the search uses what the dialog holds.
        data = FindNext(text, data) ? 1 : 0;
    } else if (name == "cmdpastetext") {
        std::string clip = platform::dom::Clipboard::instance().text();
        if (edit) edit->InsertFragmentText(clip, true);
    } else if (name == "cmdopen") {
        // The page learns which file the editor now holds: its name in the text, 1 in the number.
        data = OpenDocumentFile(text) ? 1 : 0;
    } else if (name == "cmdsaveas") {
        data = SaveDocumentAs(text) ? 1 : 0;
    } else {
        return false;
    }
    return true;
}

// Builds the argument for commands run through the table row. An empty result makes
// RunEditorCommand pass no argument, as is always the case for a hyperlink.
std::string CStandard::CommandArgument(std::int32_t id, const std::string& textData, std::int32_t number,
                                       const std::string&) {
    switch (id) {
    case decmd::Hyperlink: return {};
    case decmd::SetBackColor:
    // A colour given in the text is used as it stands; the dialog opens only when there is none.
    case decmd::SetForeColor: return textData.empty() ? PickColor() : textData;
    case decmd::SetBlockFmt: return BlockFormatFromCaption(textData);
    case decmd::SetFontSize: {
        // The runtime's Str: one blank before a number that is not negative.
        const std::int16_t size = platform::vb::CInt(Variant(number));
        // So 3 becomes " 3" and -1 becomes "-1".
        return size >= 0 ? " " + std::to_string(size) : std::to_string(size);
    }
    default: return textData;
    }
}

// A command without a block format does nothing.
void CStandard::ApplyHeading(const std::string& command) {
    const std::int32_t id = CommandId("cmdheaderlevel");
    const std::string format = BlockFormatFromCommand(command);
    if (!format.empty() && m_objEdit) {
        const Variant arg(format);
        m_objEdit->ExecEditorCommand(id, ExecOption(id), &arg);
    }
}

void CStandard::ApplyFontSize(const std::string& sizeText) {
    const std::int32_t id = CommandId("cmdfontsize");
    if (!m_objEdit) return;
    const Variant arg(sizeText);
    m_objEdit->ExecEditorCommand(id, ExecOption(id), &arg);
}

// Any negative number stands for no colour, so -1 gives "transparent"; it is sorted out before the
// conversion, which sees only 0 and above.
void CStandard::ApplyColorValue(std::int32_t id, std::int32_t colourNumber) {
    const std::string text = colourNumber < 0
                                 ? std::string("transparent")
                                 : modColorLib::OleColorToHexCode(modColorLib::HexValueToOleColor(colourNumber));
    if (!m_objEdit) return;
    const Variant arg(text);
    m_objEdit->ExecEditorCommand(id, ExecOption(id), &arg);
}

// Cancelling, a missing framework and a failing dialog all look the same to the caller: an empty
// string.
std::string CStandard::PickColor() {
    try {
        std::int32_t colour = 0;
        if (!m_fw || !modColorLib::ChooseColorDialog(colour, m_fw->Colors().get(), m_fw->Settings())) return {};
        return modColorLib::OleColorToHexCode(colour);
    } catch (const std::exception&) {
        return {};
    }
}

// Shared by open and save. A given start serves as both folder and file name; without one the
// dialog begins in the document's folder. The choice is left in dialog.FileName for the caller.
bool CStandard::RunFileDialog(platform::ui::CommonDialog& dialog, bool save, const std::string& start) {
    dialog.Chooser(m_fw ? m_fw->Files() : nullptr);
    // Both callers rely on this: their catch blocks are what turns a cancel into false.
    dialog.CancelError = true;
    dialog.InitDir = start.empty() ? DocumentFolder() : start;
    dialog.FileName = start;
    dialog.Flags = save ? kSaveFlags : kOpenFlags;
    dialog.DefaultExt = "htm";
    dialog.Filter = kFileFilter;
    // Counted from 1, so this preselects the HTML entry of the filter.
    dialog.FilterIndex = 2;
    // A cancel raises and ends the step.
    return save ? dialog.ShowSave() : dialog.ShowOpen();
}

// Gives a folder only for a file location that names an existing directory; anything else yields
// an empty string.
std::string CStandard::DocumentFolder() const {
    if (!m_fw) return {};
    const std::string location = m_fw->Location();
    if (platform::vb::LCase(platform::vb::Left(location, 7)) != "file://") return {};
    const std::string folder = location.substr(7);
    std::error_code ec;
    // The error_code form reports a failed lookup as false instead of throwing.
    return !folder.empty() && folder.front() == '/' && std::filesystem::is_directory(folder, ec) ? folder : std::string();
}

// Without a framework or prompt the error goes unshown. Localising is a step of its own, so if it
// fails the text passed in is shown instead.
void CStandard::ShowFileError(const std::string& key, const std::string& text) {
    if (!m_fw || !m_fw->Prompt()) return;
    std::string shown = text;
    Try([&] {
        if (m_fw->Locale()) shown = m_fw->Locale()->LocalizeString(key, text);
    });
    modMsgBox::ShowMessageBox(*m_fw->Prompt(), shown, platform::ui::mb::OK | platform::ui::mb::IconExclamation,
                              "Scrivane");
}

// The path is both the suggested start and the result. It is assigned only at the very end, so
// every false return leaves the caller's text unchanged.
bool CStandard::OpenDocumentFile(std::string& path) {
    // The writer's unsaved work is offered for saving first; kept, nothing else happens.
    if (m_fw && m_fw->ConfirmReplace && !m_fw->ConfirmReplace()) return false;
    std::string name;
    try {
        const std::string start = path.empty() ? m_strLastFile : path;
        platform::ui::CommonDialog dialog("StandardCommonDialog");
        RunFileDialog(dialog, false, start);
        name = dialog.FileName;
        // Remembered only when the caller gave no path, and before the file is read, so a file
        // that then fails to open is still the next suggestion.
        if (path.empty()) m_strLastFile = name;
    } catch (const std::exception&) {
        return false;  // cancelled
    }
    // A file that cannot be read whole leaves the document as it was.
    std::string bytes, error;
    if (!modDocumentFile::ReadDocumentFile(name, bytes, error)) {
        ShowFileError("stdOpenErr", "The file " + name + " could not be opened: " + error + ".");
        return false;
    }
    if (!m_objEdit) return false;
    try {
        std::string text = FileText(bytes);
        // The whole document is replaced first, and the style sheets are reported as changed only
        // once the new ones are in place.
        m_objEdit->InsertWholeHTML(text);
        m_objEdit->StyleSheetsChanged(true);
    } catch (const std::exception&) {
        return false;
    }
    path = name;
    return true;
}

// Works in the order read, ask, write, mark. The path is assigned only after the file is written,
// so a false return leaves it as it was.
bool CStandard::SaveDocumentAs(std::string& path) {
    std::string doc, name;
    try {
        const std::string start = path.empty() ? m_strLastFile : path;
        // The document as it stands when the dialog opens; one that cannot be read is not saved
        // (its place would be taken by another text).
        if (!m_objEdit || !m_objEdit->RetrieveDocument(doc, "")) {
            // The editor's own reason is shown if it has one; otherwise, or with no editor, the
            // general message is used.
            const std::string why = m_objEdit ? m_objEdit->ReadError() : std::string();
            if (why.empty()) ShowFileError("stdReadErr", "The document could not be read from the editor; nothing was saved.");
            else ShowFileError("", "The document was not saved: " + why + ".");
            return false;
        }
        platform::ui::CommonDialog dialog("StandardCommonDialog");
        RunFileDialog(dialog, true, start);
        name = dialog.FileName;
        if (path.empty()) m_strLastFile = name;
    } catch (const std::exception&) {
        return false;  // cancelled
    }
    if (name.empty()) return false;
    std::string error;
    // A line break is added after the document's text in the file; the document in the editor does
    // not get it.
    if (!modDocumentFile::SaveDocumentFile(name, doc + "\r\n", error)) {
        ShowFileError("stdSaveErr", "The document could not be saved as " + name + ": " + error + ".");
        return false;
    }
    try {
        // The file is already written here, so a failure to clear the mark is passed over and the
        // save still counts as done.
        m_objEdit->MarkUnmodified();
    } catch (const std::exception&) {
        platform::com::passOver("the document stays marked as modified");
    }
    path = name;
    return true;
}

void CStandard::InsertBookmark() {
    if (!m_fw || !m_objEdit) return;
    // A dialog of its own each time: unloading it ends its state anyway.
    frmBookmark dialog(m_fw->Loop());
    // Points at a local object, so it is valid only until this method ends and must be cleared on
    // the way out.
    m_frmBookmark = &dialog;
    // Showing, inserting and unloading are separate steps: a failure in one does not keep the
    // later ones, or the clearing of the pointer, from running.
    Try([&] {
        m_fw->LoadForm(dialog);
        dialog.Init(*m_objEdit);
        dialog.Show(dialog.Loop() ? platform::ui::Modality::Modal : platform::ui::Modality::Modeless);
    });
    Try([&] {
        // The name is read from the dialog's own field, so this has to happen before the dialog is
        // unloaded. A cancel or an empty name inserts nothing.
        if (dialog.Cancelled() || dialog.AnchorName.Text().empty()) return;
        std::string html = "<A" + modParseHtml::FormatAttribute("name", dialog.AnchorName.Text()) + "></A>";
        m_objEdit->InsertFragmentHTML(html, false);
    });
    Try([&] { dialog.Unload(); });
    m_frmBookmark = nullptr;
}

}  // namespace scrivane
