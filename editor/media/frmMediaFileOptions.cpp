// frmMediaFileOptions.cpp - the settings dialog's layout, its fields and the working copy.
#include "editor/media/frmMediaFileOptions.h"

#include <optional>

#include "editor/control/StepRunner.h"
#include "editor/foundation/FileFunctions.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"
#include "editor/media/CConnection.h"
#include "editor/media/frmMediaFileOptionsSimple.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace ui = platform::ui;
namespace vb = platform::vb;
using steps::Try;

namespace {

// Builds the settings dialog and moves values between its fields and a media record. The
// constructor lays out the controls and then connects the handlers; Init must follow with a
// record, because the handlers do nothing while copy_ is null. Each field handler writes straight
// into copy_, and ApplyChanges carries the whole copy to the caller's record. Close ends a showing
// by applying or dropping the copy and hiding the form, so OkClicked can still be read afterwards.
constexpr int kPageLeft = 240, kPageTop = 570, kPageWidth = 6120, kPageHeight = 3570;
// The distance between rows: the three rows of the server frame start at 330, 750 and 1170, and
// the last ends at 1485, inside the frame's height of 1680.
constexpr int kRow = 420;

// A label with its box on one row inside a frame.
void row(ui::Label& label, ui::Control& box, const char* caption, const char* key, int top, int labelWidth = 1500,
         int boxWidth = 3960) {
    label.Caption(caption);
    label.Tag(key);
    // The label sits 45 lower than the box so that its text lines up with the text inside the box.
    label.Move(150, top + 45, labelWidth, 255);
    // With the default widths the box starts at 1710 and ends at 5670, within the page width of
    // 6120. Other widths must keep their sum inside it too.
    box.Move(150 + labelWidth + 60, top, boxWidth, 315);
}

void frame(ui::Frame& f, const char* caption, const char* key, int top, int height) {
    f.Caption(caption);
    f.Tag(key);
    f.Move(0, top, kPageWidth, height);
}

// A whole number of the text's leading number, when it fits the range; nothing otherwise.
std::optional<long> numberWithin(const std::string& text, double low, double high) {
    // Val reads "80abc" as 80 and empty text as 0, so an emptied box counts as zero and not as no
    // number. The range is checked before the cast, so a huge number never reaches the conversion
    // to long.
    double n = 0;
    try {
        n = vb::Round(vb::Val(text));
    } catch (...) {
        return std::nullopt;
    }
    if (n < low || n > high) return std::nullopt;
    return static_cast<long>(n);
}

}  // namespace

// Layout runs first, so its own SelectPage call happens before the tab strip has a handler.
frmMediaFileOptions::frmMediaFileOptions(ui::MessageLoop& loop) : ui::Form(loop) {
    Layout();
    Connect();
}

void frmMediaFileOptions::Layout() {
    Name("frmMediaFileOptions");
    Caption("File Access Options");
    // The tag is the key of the translated text: Localize looks up the same "picAccOpt" for the
    // caption. The fallback texts are the captions set here.
    Tag("picAccOpt");
    BorderStyle(ui::FormBorder::FixedDialog);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    // Lets the form see Ctrl+Tab before the focused control does.
    KeyPreview(true);
    StartUp(ui::StartUpPosition::CenterScreen);
    Move(0, 0, 6600, 4920);

    tbsOptions.Tag("x");
    tbsOptions.Move(120, 120, 6360, 4140);
    // The order of the tabs must match the pages array in SelectPage and the tabs array in
    // Localize, which both go by position.
    tbsOptions.Add(0, "conn", "&Connection");
    tbsOptions.Add(0, "paths", "&Paths");
    tbsOptions.Add(0, "xfer", "&Transfer");
    tbsOptions.Add(0, "limits", "&Limits");
    // The four pages share one rectangle, and SelectPage decides which one is seen.
    for (ui::PictureBox* page : {&pageConnection, &pagePaths, &pageTransfer, &pageLimits}) {
        page->BorderStyle(0);
        page->Move(kPageLeft, kPageTop, kPageWidth, kPageHeight);
    }

    frame(fraLogin, "Login", "mfoLI", 0, 1260);
    row(lblLoginName, LoginName, "&Name:", "mfoName", 330);
    row(lblLoginPassword, LoginPassword, "Pass&word:", "mfoPwd", 330 + kRow);
    LoginPassword.PasswordChar("*");
    frame(fraServer, "Server", "mfoSrv", 1380, 1680);
    row(lblProxyServer, ProxyServer, "Pro&xy Server:", "mfoPS", 330);
    row(lblDomain, Domain, "&Domain:", "mfoDom", 330 + kRow);
    row(lblPortNumber, PortNumber, "P&ort:", "mfoPort", 330 + 2 * kRow, 1500, 1200);

    frame(fraRemote, "Remote", "picoptremote", 0, 1260);
    row(lblDestinationRoot, DestinationRoot, "T&ransfer Location", "picoptdestroot", 330);
    row(lblWebRoot, WebRoot, "&Web Reference", "picoptwebroot", 330 + kRow);
    frame(fraLocal, "Local", "picoptlocal", 1320, 780);
    row(lblSourceDirectory, SourceDirectory, "&Source Directory", "picoptsrcdir", 330);
    frame(fraResolve, "File Reference Path Resolution", "picoptresgrp", 2160, 1410);
    struct Option {
        ui::OptionButton& button;
        const char* caption;
        const char* key;
        int left, top, width;
    } options[] = {{ResolvePathFull, "&Full Path Resolution", "picoptresfull", 150, 300, 2700},
                   {ResolvePathHost, "Relative to &Host", "picoptreshost", 3000, 300, 2970},
                   {ResolvePathLocal, "&Local to Page", "picoptreslocal", 150, 600, 2700},
                   {ResolvePathGiven, "Relative to &Given Location:", "picoptresgiven", 3000, 600, 2970}};
    for (auto& o : options) {
        o.button.Caption(o.caption);
        o.button.Tag(o.key);
        o.button.Move(o.left, o.top, o.width, 270);
    }
    TextPathResolveLocation.Tag("x");
    TextPathResolveLocation.Move(3000, 900, 2970, 315);
    SampleFilePath.Tag("x");
    SampleFilePath.BorderStyle(1);
    SampleFilePath.Move(150, 900, 2700, 315);

    frame(fraTransfer, "Transfer", "picoptupmech", 0, 840);
    row(lblTransferMethod, TransferMethod, "&Method", "picoptmethod", 330);
    frame(fraTransferOptions, "Options", "picoptdlg", 960, 1260);
    SendPassV.Caption("Passi&ve Mode");
    SendPassV.Tag("picoptpassv");
    SendPassV.Move(150, 330, 3000, 270);
    ConfirmBeforeUpload.Caption("Confirm &Before Upload");
    ConfirmBeforeUpload.Tag("picoptcnfm");
    ConfirmBeforeUpload.Move(150, 630, 3000, 270);
    // Hidden, yet still filled by LoadFields and connected, so the setting passes through the
    // dialog unchanged.
    ConfirmBeforeUpload.Visible(false);
    AllowSubDirectories.Caption("Allow Sub&directories");
    AllowSubDirectories.Tag("picoptsubdir");
    AllowSubDirectories.Move(150, 930, 3000, 270);
    AllowSubDirectories.Visible(false);

    row(lblValidExtensions, ValidExtensions, "Valid Extensions", "picoptvalext", 120, 2200, 3560);
    row(lblMaxFileSize, MaxFileSize, "Maximum File Size (KB)", "picoptmaxsz", 120 + kRow, 2200, 1200);
    // The limits are for reading only: EnableEditFields leaves these two boxes out, so the edit
    // flag does not open them.
    ValidExtensions.Enabled(false);
    MaxFileSize.Enabled(false);

    cmdOK.Caption("OK");
    cmdOK.Tag("stdOK");
    cmdOK.Default(true);
    cmdOK.Move(2640, 4410, 1155, 375);
    cmdCancel.Caption("Cancel");
    cmdCancel.Tag("stdCancel");
    cmdCancel.Cancel(true);
    cmdCancel.Move(3960, 4410, 1155, 375);
    cmdApply.Caption("&Apply");
    cmdApply.Tag("picApply");
    cmdApply.Move(5280, 4410, 1200, 375);
    SelectPage(1);
}

// The handler keeps a reference to the box, which must therefore live as long as the form, as its
// member controls do.
void frmMediaFileOptions::OnEdit(ui::TextBox& box, std::function<void(CMediaFileInfo&, const std::string&)> write) {
    SelectAllOnFocus(box);
    box.OnChange.connect([this, &box, write = std::move(write)] {
        if (!copy_) return;
        Try([&] { write(*copy_, box.Text()); });
        // Enabled even when write refused the text, for example a port of 70000, so an enabled
        // Apply does not prove that the copy changed.
        cmdApply.Enabled(true);
    });
}

void frmMediaFileOptions::OnTick(ui::CheckBox& box, std::function<void(CMediaFileInfo&, bool)> write) {
    box.OnClick.connect([this, &box, write = std::move(write)] {
        if (!copy_) return;
        // Any value other than Checked is stored as false.
        Try([&] { write(*copy_, box.Value() == ui::check::Checked); });
        cmdApply.Enabled(true);
    });
}

// The handler keeps the method pointer itself and not a copy of the text, so callers must pass a
// string literal or something that lives as long.
void frmMediaFileOptions::OnResolve(ui::OptionButton& option, const char* method, bool locationEnabled) {
    option.OnClick.connect([this, method, locationEnabled] {
        if (!copy_) return;
        Try([&] { copy_->ResolveMethod(method); });
        // Only the "given" choice uses a typed location, so the other three close the box.
        TextPathResolveLocation.Enabled(locationEnabled);
        ShowSamplePath();
    });
}

void frmMediaFileOptions::Connect() {
    // A new folder moves the parts of the location that follow it.
    auto relocate = [](CMediaFileInfo& r) {
        // Storing the location again makes the record work it out under the new folder. Without a
        // file name there is nothing to move.
        if (!r.FileProperName().empty()) r.SrcFileLocationName(r.StoredLocation());
    };
    OnEdit(LoginName, [](CMediaFileInfo& r, const std::string& t) { r.LoginName(t); });
    OnEdit(LoginPassword, [](CMediaFileInfo& r, const std::string& t) { r.Password(t); });
    OnEdit(ProxyServer, [](CMediaFileInfo& r, const std::string& t) { r.ProxyServer(t); });
    OnEdit(Domain, [](CMediaFileInfo& r, const std::string& t) { r.Domain(t); });
    // Numbers outside what the setting can hold leave it as it was.
    OnEdit(PortNumber, [](CMediaFileInfo& r, const std::string& t) {
        // PortValue turns the number into the form the record stores, and LoadFields turns it back
        // with PortNumber. Text such as "70000" gives no number, and the former port stays.
        if (auto n = numberWithin(t, 0, 65535)) r.Port(CConnection::PortValue(static_cast<double>(*n)));
    });
    OnEdit(DestinationRoot, [relocate](CMediaFileInfo& r, const std::string& t) {
        r.DefDestinationDir(t);
        relocate(r);
    });
    OnEdit(WebRoot, [relocate](CMediaFileInfo& r, const std::string& t) {
        r.WebRoot(t);
        relocate(r);
    });
    OnEdit(SourceDirectory, [](CMediaFileInfo& r, const std::string& t) { r.DefSourceDir(t); });
    OnEdit(TransferMethod, [](CMediaFileInfo& r, const std::string& t) { r.TransferMethod(t); });
    OnEdit(ValidExtensions, [](CMediaFileInfo& r, const std::string& t) { r.ValidExtensions(t); });
    OnEdit(MaxFileSize, [](CMediaFileInfo& r, const std::string& t) {
        // The bounds are those of a 16-bit integer, so the cast cannot change the number.
        if (auto n = numberWithin(t, -32768, 32767)) r.MaxFileSizeK(static_cast<std::int16_t>(*n));
    });
    OnTick(SendPassV, [](CMediaFileInfo& r, bool on) { r.UsePassV(on); });
    OnTick(ConfirmBeforeUpload, [](CMediaFileInfo& r, bool on) { r.ConfirmBeforeUpload(on); });
    OnTick(AllowSubDirectories, [](CMediaFileInfo& r, bool on) { r.AllowSubDirectories(on); });
    OnResolve(ResolvePathFull, "full", false);
    OnResolve(ResolvePathHost, "host", false);
    OnResolve(ResolvePathLocal, "local", false);
    OnResolve(ResolvePathGiven, "given", true);
    SelectAllOnFocus(TextPathResolveLocation);
    TextPathResolveLocation.OnChange.connect([this] {
        if (!copy_) return;
        Try([&] { copy_->ResolvePath(TextPathResolveLocation.Text()); });
        ShowSamplePath();
    });

    cmdApply.OnClick.connect([this] {
        ApplyChanges();
        // Comes after ApplyChanges; the next edit of a connected field enables the button again.
        cmdApply.Enabled(false);
    });
    cmdOK.OnClick.connect([this] { Close(true); });
    cmdCancel.OnClick.connect([this] { Close(false); });
    tbsOptions.OnClick.connect([this] { SelectPage(tbsOptions.SelectedItem()); });
    // Clears the answer of an earlier showing, so a dialog that is closed in some other way does
    // not report OK.
    OnLoad.connect([this] { okClicked_ = false; });
    // The login name is what a writer types first: it has the keys when the dialog comes up (the
    // tab strip, first of the controls, would read the letters as tab keys and lose them).
    OnActivate.connect([this] {
        if (LoginName.CanFocus()) Try([&] { LoginName.SetFocus(); });
    });
    OnKeyDown.connect([this](std::int16_t& key, std::int16_t shift) {
        if (key != ui::key::Tab || shift != ui::shift::Ctrl) return;
        // Tabs count from 1, so the step from tab 4 goes back to 1.
        const int next = tbsOptions.SelectedItem() >= tbsOptions.Count() ? 1 : tbsOptions.SelectedItem() + 1;
        // Only the strip is moved here; changing the page is left to its click handler, connected
        // above.
        tbsOptions.SelectedItem(next);
        // A zero key marks the stroke as used, so the focused control does not act on it as well.
        key = 0;
    });
    OnQueryUnload.connect([this](std::int16_t& cancel, std::int16_t mode) {
        // Other reasons for unloading go through. The close box is cancelled and turned into
        // Close(false), which hides the form and keeps it loaded.
        if (mode != ui::unloadmode::FormControlMenu) return;
        cancel = 1;
        Close(false);
    });
    OnUnload.connect([this](std::int16_t&) {
        copy_.reset();
        // The record belongs to the caller, so the pointer is forgotten and nothing is deleted.
        record_ = nullptr;
    });
}

// Takes a position from 1 to 4; any other number hides all the pages.
void frmMediaFileOptions::SelectPage(int index) {
    ui::PictureBox* pages[] = {&pageConnection, &pagePaths, &pageTransfer, &pageLimits};
    for (int i = 0; i < 4; ++i) {
        const bool shown = i + 1 == index;
        pages[i]->Visible(shown);
        // Hidden pages are disabled too, so that their controls cannot take the focus or answer an
        // access key.
        pages[i]->Enabled(shown);
    }
    // The test avoids setting a tab that is already selected, since the strip's click handler
    // calls back into this method.
    if (tbsOptions.SelectedItem() != index) tbsOptions.SelectedItem(index);
}

// Keeps a pointer to the record, which must outlive the showing because ApplyChanges writes
// through it.
void frmMediaFileOptions::Init(CMediaFileInfo& record, bool editFlag) {
    record_ = &record;
    if (!copy_) copy_ = std::make_shared<CMediaFileInfo>();
    editFlag_ = editFlag;
    sampleName_ = false;
    copy_->CopyFrom(&record);
    // Runs while an empty location is still empty, so filling the folder boxes has no sample name
    // to relocate.
    LoadFields();
    if (copy_->SrcFileLocationName().empty()) {
        sampleName_ = true;
        copy_->SrcFileLocationName(modFileFunctions::JoinURL(copy_->WebRoot(), "image.gif"));
    }
    ShowSamplePath();
    SelectPage(1);
}

void frmMediaFileOptions::EnableEditFields(bool on) {
    for (ui::Control* c : std::initializer_list<ui::Control*>{&ProxyServer, &Domain, &PortNumber, &DestinationRoot,
                                                             &WebRoot, &SourceDirectory, &AllowSubDirectories,
                                                             &SendPassV, &ConfirmBeforeUpload, &TransferMethod})
        c->Enabled(on);
    // The login stays open whatever the flag says, so a user can give a name and password where
    // the other settings are locked.
    LoginName.Enabled(true);
    LoginPassword.Enabled(true);
}

// Reads the whole copy into locals before touching a field. A handler that runs during the
// filling, such as the one that relocates the file, could otherwise alter a value that has not
// been read yet.
void frmMediaFileOptions::LoadFields() {
    if (!copy_) return;
    CMediaFileInfo& c = *copy_;
    EnableEditFields(editFlag_);
    // Filling the fields runs their handlers, which write the same values back into the copy.
    const std::string login = c.LoginName(), password = c.Password(), proxy = c.ProxyServer(), domain = c.Domain();
    const int port = CConnection::PortNumber(c.Port());
    const std::string destination = c.DefDestinationDir(), web = c.WebRoot(), source = c.DefSourceDir();
    const bool subdirs = c.AllowSubDirectories(), passive = c.UsePassV(), confirm = c.ConfirmBeforeUpload();
    const std::string method = c.TransferMethod(), extensions = c.ValidExtensions();
    const std::int16_t maxSize = c.MaxFileSizeK();
    const std::string resolveMethod = c.ResolveMethod(), resolvePath = c.ResolvePath();
    const bool fullByDefault = c.BaseURL().empty();
    const bool resolution = c.EnablePathResolution();
    LoginName.Text(login);
    LoginPassword.Text(password);
    ProxyServer.Text(proxy);
    Domain.Text(domain);
    PortNumber.Text(std::to_string(port));
    DestinationRoot.Text(destination);
    WebRoot.Text(web);
    SourceDirectory.Text(source);
    AllowSubDirectories.Value(subdirs ? ui::check::Checked : ui::check::Unchecked);
    SendPassV.Value(passive ? ui::check::Checked : ui::check::Unchecked);
    ConfirmBeforeUpload.Value(confirm ? ui::check::Checked : ui::check::Unchecked);
    TransferMethod.Text(method);
    ValidExtensions.Text(extensions);
    // A negative limit shows as an empty box. The leading space before a number, as in " 200",
    // does no harm because Val skips it.
    MaxFileSize.Text(maxSize >= 0 ? " " + std::to_string(maxSize) : std::string());
    for (ui::OptionButton* o : {&ResolvePathFull, &ResolvePathHost, &ResolvePathLocal, &ResolvePathGiven}) o->Value(false);
    // Without a base URL the full path is chosen whatever method is stored. With one, an unknown
    // method leaves all four buttons off.
    if (fullByDefault || resolveMethod == "FULL") ResolvePathFull.Value(true);
    else if (resolveMethod == "LOCAL") ResolvePathLocal.Value(true);
    else if (resolveMethod == "HOST") ResolvePathHost.Value(true);
    else if (resolveMethod == "GIVEN") ResolvePathGiven.Value(true);
    TextPathResolveLocation.Text(resolvePath);
    // Done after the options are set, so this overrides what their handlers did to the location
    // box.
    for (ui::Control* o : std::initializer_list<ui::Control*>{&ResolvePathFull, &ResolvePathHost, &ResolvePathLocal,
                                                             &ResolvePathGiven, &TextPathResolveLocation})
        o->Enabled(resolution);
    // Must stay last, because the handlers that ran during the filling enabled the button.
    cmdApply.Enabled(false);
}

void frmMediaFileOptions::ShowSamplePath() {
    if (!copy_) return;
    Try([&] { SampleFilePath.Caption(copy_->WebPathFor(copy_->ResolveMethod())); });
}

void frmMediaFileOptions::ApplyChanges() {
    if (!copy_ || !record_) return;
    // The sample location is taken out for the copying and put back afterwards, so the sample line
    // still works when the dialog stays open after Apply.
    const std::string sample = copy_->StoredLocation();
    if (sampleName_) copy_->ClearLocation();
    record_->CopyFrom(copy_.get());
    if (sampleName_) copy_->SrcFileLocationName(sample);
}

// ApplyChanges must run before the reset, as it does nothing without a copy. From the reset on,
// the field handlers do nothing until Init makes a new copy.
void frmMediaFileOptions::Close(bool ok) {
    okClicked_ = ok;
    if (ok) ApplyChanges();
    copy_.reset();
    Hide();
}

void frmMediaFileOptions::Localize(CFramework& framework) {
    CLocale* locale = framework.Locale();
    // Without a locale the captions from Layout stay as they are.
    if (!locale) return;
    Caption(locale->LocalizeString("picAccOpt", "File Access Options"));
    const char* tabs[][2] = {{"tabmfuconn", "&Connection"}, {"tabmfupaths", "&Paths"},
                             {"tabmfuxfer", "&Transfer"},   {"tabmfulimits", "&Limits"}};
    // The array counts from 0 and the strip from 1, hence i + 1; the second text of each pair is
    // the fallback.
    for (int i = 0; i < 4; ++i) tbsOptions.TabCaption(i + 1, locale->LocalizeString(tabs[i][0], tabs[i][1]));
    locale->LocalizeForm(*this);
}

}  // namespace scrivane
