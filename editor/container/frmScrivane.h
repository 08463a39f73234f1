// frmScrivane.h - the window of the container program scrivane, which plays the page that embeds
// the editor control: it creates the control, passes it its properties (configuration file,
// locale, base URL, style sheet), answers its start-up handshake, hands it the document (a file,
// or an address fetched over HTTP) and, on the page commands the control raises, takes the
// document back and writes it (cmdsave) or closes (cmdclose).
//
// The form is a model like every other: tests drive it headless on a test message loop; the
// program shows it in Qt (ScrivaneWindow puts the toolbar and editing views into its controls).
// Saving writes the whole file or nothing (modDocumentFile: through a link, with the file's
// permissions), and only the text read from the editor: a read that fails saves nothing. A
// document read over HTTP is saved only to the file named by SaveAs. After the editor's Open or
// Save As, the window's title names the file the editor then holds and Save writes there. While
// the page is out in the word processor, Save and Close take its text back from there first.
// For a site's page, the save first uploads the page's local pictures and names each by its
// address on the site; when the site no longer knows the session (it expired, or the site
// restarted) nothing is uploaded, the page is saved with its pictures as files of this computer,
// and a message says so and how to upload them.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "editor/control/Scrivane.h"
#include "platform/ui/ControlHost.h"
#include "platform/ui/Form.h"
#include "platform/ui/Prompt.h"

namespace scrivane {
class CAutoUploadService;
}

namespace scrivane::container {

struct ContainerOptions {
    std::string document;    // a file path or an http(s) address
    std::string config;      // the editor configuration; the program's own file by default
    std::string locale;      // a locale file or folder URL
    std::string baseURL;     // against which the document's relative addresses resolve
    std::string styleSheet;  // a style sheet to show the document with
    std::string saveAs;      // where a save writes; the document's own file by default
    // The served site the page belongs to: its address, and the administrator's login (a name
    // with its password) or session there; its pictures are uploaded to it (SiteSession.h).
    std::string site;
    std::string siteCode;    // the site's two-digit code: its picture folder takes the uploads, its pictures are listed
    std::string user;
    std::string password;
    std::string session;
};

class frmScrivane : public platform::ui::Form {
public:
    frmScrivane(platform::ui::MessageLoop& loop, ContainerOptions options, ScrivaneEnvironment env = {});
    ~frmScrivane() override;

    // Reads the document and creates the control with its properties; false (with the reason in
    // LastError, also shown in a box) when the document cannot be read.
    bool Open();
    Scrivane& Editor() const { return *editor_; }
    const std::string& LastError() const { return lastError_; }
    // Writes the control's document to the save target; false with LastError on a failure, and
    // the target is then as it was.
    bool Save();
    // The file a save writes ("" for a document read over HTTP without SaveAs).
    std::string SaveTarget() const { return saveTarget_; }
    int Saves() const { return saves_; }

    // The page's handler of the control's events. cmdclose unloads the form at the loop's next
    // turn, so the click that asked for it has returned first; a changed document is offered for
    // saving first (so is it when the window's close box is used).
    void PageCommand(const std::string& cmd, const std::string& text, std::int32_t data);

    // Run when the form is closing, just before the control is ended: views of the control's
    // hosted controls go first.
    std::function<void()> BeforeEditorEnds;

    // True when the window may close: the document is unchanged, or the user saved it (and the
    // save worked) or chose not to; Cancel keeps the window.
    bool ConfirmClose();
    // The same question before the editor opens another document in place of this one (the
    // control asks it of the page); false keeps the document as it is.
    bool ConfirmReplace();

private:
    // The question of both: the page out in the word processor comes back first (`anyway` asks
    // whether to go on when it does not), then a changed document is offered for saving.
    bool ConfirmDocumentGoes(const std::string& anyway);
    void layout();
    // The --stylesheet sheet, shown with the document and never saved into it.
    void ShowStyleSheet();
    // The site's session taken before the control is made, with the packet of the site's
    // pictures when its code is given; the control's uploads sent to the site's receive page
    // once it is ready, or held (nothing uploaded).
    bool OpenSite(std::string& pictures);
    void ConnectSite(bool uploads);
    CAutoUploadService* UploadService() const;
    // The document as a save writes it: for a site's page with its local pictures uploaded, or
    // left as local files (with the reason in `notice`) when the site no longer takes them.
    std::string ReadForSaving(std::string& notice);
    bool HoldsLocalPictures(const std::string& text) const;
    bool readDocument(std::string& text);
    void fail(const std::string& message);
    // The editor now holds this file: the title names it and Save writes there.
    void holdFile(const std::string& file);
    // The page's text back from the word processor while it is out there (see CMSWord::TakeBack).
    bool TakeBackFromWordProcessor(bool close);

    ContainerOptions options_;
    ScrivaneEnvironment env_;
    std::unique_ptr<platform::ui::ControlHost> host_;
    Scrivane* editor_ = nullptr;
    std::string lastError_;
    std::string saveTarget_;
    std::string siteCookie_;
    // The document's text when it was opened or last saved: what a save's schema report
    // compares with.
    std::string lastKnown_;
    bool answered_ = false;
    int saves_ = 0;
};

// The program's own configuration, beside the program (scrivane.xml), or the built-in one.
std::string DefaultConfiguration(const std::string& programFolder);
// True for an http or https address.
bool IsWebAddress(const std::string& text);

}  // namespace scrivane::container
