// CImageSelectUI.h - ties a dialog's location box, picture list, choose button, file dialog and
// preview control (each optional) to a media record, so that the dialog offers pictures to
// choose from: the page's pictures (the WDDX list) and, when the record transfers by FTP, the
// picture files of the FTP destination folder, fetched the first time the empty list is opened.
//
// Choosing an entry writes the picture into the record, puts its address in the location box and
// raises ImageSelectedFromList. The choose button lets the user pick a local file to upload (FTP)
// or asks the media feature for a selection made by the page. Each list entry stays tied to its
// own item whatever position a sorted list gives it. The dialog owns the controls; the object
// lets go of them when it ends or a control goes away.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/foundation/ImageChooser.h"
#include "platform/com/EventSource.h"

namespace platform::ui {
class ComboBox;
class CommandButton;
class CommonDialog;
class Control;
class TextBox;
}  // namespace platform::ui

namespace scrivane {

class CFramework;
class CMediaFileInfo;

class CImageSelectUI : public IImageChooser {
public:
    struct ImageItem {
        std::string FilePath;
        std::string Description;
        std::int32_t Width = 0;
        std::int32_t Height = 0;
        std::int16_t Id = 0;
    };

    CImageSelectUI() = default;
    ~CImageSelectUI() override;
    CImageSelectUI(const CImageSelectUI&) = delete;
    CImageSelectUI& operator=(const CImageSelectUI&) = delete;

    // Binds the controls and the record (the framework's "CMediaFileInfo" service when none is
    // given); false without a framework, or when a step failed.
    bool Init(CFramework* framework, platform::ui::TextBox* location, platform::ui::ComboBox* list,
              platform::ui::CommandButton* choose, platform::ui::CommonDialog* dialog, platform::ui::Control* preview,
              std::shared_ptr<CMediaFileInfo> record);
    bool Init(CFramework* framework, platform::ui::TextBox* location, platform::ui::ComboBox* list,
              platform::ui::CommandButton* choose, platform::ui::CommonDialog* dialog,
              platform::ui::Control* preview) override {
        return Init(framework, location, list, choose, dialog, preview, nullptr);
    }
    void UpdateInformation() override;
    bool IsFunctional() const override { return record_ != nullptr; }
    void ResetList();
    void AddImageItem(const std::string& path, const std::string& description, std::int32_t width, std::int32_t height);
    const std::string& NewSelectionCommand() const { return newSelectionCommand_; }
    void NewSelectionCommand(const std::string& command) override { newSelectionCommand_ = command; }
    bool ExternalSelect() const { return false; }
    bool Preview() const { return false; }
    std::string ImageDescription, ImageData, PreviewPath;
    // Fills the list from the record's FTP destination folder, once per object.
    void RetrieveFileList();
    const std::vector<ImageItem>& Items() const { return items_; }
    bool ListRetrieved() const { return listRetrieved_; }

    // name (the record's web path), width, height (the record's display size)
    platform::com::EventSource<const std::string&, std::int32_t, std::int32_t> ImageSelectedFromList;

private:
    void ClearItems();
    void AddPageImages();
    void ListClick();
    void ChooseClick();
    bool AskConnectionSettings();
    void ShowMessage(const char* key, const char* text);
    void ReleaseControls();

    platform::ui::TextBox* location_ = nullptr;
    platform::ui::ComboBox* list_ = nullptr;
    platform::ui::CommandButton* choose_ = nullptr;
    platform::ui::CommonDialog* dialog_ = nullptr;
    platform::ui::Control* preview_ = nullptr;
    std::shared_ptr<CMediaFileInfo> record_;
    CFramework* framework_ = nullptr;
    std::string newSelectionCommand_;
    bool ftp_ = false;
    bool listRetrieved_ = false;
    bool ftpList_ = false;
    std::vector<ImageItem> items_;
    std::vector<std::function<void()>> disconnect_;
};

}  // namespace scrivane
