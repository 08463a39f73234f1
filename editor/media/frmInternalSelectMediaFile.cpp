// frmInternalSelectMediaFile.cpp - the picture dialog's layout, Init, fields, alignment list and
// buttons (the preview is in frmInternalSelectMediaFile_preview.cpp).
#include "editor/media/frmInternalSelectMediaFile.h"

#include <optional>

#include "editor/control/StepRunner.h"
#include "editor/foundation/ConfigStore.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/MsgBox.h"
#include "editor/media/CImageSelectUI.h"
#include "editor/media/CMediaFileInfo.h"
#include "editor/media/MediaLocalPath.h"
#include "platform/com/Variant.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace ui = platform::ui;
namespace vb = platform::vb;
using steps::Try;

namespace {

// The text's leading number rounded to a whole number (halves to even); nothing when it does
// not fit 16 bits.
std::optional<std::int16_t> shortNumberOf(const std::string& text) {
    try {
        // Val gives 0 for text without a leading number, so an empty box yields 0, not nothing.
        // CInt throws beyond 32767, so "40000" ends in the catch.
        return vb::CInt(platform::com::Variant(vb::Val(text)));
    } catch (...) {
        return std::nullopt;
    }
}

// A size as its box shows it: pixels as written, a percentage (negative) as its magnitude and "%".
std::string sizeText(std::int16_t size) {
    // 320 gives "320" and -50 gives "50%". Zero takes the second path and shows as "0%", which
    // StoreDialogValues reads back as 0.
    if (size > 0) return std::to_string(size);
    return std::to_string(-static_cast<int>(size)) + "%";
}

// The value is what the record stores and also the caption when no translation is found; the key
// names the localized caption.
struct BuiltInAlignment {
    const char* value;
    const char* key;
};
constexpr BuiltInAlignment kAlignments[] = {
    {"Not set", "picNS"},       {"Left", "picAliL"},       {"Right", "picAliR"},   {"Top", "picAliT"},
    {"Middle", "picAliM"},      {"Bottom", "picAliB"},     {"AbsMiddle", "picAliAM"}, {"AbsBottom", "picAliAB"},
    {"TextTop", "picAliTT"},    {"Baseline", "picAliBL"},
};

}  // namespace

// Layout runs before the handlers are connected, so its property writes, such as the "0" in
// txtBorder, do not reach them.
frmInternalSelectMediaFile::frmInternalSelectMediaFile(ui::MessageLoop& loop) : ui::Form(loop) {
    Layout();
    Connect();
}

// Covers a form destroyed without being unloaded; after an unload this second release finds the
// pointers empty and changes nothing.
frmInternalSelectMediaFile::~frmInternalSelectMediaFile() { ReleaseReferences(); }

void frmInternalSelectMediaFile::Layout() {
    Name("frmInternalSelectMediaFile");
    Caption("Media File Selection");
    Tag("picSelDlg");
    BorderStyle(ui::FormBorder::FixedDialog);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    StartUp(ui::StartUpPosition::CenterScreen);
    Move(0, 0, 7710, 5280);

    // Keeps each English caption together with its locale key, which is stored in the control's
    // Tag. The form follows the same pattern: its tag "picSelDlg" is the key LocalizeTexts uses
    // for the title.
    auto caption = [](ui::Control& c, const char* text, const char* key) {
        c.Caption(text);
        c.Tag(key);
    };
    caption(FrameFiles, "&File Selection", "picFile");
    FrameFiles.Move(120, 60, 4335, 1860);
    SelectedFilePath.Move(150, 300, 4035, 315);
    caption(LabelImages, "&Images:", "picLblImages");
    LabelImages.Move(150, 750, 855, 255);
    ImageList.Style(ui::ComboStyle::DropdownCombo);
    ImageList.Sorted(true);
    ImageList.Move(1080, 705, 3105, 315);
    caption(SelectRemoteExternal, "Select &New File", "picSelectFile");
    SelectRemoteExternal.Move(150, 1170, 1770, 375);
    caption(ResolvePaths, "Resolve Image &Paths", "picResPaths");
    ResolvePaths.Move(2040, 1230, 2145, 255);

    caption(FramePreview, "Picture", "cmdPic");
    FramePreview.Move(4575, 60, 3015, 4440);
    ImagePreview.Move(120, 300, 2775, 3870);
    caption(ClickForPreviewLabel, "&Preview", "pcpPvw");
    ClickForPreviewLabel.Move(840, 2040, 1335, 375);
    ClickForPreviewLabel.Visible(false);
    caption(PreviewWaitLabel, "Obtaining Image Please Wait", "picObtImg");
    PreviewWaitLabel.TextAlign(ui::Alignment::Center);
    PreviewWaitLabel.WordWrap(true);
    PreviewWaitLabel.Move(120, 2040, 2775, 495);
    PreviewWaitLabel.Visible(false);
    ProgressBar1.Move(120, 4200, 2775, 165);
    ProgressBar1.Visible(false);

    caption(FrameLayout, "Layout", "picLay");
    FrameLayout.Move(120, 1980, 4335, 1515);
    caption(LabelWidth, "&Width:", "picWd");
    LabelWidth.Move(150, 345, 855, 255);
    txtWidth.Move(1080, 300, 855, 315);
    // Six characters fit the longest text sizeText can produce, "32768%".
    txtWidth.MaxLength(6);
    caption(LabelHeight, "&Height:", "picHt");
    LabelHeight.Move(150, 735, 855, 255);
    txtHeight.Move(1080, 690, 855, 315);
    txtHeight.MaxLength(6);
    caption(LabelBorder, "&Border Thickness:", "picBT");
    LabelBorder.Move(2070, 345, 1440, 255);
    txtBorder.Move(3510, 300, 675, 315);
    txtBorder.Text("0");
    caption(Labellignment, "&Alignment:", "picAli");
    Labellignment.Move(150, 1125, 855, 255);
    cboAlign.Style(ui::ComboStyle::DropdownList);
    cboAlign.Move(1080, 1080, 1860, 315);
    caption(ResetImageLayout, "&Reset", "picRes");
    ResetImageLayout.Move(3060, 1035, 1125, 375);

    caption(FrameSpacing, "Spacing", "picSpa");
    FrameSpacing.Move(120, 3555, 4335, 750);
    caption(LabelHorz, "H&orizontal:", "picHz");
    LabelHorz.Move(150, 345, 900, 255);
    txtHorzSpacing.Move(1080, 300, 855, 315);
    caption(LabelVert, "V&ertical:", "picVt");
    LabelVert.Move(2070, 345, 900, 255);
    txtVertSpacing.Move(3000, 300, 855, 315);

    caption(LabelTitle, "&Title:", "picTtl");
    LabelTitle.Move(150, 4470, 735, 255);
    SelectedFileTitle.Move(900, 4425, 3555, 315);

    caption(cmdOK, "OK", "stdOK");
    cmdOK.Default(true);
    cmdOK.Move(4575, 4710, 960, 375);
    caption(cmdCancel, "Cancel", "stdCancel");
    cmdCancel.Cancel(true);
    cmdCancel.Move(5603, 4710, 960, 375);
    caption(ShowOptions, "&Options", "picOpt");
    ShowOptions.Move(6630, 4710, 960, 375);
    TimerRetreiveList.Enabled(false);
    TimerRetreiveList.Interval(500);
}

void frmInternalSelectMediaFile::Connect() {
    // The box helpers are created on load and dropped by ReleaseReferences on unload, so a form
    // that is loaded again gets new ones.
    OnLoad.connect([this] {
        numWidth_ = std::make_unique<CNumBox>();
        numWidth_->Init(txtWidth);
        numHeight_ = std::make_unique<CNumBox>();
        numHeight_->Init(txtHeight);
        numBorder_ = std::make_unique<CNumBox>();
        numBorder_->Init(txtBorder);
        numHorz_ = std::make_unique<CNumBox>();
        numHorz_->Init(txtHorzSpacing);
        numVert_ = std::make_unique<CNumBox>();
        numVert_->Init(txtVertSpacing);
        optAlign_ = std::make_unique<COptionBox>();
        optAlign_->Init(cboAlign, 2, &Labellignment);
    });
    OnActivate.connect([this] {
        if (SelectedFilePath.CanFocus()) SelectedFilePath.SetFocus();
    });
    // The close box is turned into a press of cmdCancel: the unload is refused and the form is
    // merely hidden, which keeps its results and fields readable for the caller. Unloads for other
    // reasons go through.
    OnQueryUnload.connect([this](std::int16_t& cancel, std::int16_t mode) {
        if (mode != ui::unloadmode::FormControlMenu) return;
        cancel = 1;
        cmdCancel.Value(true);
    });
    OnUnload.connect([this](std::int16_t&) { ReleaseReferences(); });

    cmdOK.OnClick.connect([this] {
        OkClicked = true;
        // The record must hold the final field values before Hide lets a modal caller continue and
        // read it.
        StoreDialogValues();
        Hide();
    });
    cmdCancel.OnClick.connect([this] {
        OkClicked = false;
        Hide();
    });
    SelectRemoteExternal.OnClick.connect([this] {
        // With an external selection the dialog closes as if by OK, and RemoteSelect tells the
        // caller that the user still has a file to pick. Otherwise the file is browsed for here
        // and previewed at once.
        if (externalSelect_) {
            RemoteSelect = true;
            OkClicked = true;
            StoreDialogValues();
            Hide();
            return;
        }
        IsLocal = true;
        if (BrowseForLocalFile()) PreviewClick();
    });
    ClickForPreviewLabel.OnClick.connect([this] { PreviewClick(); });
    FramePreview.OnClick.connect([this] {
        if (!ImagePreview.Visible()) PreviewClick();
    });
    // A changed path makes the shown preview stale. Writes from code count too, so a method that
    // wants another state has to set it after writing the path, as Init does.
    SelectedFilePath.OnChange.connect([this] { SetPreviewState(PreviewOffered); });
    SelectedFileTitle.OnGotFocus.connect([this] {
        SelectedFileTitle.SelStart(0);
        SelectedFileTitle.SelLength(vb::Len(SelectedFileTitle.Text()));
    });
    // An alignment pick refreshes the preview directly, while the number boxes below go through
    // the delayed refresh, so that typing "120" does not rebuild the page for "1" and "12".
    cboAlign.OnClick.connect([this] { RefreshPreview(); });
    cboAlign.OnChange.connect([this] { RefreshPreview(); });
    for (ui::TextBox* box : {&txtWidth, &txtHeight, &txtBorder, &txtHorzSpacing, &txtVertSpacing})
        box->OnChange.connect([this] { SchedulePreviewRefresh(); });
    ResolvePaths.OnClick.connect([this] {
        if (record_) Try([&] { record_->EnablePathResolution(ResolvePaths.Value() == ui::check::Checked); });
    });
    ShowOptions.OnClick.connect([this] {
        // Stored first because a confirmed settings visit ends in ApplyTransferMode, which may
        // refill the size boxes from the record; sizes typed but not stored would be lost.
        StoreDialogValues();
        EditConnectionSettings();
    });
    ResetImageLayout.OnClick.connect([this] { ResetLayout(); });
    TimerRetreiveList.OnTimer.connect([this] { TimerTick(); });
    ImagePreview.ProgressChange.connect([this](std::int32_t p, std::int32_t m) { BrowserProgress(p, m); });
    ImagePreview.DownloadBegin.connect([this] { Try([&] { ProgressBar1.Value(ProgressBar1.Min()); }); });
    ImagePreview.DownloadComplete.connect([this] { ProgressBar1.Visible(false); });
}

void frmInternalSelectMediaFile::ReleaseReferences() {
    // The timer stops first, so no tick is started for a record that is about to go. The image
    // helper is released before the record and framework it was given. The framework is not owned
    // here, so its pointer is just cleared.
    TimerRetreiveList.Enabled(false);
    imageUI_.reset();
    record_.reset();
    framework_ = nullptr;
    numWidth_.reset();
    numHeight_.reset();
    numBorder_.reset();
    numHorz_.reset();
    numVert_.reset();
    optAlign_.reset();
}

std::string frmInternalSelectMediaFile::Localized(const char* key, const char* text) const {
    if (framework_ && framework_->Locale()) return framework_->Locale()->LocalizeString(key, text);
    return text;
}

// Handles the texts that sit in members rather than controls, plus the title. Without a locale the
// English defaults of those members stay in force. The size message ends in a blank because
// BrowseForLocalFile appends the number to it.
void frmInternalSelectMediaFile::LocalizeTexts(CFramework& framework) {
    CLocale* locale = framework.Locale();
    if (!locale) return;
    Caption(locale->LocalizeString("picSelDlg", "Media File Selection"));
    filterTitle_ = locale->LocalizeString("stdAllFilTyp", "All File Types");
    tooLarge_ = locale->LocalizeString("picTooLg",
                                       "The selected file is too large to allow an upload.  The maximum size is ");
}

// Works with the framework passed in, because framework_ is not set until Init.
void frmInternalSelectMediaFile::Localize(CFramework& framework) {
    LocalizeTexts(framework);
    if (CLocale* locale = framework.Locale()) locale->LocalizeForm(*this);
}

// Fills the dialog in a fixed order: the alignment list must exist before the record's alignment
// is looked up in it, the path must be in its box before the image helper and the preview state
// depend on it, and the preview state comes last because writing the path changes it.
void frmInternalSelectMediaFile::Init(std::shared_ptr<CMediaFileInfo> record, bool, bool, CFramework* framework,
                                      bool fromScript, bool) {
    framework_ = framework;
    fromScript_ = fromScript;
    imageUI_ = std::make_unique<CImageSelectUI>();
    // Picking a picture from the list puts its own pixel size in the boxes, replacing what was
    // typed there; an empty name changes nothing.
    imageUI_->ImageSelectedFromList.connect([this](const std::string& name, std::int32_t width, std::int32_t height) {
        if (name.empty()) return;
        SetPreviewState(PreviewOffered);
        txtWidth.Text(std::to_string(width));
        txtHeight.Text(std::to_string(height));
    });
    // Cleared here so that a dialog used again does not report the results of its previous
    // showing.
    OkClicked = false;
    RemoteSelect = false;
    Try([&] {
        ImagePreview.Navigate2("about:blank");
        ImagePreview.Visible(false);
    });
    record_ = std::move(record);
    // Without a record the fields keep what they had, and the methods that work on the record
    // return early.
    if (!record_) return;
    CMediaFileInfo& r = *record_;
    Try([&] {
        LoadAlignmentChoices(framework);
        ApplyTransferMode(framework);
    });
    Try([&] { SelectedFileTitle.Text(r.FileTitle()); });
    Try([&] {
        // A record with neither location nor alignment is treated as new and keeps the configured
        // default choice. An alignment missing from the list also leaves the current choice, which
        // is passed as the fallback.
        if (!r.SrcFileLocationName().empty() || !r.Alignment().empty())
            cboAlign.ListIndex(FindAlignmentIndex(r.Alignment(), cboAlign.ListIndex()));
    });
    Try([&] {
        // A size of 0 means none is set, so the box is left alone instead of showing "0%".
        if (r.ShowWidth() != 0) txtWidth.Text(sizeText(r.ShowWidth()));
        if (r.ShowHeight() != 0) txtHeight.Text(sizeText(r.ShowHeight()));
    });
    Try([&] {
        txtBorder.Text(std::to_string(r.BorderSize()));
        txtHorzSpacing.Text(std::to_string(r.HorizontalSpacing()));
        txtVertSpacing.Text(std::to_string(r.VerticalSpacing()));
    });
    Try([&] { SelectedFilePath.Text(media::ShownLocation(r.SrcFileLocationName(), r.IsLocal())); });
    if (fromScript_ && !r.HandledInternally()) SelectRemoteExternal.Enabled(false);
    Try([&] {
        imageUI_->Init(framework_, &SelectedFilePath, &ImageList, nullptr, nullptr, nullptr, record_);
        // A list that shows the page's pictures carries its label, whatever the transfer.
        if (ImageList.ListCount() > 0) {
            ResolvePaths.Visible(false);
            LabelImages.Visible(true);
        }
    });
    Try([&] {
        if (SelectedFilePath.Text().empty()) {
            SetPreviewState(PreviewNone);
        } else {
            r.SrcFileLocationName(SelectedFilePath.Text());
            SetPreviewState(PreviewOffered);
        }
    });
    Try([&] {
        // A form that is not loaded yet gets its focus from the activation handler instead.
        if (Loaded() && SelectedFilePath.CanFocus()) SelectedFilePath.SetFocus();
    });
}

// Adapts the controls to the record's transfer method. Later blocks override earlier ones, so
// their order matters. LabelImages ends up visible just for an internally handled FTP transfer,
// and Init may still show it when the image list has entries.
void frmInternalSelectMediaFile::ApplyTransferMode(CFramework* framework) {
    if (!record_) return;
    CMediaFileInfo& r = *record_;
    const std::string method = vb::UCase(r.TransferMethod());
    if (method != "FTP") {
        TimerRetreiveList.Enabled(false);
        LabelImages.Visible(false);
    }
    if (r.HandledInternally()) {
        externalSelect_ = false;
        LabelImages.Visible(method == "FTP");
    } else {
        externalSelect_ = true;
        LabelImages.Visible(false);
    }
    if (method == "AUTO" || method == "FILE" || method == "POST") LabelImages.Visible(false);
    // Nothing in this method shows the button again, so once hidden it stays hidden if the method
    // runs a second time.
    if (!r.AllowUpload()) {
        SelectRemoteExternal.Enabled(false);
        SelectRemoteExternal.Visible(false);
    }
    ResolvePaths.Value(r.EnablePathResolution() ? ui::check::Checked : ui::check::Unchecked);
    ResolvePaths.Visible(!r.HandledInternally() && r.ShowResolutionOverride());
    // Overrides the choice made above: a POST or AUTO record not handled internally first gets
    // external selection, then loses it here, so the button browses for a local file.
    if (method == "POST" || method == "AUTO") {
        externalSelect_ = false;
        ResolvePaths.Visible(true);
    }
    if (SelectedFilePath.Text().empty())
        SetPreviewState(PreviewNone);
    else
        ShowSizeBoxes(false);
    // EditConnectionSettings passes no framework, which leaves the Options button as Init set it.
    // A missing "enabled" switch counts as on.
    if (framework && framework->Config()) {
        CConfigStore& store = *framework->Config();
        store.Feature("mediafiles");
        if (!store.OptionSwitch("enabled", true, "mediaconfig")) ShowOptions.Visible(false);
    }
}

bool frmInternalSelectMediaFile::IsLocalPath(const std::string& path) {
    if (path.empty()) return false;
    // Mid counts from 1, so this looks at the second character: "C:\pics\a.gif" has the colon
    // there, a web address does not.
    const bool drive = vb::Mid(path, 2, 1) == ":";
    const bool network = vb::Left(path, 2) == "//" || vb::Left(path, 2) == "\\\\";
    if (drive || network)
        return vb::InStr(path, "://") == 0 || media::LocalFileLength(path) > 0;
    // This machine's own absolute paths and file: addresses count only for a file that is there:
    // a host-relative web address is written the same way.
    if (path.front() == '/' || path.front() == '\\' || vb::LCase(vb::Left(path, 5)) == "file:")
        return media::LocalFileLength(path) >= 0;
    return false;
}

// Copies the fields into the record and the public result members. It runs on OK, on external
// selection and before the settings dialog; Cancel skips it.
void frmInternalSelectMediaFile::StoreDialogValues() {
    if (!record_) return;
    CMediaFileInfo& r = *record_;
    SelectedFile = SelectedFilePath.Text();
    FileTitle = SelectedFileTitle.Text();
    Try([&] {
        // Compares with the text as Init would show it, so a path the user left alone keeps the
        // record's location and local flag. An edited path is classified anew.
        if (media::ShownLocation(r.SrcFileLocationName(), r.IsLocal()) != SelectedFile) {
            r.IsLocal(IsLocalPath(SelectedFile));
            r.SrcFileLocationName(SelectedFile);
        }
    });
    Try([&] { r.FileTitle(FileTitle); });
    Try([&] { r.Alignment(SelectedAlignmentValue()); });
    // Reverses sizeText: "50%" becomes -50 and "50" stays 50. Nothing is returned when the number
    // does not fit.
    auto size = [](const std::string& given) -> std::optional<std::int16_t> {
        const std::string text = vb::Trim(given);
        if (!text.empty() && text.back() == '%') {
            auto n = shortNumberOf(text.substr(0, text.size() - 1));
            if (!n) return std::nullopt;
            return static_cast<std::int16_t>(-*n);
        }
        return shortNumberOf(text);
    };
    // A box whose number does not fit 16 bits leaves the record's old value in place: "99999"
    // changes nothing, while an empty box stores 0.
    if (auto w = size(txtWidth.Text())) r.ShowWidth(*w);
    if (auto h = size(txtHeight.Text())) r.ShowHeight(*h);
    if (auto b = shortNumberOf(txtBorder.Text())) r.BorderSize(*b);
    if (auto h = shortNumberOf(txtHorzSpacing.Text())) r.HorizontalSpacing(*h);
    if (auto v = shortNumberOf(txtVertSpacing.Text())) r.VerticalSpacing(*v);
}

void frmInternalSelectMediaFile::ShowSizeBoxes(bool reset) {
    if (!record_) return;
    CMediaFileInfo& r = *record_;
    // A reset needs both real dimensions; if either is unknown, the record keeps its sizes and the
    // boxes show those.
    if (reset && r.ImageWidth() > 0 && r.ImageHeight() > 0) {
        r.ShowWidth(r.ImageWidth());
        r.ShowHeight(r.ImageHeight());
    }
    // The dialog writes both boxes itself, often half way through a preview: their changes must
    // not refresh the preview (which stores the boxes) before both hold the record's sizes.
    fillingSizes_ = true;
    txtWidth.Text(sizeText(r.ShowWidth()));
    txtHeight.Text(sizeText(r.ShowHeight()));
    fillingSizes_ = false;
    txtWidth.Refresh();
    txtHeight.Refresh();
}

// ---- alignment ---------------------------------------------------------------------------------

void frmInternalSelectMediaFile::LoadAlignmentChoices(CFramework* framework) {
    // List and values are emptied together because each list entry stores an index into
    // alignValues_.
    cboAlign.Clear();
    alignValues_.clear();
    defaultAlign_ = -1;
    CConfigStore* store = framework ? framework->Config() : nullptr;
    if (!store) {
        LoadDefaultAlignments();
        return;
    }
    store->Feature("mediafiles");
    // Reading the name back shows whether the store accepted the feature; if not, the built-in
    // list is used.
    if (store->Feature() != "mediafiles") {
        LoadDefaultAlignments();
        return;
    }
    // The list of the picture command first, then the one of the settings dialog's element.
    ConfigLevelRef outer;
    bool found = false;
    for (const char* where : {"command", "mediaconfig"}) {
        const bool entered = std::string(where) == "command" ? store->EnterOptionEx(outer, "command", "name", "cmdmfumedia")
                                                             : store->EnterOption(outer, "mediaconfig");
        if (!entered) continue;
        // On a hit the loop ends with the outer level still entered, and the LeaveOption at the
        // end of the method closes it. On a miss the level is left before the next place is tried.
        if (store->FindOptionEx("selections", "name", "alignment")) {
            found = true;
            break;
        }
        store->LeaveOption(outer);
    }
    if (!found) {
        LoadDefaultAlignments();
        return;
    }
    // Read while the selections entry itself is current, before the loop moves on to its children.
    const bool visible = store->OptionSwitch("visible", true);
    ConfigLevelRef inner;
    if (store->EnterCurrentOption(inner, true)) {
        cboAlign.Visible(visible);
        Labellignment.Visible(visible);
        std::string name;
        int index = 0;
        for (bool more = store->FirstOption(name); more; more = store->NextOption(name)) {
            // Skipped entries do not advance the index, so it keeps matching the position of the
            // choices really added.
            if (name.empty() || name.front() == '#') continue;
            const std::string value = store->OptionAttribute("value");
            const std::string key = store->OptionAttribute("localeref", "", "", true);
            std::string caption = store->OptionText();
            if (framework->Locale() && !key.empty()) caption = framework->Locale()->LocalizeString(key, caption);
            // The caption falls back in steps: localized text, then the configured text, then the
            // bare value.
            if (caption.empty()) caption = value;
            AddAlignmentChoice(caption, value);
            // If several choices are marked as default, the last one wins.
            if (store->OptionSwitch("default", false)) defaultAlign_ = index;
            ++index;
        }
        store->LeaveOption(inner);
        // With no default marked, defaultAlign_ is -1 and passes this test, which leaves the list
        // without a selection.
        if (defaultAlign_ < cboAlign.ListCount()) cboAlign.ListIndex(defaultAlign_);
    }
    store->LeaveOption(outer);
}

// No default is set here, so defaultAlign_ stays -1 and the list starts without a selection.
void frmInternalSelectMediaFile::LoadDefaultAlignments() {
    for (const auto& a : kAlignments) AddAlignmentChoice(Localized(a.key, a.value), a.value);
}

// Ties the caption to its value through ItemData: the third choice added carries 2, the index of
// its value. Lookups go through that number, not through the list position.
void frmInternalSelectMediaFile::AddAlignmentChoice(const std::string& caption, const std::string& value) {
    alignValues_.push_back(value);
    cboAlign.AddItem(caption);
    cboAlign.ItemData(cboAlign.NewIndex(), static_cast<std::int32_t>(alignValues_.size() - 1));
}

// Compares without regard to case, so "LEFT" finds "Left". The result is a list position; the
// range test keeps a stray ItemData from reaching outside the values.
int frmInternalSelectMediaFile::FindAlignmentIndex(const std::string& value, int fallback) const {
    for (int i = 0; i < cboAlign.ListCount(); ++i) {
        const std::int32_t v = cboAlign.ItemData(i);
        if (v >= 0 && v < static_cast<std::int32_t>(alignValues_.size()) && vb::LCase(alignValues_[v]) == vb::LCase(value))
            return i;
    }
    return fallback;
}

std::string frmInternalSelectMediaFile::SelectedAlignmentValue() const {
    const int i = cboAlign.ListIndex();
    // No selection gives an empty alignment, which is also what gets stored in the record.
    if (i < 0) return {};
    const std::int32_t v = cboAlign.ItemData(i);
    return v >= 0 && v < static_cast<std::int32_t>(alignValues_.size()) ? alignValues_[v] : std::string();
}

// ---- buttons -----------------------------------------------------------------------------------

bool frmInternalSelectMediaFile::BrowseForLocalFile() {
    if (!record_) return false;
    CMediaFileInfo& r = *record_;
    bool chosen = r.BrowseLocalFile(SelectFileDialog, filterTitle_);
    // Asks again until a file is accepted or the user cancels. Error 1 is explained first: a limit
    // of 500 makes the message end in "500K.". Other errors reopen the file dialog without a
    // message.
    while (chosen && r.Error() != 0) {
        if (r.Error() == 1 && framework_ && framework_->Prompt())
            modMsgBox::ShowMessageBox(*framework_->Prompt(), tooLarge_ + std::to_string(r.MaxFileSizeK()) + "K.", ui::mb::OK, "");
        chosen = r.BrowseLocalFile(SelectFileDialog, filterTitle_);
    }
    if (!chosen) return false;
    IsLocal = true;
    // The file now comes from disk, so a picture still selected in the list would no longer match
    // the path.
    ImageList.ListIndex(-1);
    SelectedFilePath.Text(media::ShownLocation(r.SrcFileLocationName(), true));
    return true;
}

bool frmInternalSelectMediaFile::EditConnectionSettings() {
    if (!framework_ || !record_) return false;
    CMediaFileInfo& r = *record_;
    if (!r.ShowSettingsDialog(framework_, false)) return false;
    if (!r.IsLocal()) {
        // The settings visit may have changed how paths are resolved, so a remote location is
        // worked out again from the record.
        SelectedFilePath.Text(r.EnablePathResolution() ? r.WebPathFor(r.ResolveMethod()) : r.SrcFileLocationName());
        SelectedFilePath.Refresh();
    }
    ApplyTransferMode(nullptr);
    return true;
}

// Resets border, alignment and size; spacing and title stay as they are.
void frmInternalSelectMediaFile::ResetLayout() {
    if (!record_) return;
    CMediaFileInfo& r = *record_;
    const std::string path = SelectedFilePath.Text();
    txtBorder.Text("0");
    r.BorderSize(0);
    Try([&] { cboAlign.ListIndex(defaultAlign_ < cboAlign.ListCount() ? defaultAlign_ : -1); });
    r.Alignment(SelectedAlignmentValue());
    // A local file's dimensions are taken from the record directly. A remote one takes the path
    // below, through a temporary copy.
    if (IsLocalPath(path) && IsLocal) {
        ShowSizeBoxes(true);
        return;
    }
    if (path.empty()) return;
    // Taken before the record is switched to remote, so the copy is fetched for the location as it
    // was stored until then.
    const std::string location = r.StoredLocation();
    r.IsLocal(false);
    // The sizes must be read inside the callback, while the record points at the copy and can
    // supply its width and height.
    WithRemoteCopy(location, [&] { ShowSizeBoxes(true); });
}

void frmInternalSelectMediaFile::PreviewClick() {
    // Set before PreviewFile runs, so that any state set during the preview, such as waiting for
    // the browser, is not overwritten afterwards.
    SetPreviewState(PreviewShown);
    PreviewFile(SelectedFilePath.Text(), true);
}

}  // namespace scrivane
