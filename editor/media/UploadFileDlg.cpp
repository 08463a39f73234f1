// UploadFileDlg.cpp - the selection dialog's layout, entries, buttons, preview and estimate.
#include "editor/media/UploadFileDlg.h"

#include <algorithm>

#include <cmath>
#include <cstdio>

#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"
#include "platform/ui/PictureSize.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace ui = platform::ui;
namespace vb = platform::vb;

// Lays out the dialog and keeps two lists in step: a visible one with ticks and a hidden one with
// the bare paths, each entry's ItemData holding its partner's index. Clicks and ticks lead to the
// methods that refresh the buttons, preview and time estimate from the lists' current state. The
// closing buttons hide the form rather than unload it, so the caller can still read the flags and
// ticks after a modal showing. Init has to run before each new round of AddFile calls, because it
// clears the flags and entries of the previous one.
UploadFileDlg::UploadFileDlg(ui::MessageLoop& loop) : ui::Form(loop) {
    Name("UploadFileDlg");
    Caption("Files Waiting for Upload");
    Tag("sFilesWtng");
    BorderStyle(ui::FormBorder::FixedDialog);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    StartUp(ui::StartUpPosition::CenterScreen);
    Move(0, 0, 8040, 4260);

    frmFileSelection.Caption("Files for Upload");
    frmFileSelection.Tag("sUpldFiles");
    frmFileSelection.Move(120, 120, 4920, 3450);
    listFileSelection.Style(ui::ListBoxStyle::Checkbox);
    listFileSelection.Move(150, 330, 4620, 2100);
    listFileNames.Visible(false);
    listFileNames.Move(150, 330, 4620, 2100);
    cmdSelectAll.Caption("All");
    cmdSelectAll.Tag("stdAll");
    cmdSelectAll.Move(150, 2520, 975, 345);
    cmdSelectNone.Caption("None");
    cmdSelectNone.Tag("stdNone");
    cmdSelectNone.Move(1215, 2520, 975, 345);
    lblEstimatedTime.Caption("Estimated Upload Time:");
    lblEstimatedTime.Tag("sEstTime");
    lblEstimatedTime.TextAlign(ui::Alignment::Right);
    lblEstimatedTime.Move(150, 3030, 3570, 255);
    txtUploadTime.BorderStyle(1);
    txtUploadTime.TextAlign(ui::Alignment::Center);
    txtUploadTime.Caption("00:00");
    txtUploadTime.Move(3825, 2985, 945, 315);
    frmPreview.Caption("Preview");
    frmPreview.Tag("picPW");
    frmPreview.Move(5160, 120, 2760, 3450);
    Picture1.BorderStyle(0);
    Picture1.Move(150, 330, 2460, 2970);
    cmdUploadNow.Caption("Upload Now");
    cmdUploadNow.Tag("sUpldNow");
    cmdUploadNow.Move(3600, 3750, 1350, 375);
    cmdUploadLater.Caption("Upload Later");
    cmdUploadLater.Tag("sUpldLater");
    cmdUploadLater.Move(5070, 3750, 1350, 375);
    cmdCancel.Caption("Cancel");
    cmdCancel.Tag("stdCancel");
    cmdCancel.Cancel(true);
    cmdCancel.Move(6540, 3750, 1380, 375);
    // With no entries there is nothing to act on. Init repeats this, since the same instance is
    // shown again.
    for (ui::Control* c : {static_cast<ui::Control*>(&cmdUploadNow), static_cast<ui::Control*>(&cmdUploadLater),
                           static_cast<ui::Control*>(&cmdSelectAll), static_cast<ui::Control*>(&cmdSelectNone)})
        c->Enabled(false);

    cmdUploadNow.OnClick.connect([this] {
        UploadNowClicked = true;
        Hide();
    });
    cmdUploadLater.OnClick.connect([this] {
        UploadLaterClicked = true;
        Hide();
    });
    cmdCancel.OnClick.connect([this] { Hide(); });
    cmdSelectAll.OnClick.connect([this] { TickAll(true); });
    cmdSelectNone.OnClick.connect([this] { TickAll(false); });
    listFileSelection.OnClick.connect([this] {
        if (listFileSelection.ListCount() == 0) return;
        UpdateButtons();
        UpdatePreview();
        UpdateEstimate();
    });
    listFileSelection.OnItemCheck.connect([this](std::int16_t) {
        // Must be set before UpdateButtons, which does nothing while it is false.
        ticksChanged_ = true;
        UpdateButtons();
        UpdateEstimate();
    });
    // The frame closes the dialog like Cancel: hidden, both flags false.
    OnQueryUnload.connect([this](std::int16_t& cancel, std::int16_t mode) {
        // Other unload reasons pass through, so the form can still be destroyed when its owner
        // unloads it.
        if (mode != ui::unloadmode::FormControlMenu) return;
        cancel = 1;
        Hide();
    });
    OnLoad.connect([this] { Picture1.Visible(false); });
}

bool UploadFileDlg::Init(std::int32_t connectionSpeed, CLocale* locale, bool disableCancel) {
    kbText_ = locale ? locale->LocalizeString("sizKB", "KB") : "KB";
    bytesText_ = locale ? locale->LocalizeString("sizBytes", "bytes") : "bytes";
    cmdCancel.Enabled(!disableCancel);
    UploadNowClicked = UploadLaterClicked = false;
    for (ui::Control* c : {static_cast<ui::Control*>(&cmdUploadNow), static_cast<ui::Control*>(&cmdUploadLater),
                           static_cast<ui::Control*>(&cmdSelectAll), static_cast<ui::Control*>(&cmdSelectNone)})
        c->Enabled(false);
    updating_ = false;
    ticksChanged_ = false;
    Picture1.Visible(false);
    // A speed of 56000 gives 28000 bits per second. A speed of 0 gives 0, which the next line
    // replaces so that the estimate has a usable divisor.
    rate_ = static_cast<std::int32_t>(vb::Round(connectionSpeed / 2.0));
    if (rate_ == 0) rate_ = 28000;
    ClearLists();
    return true;
}

void UploadFileDlg::ClearLists() {
    listFileSelection.Clear();
    listFileNames.Clear();
    // The sizes are keyed by index in the visible list, so they have to go together with its
    // entries.
    sizes_.clear();
    txtUploadTime.Caption("00:00");
}

namespace {
// A file's path as this computer writes it: the scan gives it with the backslashes of the
// document's own form.
std::string OnThisComputer(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}
}  // namespace

std::string UploadFileDlg::SizeText(std::int32_t size) const {
    if (size <= 1024) return std::to_string(size) + " " + bytesText_;
    // Adding half a kilobyte before rounding counts a started kilobyte as a full one: 1025 bytes
    // give 1537 / 1024, about 1.5, shown as "2 KB", while 1024 is still shown in bytes.
    const double kb = vb::Round((static_cast<double>(size) + 512) / 1024);
    return vb::doubleText(kb) + " " + kbText_;
}

bool UploadFileDlg::AddFile(const std::string& given, const std::string& description, std::int32_t size,
                            std::int32_t status) {
    if (given.empty()) return false;
    const std::string path = vb::Trim(given);
    std::string display = description;
    if (display.empty()) {
        const auto cut = path.find_last_of("\\/");
        // A path without a separator, or one that ends in a separator, has no file name to cut out
        // and is shown whole.
        display = cut == std::string::npos || cut + 1 == path.size() ? path : path.substr(cut + 1);
    }
    // The file itself beside the words the page gives it: the writer sees which file of this
    // computer goes up before it goes (its path as this computer writes it).
    if (display != path) display += " (" + OnThisComputer(path) + ")";
    // Holds back the preview and the estimate while the lists are only half filled, in case the
    // changes below raise list events.
    updating_ = true;
    listFileSelection.AddItem(display + "\t" + SizeText(size));
    const int visible = listFileSelection.NewIndex();
    listFileNames.AddItem(path);
    const int hidden = listFileNames.NewIndex();
    // Each side stores the other's index: the preview goes from a visible row to its path,
    // IsFileSelected from a path to its tick.
    listFileSelection.ItemData(visible, hidden);
    listFileNames.ItemData(hidden, visible);
    sizes_.emplace_back(visible, size);
    if (status == 2) {
        listFileSelection.Selected(visible, true);
        // Set by hand so that the buttons come alive for an entry that arrives already ticked,
        // without relying on the check event.
        ticksChanged_ = true;
    }
    listFileSelection.ListIndex(-1);
    updating_ = false;
    UpdateButtons();
    UpdateEstimate();
    return true;
}

std::int32_t UploadFileDlg::SelectedCount() const {
    std::int32_t n = 0;
    for (int i = 0; i < listFileSelection.ListCount(); ++i)
        if (listFileSelection.Selected(i)) ++n;
    return n;
}

// Searches the hidden list, which holds the paths as AddFile trimmed them, so a path with
// surrounding spaces finds nothing. When a path was added twice, the first entry decides.
bool UploadFileDlg::IsFileSelected(const std::string& path) const {
    for (int i = 0; i < listFileNames.ListCount(); ++i) {
        if (listFileNames.List(i) != path) continue;
        const int visible = listFileNames.ItemData(i);
        return visible >= 0 && visible < listFileSelection.ListCount() && listFileSelection.Selected(visible);
    }
    return false;
}

void UploadFileDlg::TickAll(bool on) {
    // The flag spares a new estimate for each row; one refresh after the loop covers them all.
    updating_ = true;
    Picture1.Visible(false);
    for (int i = 0; i < listFileSelection.ListCount(); ++i) listFileSelection.Selected(i, on);
    listFileSelection.ListIndex(-1);
    ticksChanged_ = true;
    updating_ = false;
    UpdateEstimate();
    UpdateButtons();
}

void UploadFileDlg::UpdateButtons() {
    const int count = listFileSelection.ListCount();
    // Until a tick has been set or changed, the buttons stay disabled as Init left them.
    if (!ticksChanged_ || count == 0) return;
    const std::int32_t ticked = SelectedCount();
    cmdSelectNone.Enabled(ticked > 0);
    cmdUploadNow.Enabled(ticked > 0);
    cmdUploadLater.Enabled(true);
    cmdUploadNow.Default(ticked > 0);
    // Upload Later stays enabled with nothing ticked and then becomes the default button; as soon
    // as one file is ticked, Upload Now takes over.
    cmdUploadLater.Default(ticked == 0);
    cmdSelectAll.Enabled(ticked < count);
}

void UploadFileDlg::UpdatePreview() {
    const int current = listFileSelection.ListIndex();
    if (updating_ || current < 0) {
        Picture1.Visible(false);
        return;
    }
    const int hidden = listFileSelection.ItemData(current);
    const std::string path = hidden >= 0 && hidden < listFileNames.ListCount() ? OnThisComputer(listFileNames.List(hidden)) : "";
    // Reading the picture's size doubles as the test whether the file can be previewed; when it
    // fails, the box is hidden instead of keeping the previous picture.
    if (path.empty() || !ui::ReadPictureSize(path)) {
        Picture1.Visible(false);
        return;
    }
    Picture1.Picture(std::make_shared<ui::Picture>(ui::Picture{path, {}}));
    Picture1.Visible(true);
}

// Adds up the ticked sizes as a double, so that many large files cannot overflow 32 bits, and
// turns bytes into bits. At 28000 bits per second, 35000 bytes take 10 seconds, plus one added
// second: "00:00:11". With nothing ticked the result is zero, without the extra second.
std::string UploadFileDlg::EstimateText() const {
    double seconds = 0;
    if (!sizes_.empty() && rate_ > 0) {
        double total = 0;
        for (const auto& [visible, size] : sizes_)
            if (visible < listFileSelection.ListCount() && listFileSelection.Selected(visible)) total += size;
        seconds = total == 0 ? 0 : vb::Round(total * 8 / rate_ + 1);
    }
    const long s = static_cast<long>(seconds);
    char text[32];
    // 3725 seconds become "01:02:05". Hours are not wrapped at 24.
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", s / 3600, (s % 3600) / 60, s % 60);
    return text;
}

void UploadFileDlg::UpdateEstimate() {
    if (updating_) return;
    txtUploadTime.Caption(EstimateText());
}

void UploadFileDlg::Localize(CFramework& framework) {
    // Without a locale the captions set in the constructor remain.
    if (CLocale* locale = framework.Locale()) locale->LocalizeForm(*this);
}

}  // namespace scrivane
