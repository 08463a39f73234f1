// CImageSelectUI.cpp - the picture list: page pictures, the FTP folder's files, choosing one,
// and the choose button.
#include "editor/media/CImageSelectUI.h"

#include "editor/control/StepRunner.h"
#include "editor/foundation/FileFunctions.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/Locale.h"
#include "editor/foundation/MsgBox.h"
#include "editor/media/CConnection.h"
#include "editor/media/CMediaFileInfo.h"
#include "editor/media/MediaLocalPath.h"
#include "editor/media/WDDX.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/ListControls.h"
#include "platform/ui/TextBox.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace ui = platform::ui;
namespace vb = platform::vb;
using steps::Try;

namespace {

constexpr std::int32_t kRetrievingColour = 0x1B1B1B;  // RGB(27, 27, 27)

// Connects `handler` to the control's event and remembers how to undo it (also when the control
// goes away first).
template <typename Ctl, typename Owner, typename Event, typename Handler>
void listen(std::vector<std::function<void()>>& undo, Ctl*& control, Event Owner::*event, Handler handler) {
    // The handlers capture `control` by reference, and here it is the owner's own member pointer.
    // OnDestroy therefore clears the field the other methods test, and the owner must run its undo
    // list before it ends.
    auto token = (control->*event).connect(std::move(handler));
    auto gone = control->OnDestroy.connect([&control] { control = nullptr; });
    undo.push_back([&control, event, token, gone] {
        // A control that was destroyed has already cleared the pointer, so there is nothing left
        // to disconnect.
        if (!control) return;
        (control->*event).disconnect(token);
        control->OnDestroy.disconnect(gone);
    });
}

}  // namespace

CImageSelectUI::~CImageSelectUI() { ReleaseControls(); }

// Also called at the start of Init, so one object can be bound again. The undo functions must run
// before the pointers are cleared: they reach the controls through those same pointers, and with
// null they would return and leave handlers with a dead `this` on living controls.
void CImageSelectUI::ReleaseControls() {
    ClearItems();
    for (auto& undo : disconnect_) undo();
    disconnect_.clear();
    location_ = nullptr;
    list_ = nullptr;
    choose_ = nullptr;
    dialog_ = nullptr;
    preview_ = nullptr;
    record_.reset();
    framework_ = nullptr;
}

bool CImageSelectUI::Init(CFramework* framework, ui::TextBox* location, ui::ComboBox* list, ui::CommandButton* choose,
                          ui::CommonDialog* dialog, ui::Control* preview, std::shared_ptr<CMediaFileInfo> record) {
    ReleaseControls();
    location_ = location;
    list_ = list;
    choose_ = choose;
    dialog_ = dialog;
    preview_ = preview;
    framework_ = framework;
    listRetrieved_ = false;
    if (location_) {
        listen(disconnect_, location_, &ui::TextBox::OnGotFocus, [this] {
            if (!location_) return;
            location_->SelStart(0);
            location_->SelLength(vb::Len(location_->Text()));
        });
    }
    if (list_) {
        // Only an empty list triggers the fetch. When page pictures already fill it, opening it
        // leaves them as they are.
        listen(disconnect_, list_, &ui::ComboBox::OnDropDown, [this] {
            if (list_ && list_->ListCount() == 0) RetrieveFileList();
        });
        listen(disconnect_, list_, &ui::ComboBox::OnClick, [this] { ListClick(); });
        listen(disconnect_, list_, &ui::ComboBox::OnChange, [this] {
            if (list_ && list_->ListCount() == 0) ClearItems();
        });
    }
    if (choose_) listen(disconnect_, choose_, &ui::CommandButton::OnClick, [this] { ChooseClick(); });
    // Without a framework the controls stay connected although the answer is false; the handlers
    // cope because they test record_ and framework_ themselves.
    if (!framework_) return false;
    return Try([&] {
        // A record passed in wins over the service. A service of another type casts to null, and
        // the controls are then hidden below.
        record_ = record ? record : std::dynamic_pointer_cast<CMediaFileInfo>(framework_->ServiceClass("CMediaFileInfo"));
        bool listShown = false;
        if (record_) {
            ftp_ = vb::UCase(record_->TransferMethod()) == "FTP";
            if (list_) list_->Clear();
            listShown = ftp_;
            UpdateInformation();
        }
        const bool bound = record_ != nullptr;
        if (location_) location_->Visible(bound);
        if (choose_) choose_->Visible(bound);
        if (preview_) preview_->Visible(bound);
        if (list_) list_->Visible(listShown);
        // For FTP the button opens the file dialog, so without a dialog it has nothing to offer
        // and is hidden.
        if (ftp_ && choose_ && !dialog_) choose_->Visible(false);
        if (record_ && !record_->AllowUpload() && choose_) choose_->Visible(false);
        // Must come after the Visible calls above. AddImageItem shows the list as soon as there is
        // a picture, which is how a record that does not use FTP gets a visible list; in the other
        // order it would be hidden again.
        if (list_) AddPageImages();
    });
}

void CImageSelectUI::UpdateInformation() {
    if (location_ && record_) location_->Text(media::ShownLocation(record_->SrcFileLocationName(), record_->IsLocal()));
}

void CImageSelectUI::ClearItems() { items_.clear(); }

void CImageSelectUI::ResetList() {
    if (list_) list_->Clear();
    ClearItems();
}

void CImageSelectUI::AddPageImages() {
    auto& images = modWDDX::ImageList();
    // Entries are read from index 1, and slot 0 is passed over. Both limits apply: with a count of
    // 3 and a vector of 3 elements, only 1 and 2 are added.
    for (std::int32_t i = 1; i <= modWDDX::ImageCount() && i < static_cast<std::int32_t>(images.size()); ++i) {
        const auto& image = images[i];
        Try([&] { AddImageItem(image.location, image.title, image.width, image.height); });
    }
}

void CImageSelectUI::AddImageItem(const std::string& path, const std::string& description, std::int32_t width,
                                  std::int32_t height) {
    if (!list_) return;
    Try([&] {
        list_->Visible(true);
        list_->Enabled(true);
    });
    ImageItem item;
    // The id is the position in items_ plus one, so the third item gets 3 and ListClick finds it
    // at index 2. This holds because items_ only grows at its end or is emptied whole; removing a
    // single item would break the link.
    item.Id = static_cast<std::int16_t>(items_.size() + 1);
    item.FilePath = path;
    item.Description = description.empty() ? path : description;
    item.Width = width;
    item.Height = height;
    items_.push_back(item);
    Try([&] {
        list_->AddItem(item.Description);
        // The id is stored at NewIndex, the row where the list put the text, because a sorted list
        // may not add at the end.
        list_->ItemData(list_->NewIndex(), item.Id);
    });
}

bool CImageSelectUI::AskConnectionSettings() {
    return record_ && record_->ShowSettingsDialog(framework_, true);
}

void CImageSelectUI::ShowMessage(const char* key, const char* text) {
    if (!framework_ || !framework_->Prompt()) return;
    // Without a locale the English text is shown as given.
    const std::string message = framework_->Locale() ? framework_->Locale()->LocalizeString(key, text) : text;
    modMsgBox::ShowMessageBox(*framework_->Prompt(), message, ui::mb::OK, "");
}

// Does nothing unless the record uses FTP and no fetch was made since Init. The list is disabled
// and recoloured during the fetch, and the old colour is put back whether or not it succeeds.
void CImageSelectUI::RetrieveFileList() {
    if (!record_ || !list_ || vb::UCase(record_->TransferMethod()) != "FTP" || listRetrieved_) return;
    list_->Enabled(false);
    const std::int32_t colour = list_->BackColor();
    list_->BackColor(kRetrievingColour);
    list_->Refresh();
    bool go = record_->ValidConnection();
    if (!go) go = AskConnectionSettings();
    // The settings dialog may have run in between, and a list destroyed meanwhile has cleared
    // list_, hence the second test here and the one before the colour is restored.
    if (go && list_) {
        CConnection connection;
        ResetList();
        // Set before the fetch, so a failed attempt is not repeated on each opening. A user who
        // declines the settings never gets here and is asked again next time.
        listRetrieved_ = true;
        std::vector<std::string> names;
        std::int32_t n = 0;
        Try([&] { n = connection.QuickRetrieveFTPFileList(*record_, names); });
        if (n > 0) {
            for (const auto& name : names)
                if (!name.empty()) AddImageItem(name, "", 0, 0);
            // From here ListClick treats the entries as file names below the web root. ResetList
            // has removed the page pictures, so the two kinds do not mix.
            ftpList_ = true;
        }
        Try([&] { connection.CloseConnection(); });
        if (!record_->IsValid())
            ShowMessage("picFailedConnect",
                        "Sorry, the connection could not be established.  Please verify that the login and connection "
                        "information are correct.");
        if (list_ && list_->ListCount() > 0) list_->ListIndex(0);
    }
    if (!list_) return;
    list_->BackColor(colour);
    list_->Enabled(true);
}

void CImageSelectUI::ListClick() {
    if (!list_ || !record_) return;
    Try([&] {
        if (list_->ListCount() == 0) {
            ClearItems();
            return;
        }
        const int index = list_->ListIndex();
        if (index < 0) return;
        const std::int32_t id = list_->ItemData(index);
        // Row data that matches no item is ignored, since it would index outside items_.
        if (id < 1 || id > static_cast<std::int32_t>(items_.size())) return;
        const ImageItem item = items_[static_cast<std::size_t>(id - 1)];
        if (ftpList_) {
            // The server's listing gives no picture size, so the record's display size is left
            // alone; a page picture below brings its own.
            record_->SrcFileLocationName(modFileFunctions::JoinURL(record_->WebRoot(), item.FilePath));
        } else {
            record_->SrcFileLocationName(item.FilePath);
            record_->ShowHeight(static_cast<std::int16_t>(item.Height));
            record_->ShowWidth(static_cast<std::int16_t>(item.Width));
        }
        if (location_) location_->Text(record_->WebPathFor(record_->ResolveMethod()));
        // Raised last, when the record and the location box already hold the choice.
        ImageSelectedFromList.raise(record_->WebPathName(), record_->ShowWidth(), record_->ShowHeight());
    });
}

void CImageSelectUI::ChooseClick() {
    if (!record_ || !framework_) return;
    Try([&] {
        if (ftp_) {
            // CMediaFileInfo::ReadImageSize fills in a display size only while it is 0, so the
            // size of the former picture must not remain.
            record_->ShowHeight(0);
            record_->ShowWidth(0);
            if (!dialog_) return;
            const std::string filter =
                framework_->Locale() ? framework_->Locale()->LocalizeString("stdAllFilTyp", "All File Types") : "All File Types";
            bool chosen = record_->BrowseLocalFile(*dialog_, filter);
            // The dialog opens again until the file is accepted or the user cancels. Only error 1
            // is explained here, with the size limit; other errors lead straight back to the
            // dialog.
            while (chosen && record_->Error() != 0) {
                if (record_->Error() == 1) {
                    const std::string start =
                        framework_->Locale()
                            ? framework_->Locale()->LocalizeString(
                                  "picTooLg", "The selected file is too large to allow an upload.  The maximum size is ")
                            : "The selected file is too large to allow an upload.  The maximum size is ";
                    if (framework_->Prompt())
                        modMsgBox::ShowMessageBox(*framework_->Prompt(),
                                                  start + std::to_string(record_->MaxFileSizeK()) + "K.", ui::mb::OK, "");
                }
                chosen = record_->BrowseLocalFile(*dialog_, filter);
            }
            if (!chosen || dialog_->FileName.empty()) return;
            framework_->RaiseExecCommand(CMediaFileInfo::CommandName(1), "", 0);
            // Read after the upload command has been raised, so the box gets the address the
            // record holds by then.
            if (location_) location_->Text(record_->WebPathName());
            // The uploaded file is not a list entry, so no row stays selected. ListClick ignores a
            // negative index.
            if (list_) list_->ListIndex(-1);
        } else {
            framework_->RaiseExecCommand(CMediaFileInfo::CommandName(0), newSelectionCommand_, 0);
        }
    });
}

}  // namespace scrivane
