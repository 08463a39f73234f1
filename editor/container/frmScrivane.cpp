// frmScrivane.cpp - the container program's window: the page that embeds the editor control.
#include "editor/container/frmScrivane.h"
#include "editor/container/SchemaReport.h"

#include <filesystem>
#include <system_error>

#include "editor/cleaning/MSWord.h"
#include "editor/container/SiteSession.h"
#include "editor/control/DhtmlEdit.h"
#include "editor/control/DhtmlEditHost.h"
#include "editor/features/EditorFeatures.h"
#include "editor/foundation/DocumentFile.h"
#include "editor/media/CAutoUploadService.h"
#include "editor/media/CMediaUpload.h"
#include "editor/foundation/EditorClasses.h"
#include "editor/foundation/FileFunctions.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/MsgBox.h"
#include "platform/asp/UrlCoding.h"
#include "platform/com/Ascii.h"
#include "platform/com/Dispatch.h"
#include "platform/com/PassedOver.h"
#include "platform/fso/WholeFile.h"
#include "platform/net/HttpClient.h"

namespace scrivane::container {

namespace fs = std::filesystem;
using platform::com::Variant;

namespace {

// The page's location object, as the control reads it from its parent document.
class PageLocation : public platform::com::Dispatch {
public:
    explicit PageLocation(const std::string& href) : href_(href) {
        std::string scheme, host, port, path, query;
        modFileFunctions::ParseURL(href, scheme, host, port, path, query);
        protocol_ = scheme;
        hostname_ = host;
        port_ = port;
        pathname_ = path;
    }
    std::string typeName() const override { return "Location"; }
    Variant get(std::string_view name) override {
        if (platform::com::iequals(name, "href")) return Variant(href_);
        if (platform::com::iequals(name, "Hostname")) return Variant(hostname_);
        if (platform::com::iequals(name, "Port")) return Variant(port_);
        if (platform::com::iequals(name, "Protocol")) return Variant(protocol_);
        if (platform::com::iequals(name, "PathName")) return Variant(pathname_);
        return Dispatch::get(name);
    }

private:
    std::string href_, protocol_, hostname_, port_, pathname_;
};

class PageDocument : public platform::com::Dispatch {
public:
    explicit PageDocument(const std::string& href, std::string cookie = {})
        : location_(std::make_shared<PageLocation>(href)), cookie_(std::move(cookie)) {}
    std::string typeName() const override { return "HTMLDocument"; }
    Variant get(std::string_view name) override {
        if (platform::com::iequals(name, "Location")) return Variant(location_);
        // The page's cookies: the site's session, when the page is one of a site.
        if (platform::com::iequals(name, "cookie")) return Variant(cookie_);
        return Dispatch::get(name);
    }

private:
    std::shared_ptr<PageLocation> location_;
    std::string cookie_;
};

// The page's own address: the document's address, or the file's as a file URL.
std::string PageAddress(const std::string& document) {
    if (IsWebAddress(document)) return document;
    std::error_code ec;
    fs::path p = fs::absolute(document, ec);
    return "file://" + p.lexically_normal().string();
}

}  // namespace

bool IsWebAddress(const std::string& text) {
    auto starts = [&](const char* prefix) { return platform::com::startsWithNoCase(text, 0, prefix); };
    return starts("http://") || starts("https://");
}

std::string DefaultConfiguration(const std::string& programFolder) {
    const fs::path own = fs::path(programFolder) / "scrivane.xml";
    std::error_code ec;
    return fs::is_regular_file(own, ec) ? own.string() : std::string("Default");
}

frmScrivane::frmScrivane(platform::ui::MessageLoop& loop, ContainerOptions options, ScrivaneEnvironment env)
    : Form(loop), options_(std::move(options)), env_(std::move(env)) {
    Caption("Scrivane - " + options_.document);
    env_.confirmReplace = [this] { return ConfirmReplace(); };
    if (!options_.saveAs.empty()) saveTarget_ = options_.saveAs;
    else if (!IsWebAddress(options_.document)) saveTarget_ = options_.document;
    Move(0, 0, 12000, 8250);
    host_ = std::make_unique<platform::ui::ControlHost>(*this);
    registerEditorFeatures(CEditorClasses::Instance());
    registerScrivane(*host_, env_);
    host_->ParentObject(std::make_shared<PageDocument>(PageAddress(options_.document)), "HTMLDocument");
    OnResize.connect([this] { layout(); });
    OnQueryUnload.connect([this](std::int16_t& cancel, std::int16_t mode) {
        // The close box asks like Close; Close has asked already when it unloads.
        if (mode != platform::ui::unloadmode::FormCode && !ConfirmClose()) {
            cancel = 1;
            return;
        }
        if (BeforeEditorEnds) BeforeEditorEnds();
        if (editor_) editor_->Terminate();
    });
}

frmScrivane::~frmScrivane() = default;

void frmScrivane::fail(const std::string& message) {
    lastError_ = message;
    modMsgBox::ShowMessageBox(*env_.prompt, message, 48, "Scrivane");
}

bool frmScrivane::readDocument(std::string& text) {
    if (IsWebAddress(options_.document)) {
        platform::net::HttpClient client;
        platform::net::HttpRequest request;
        request.url = options_.document;
        request.followRedirects = true;
        // A document from an address is held to what a file may hold to be edited.
        request.maxBodyBytes = static_cast<std::int64_t>(platform::fso::kLargestEditable);
        auto response = client.send(request);
        if (!response.ok()) {
            fail("The document could not be fetched: " + response.errorText);
            return false;
        }
        if (response.status != 200) {
            fail("The document could not be fetched: the server answered " + std::to_string(response.status) + " " +
                 response.statusText + ".");
            return false;
        }
        text = response.body;
        return true;
    }
    std::string error;
    if (!modDocumentFile::ReadDocumentFile(options_.document, text, error)) {
        fail("The document " + options_.document + " could not be opened: " + error + ".");
        return false;
    }
    return true;
}

void frmScrivane::holdFile(const std::string& file) {
    saveTarget_ = file;
    Caption("Scrivane - " + file);
}

bool frmScrivane::Open() {
    std::string text;
    if (!readDocument(text)) return false;
    lastKnown_ = text;
    std::string pictures;
    if (!OpenSite(pictures)) return false;
    // The page's object tag: the control's parameters.
    platform::ui::PropertyBag bag;
    // A configuration file is given to the control as the page gives it: an address.
    std::string config = options_.config;
    std::error_code ec;
    // The editor's own files (the spelling mark's picture) lie beside a configuration file.
    std::string srcPath;
    if (!config.empty() && !IsWebAddress(config) && fs::is_regular_file(config, ec)) {
        srcPath = PageAddress(fs::absolute(config, ec).parent_path().string());
        config = PageAddress(config);
    }
    bag.WriteProperty("Config", Variant(config), Variant("Default"));
    bag.WriteProperty("SrcPath", Variant(srcPath), Variant(""));
    bag.WriteProperty("Locale", Variant(options_.locale), Variant(""));
    bag.WriteProperty("BaseURL", Variant(options_.baseURL), Variant(""));
    // The site's pictures, offered by the picture dialog's list, as the editing page hands them.
    bag.WriteProperty("WDDX", Variant(pictures), Variant(""));
    ShowStyleSheet();
    editor_ = static_cast<Scrivane*>(&host_->Add(kScrivaneProgId, "Scrivane1", nullptr, &bag));
    editor_->onexeccommand.connect(
        [this](const std::string& c, const std::string& t, std::int32_t d) { PageCommand(c, t, d); });
    layout();
    // Given before start-up, the document is inserted once the control is ready.
    editor_->setDocument(text);
    Load();
    editor_->Show();
    return true;
}

void frmScrivane::ShowStyleSheet() {
    if (options_.styleSheet.empty()) return;
    // The sheet only shows the document as the site will: it is given to the editing component
    // as a sheet to show, not linked into the document, so a save writes nothing of it.
    const std::string sheet = IsWebAddress(options_.styleSheet) ? options_.styleSheet : PageAddress(options_.styleSheet);
    OnControlAdded.connect([sheet](platform::ui::Control& control) {
        if (auto* edit = dynamic_cast<DhtmlEditHost*>(&control)) edit->Component()->setShownStyleSheets({sheet});
    });
}

bool frmScrivane::OpenSite(std::string& pictures) {
    if (options_.site.empty()) return true;
    std::string error;
    if (!OpenSiteSession({options_.site, options_.user, options_.password, options_.session}, siteCookie_, error)) {
        fail(error);
        return false;
    }
    // The pictures belong to one site of the installation: without its code there is no list.
    if (!options_.siteCode.empty() && !FetchSitePictures(options_.site, options_.siteCode, siteCookie_, pictures, error)) {
        fail(error);
        return false;
    }
    // The page is one of the site: its address (the one given, else the site's root) and the
    // session's cookie, which the control hands to its transfers to that host.
    const std::string href = !options_.baseURL.empty() ? options_.baseURL : SiteRoot(options_.site) + "/";
    host_->ParentObject(std::make_shared<PageDocument>(href, siteCookie_), "HTMLDocument");
    return true;
}

void frmScrivane::ConnectSite(bool uploads) {
    if (options_.site.empty() || !editor_) return;
    // As the site's own editing page sets it up: the automatic upload posts to the site's receive
    // page, into the site's picture folder when its code is given. Held, it uploads nothing.
    try {
        CAutoUploadService* service = UploadService();
        if (!service) return;
        std::string page = SiteReceivePage(options_.site);
        if (!options_.siteCode.empty()) page += "?site=" + platform::asp::urlEncode(options_.siteCode);
        service->MethodSetting(uploads ? page : std::string("NONE"));
    } catch (const std::exception&) {
        platform::com::passOver("the upload method stays as it was");
    }
}

CAutoUploadService* frmScrivane::UploadService() const {
    auto media = std::dynamic_pointer_cast<CMediaUpload>(editor_->Features()->Item("mediafiles"));
    return media ? media->UploadService() : nullptr;
}

bool frmScrivane::HoldsLocalPictures(const std::string& text) const {
    CAutoUploadService* service = options_.site.empty() || !editor_ ? nullptr : UploadService();
    auto transfer = service ? service->TransferObject() : nullptr;
    if (!transfer) return false;
    try {
        return !transfer->FindLocalFiles(text, "|").empty();
    } catch (const std::exception&) {
        return false;
    }
}

std::string frmScrivane::ReadForSaving(std::string& notice) {
    if (options_.site.empty()) return editor_->getDocument();
    // A session the site no longer knows would only have every upload refused: the page is read
    // without uploading, its pictures stay the files of this computer, and the user is told.
    std::string gone;
    const bool alive = SiteSessionAlive(options_.site, siteCookie_, gone);
    ConnectSite(alive);
    const std::string text = editor_->getDocument();
    ConnectSite(true);
    // The session may also end while the pictures go up: what did not reach the site is named
    // by its file still, and the same sentence says why.
    if (alive && HoldsLocalPictures(text)) SiteSessionAlive(options_.site, siteCookie_, gone);
    if (!gone.empty() && HoldsLocalPictures(text))
        notice = "The page was saved, but its pictures were not uploaded. " + gone +
                 " The pictures stay in the page as files of this computer: open the page again with that login and "
                 "save it to upload them.";
    return text;
}

void frmScrivane::layout() {
    if (editor_) editor_->Move(0, 0, Width(), Height());
}

void frmScrivane::PageCommand(const std::string& cmd, const std::string& text, std::int32_t data) {
    if (!editor_) return;
    if (cmd == "initialize" && !answered_) {
        answered_ = true;
        editor_->ExecCommand("ready", "", 0);
        ConnectSite(true);
    } else if ((cmd == "cmdopen" || cmd == "cmdsaveas") && data == 1 && !text.empty()) {
        // The editor opened or wrote that file (the standard feature tells it so).
        holdFile(text);
        std::string error;
        if (!modDocumentFile::ReadDocumentFile(text, lastKnown_, error)) lastKnown_.clear();
    } else if (cmd == "cmdsave") {
        Save();
    } else if (cmd == "cmdclose") {
        if (ConfirmClose()) Loop()->Post([this] { Unload(); });
    }
}

bool frmScrivane::TakeBackFromWordProcessor(bool close) {
    auto word = editor_ && editor_->Features()
                    ? std::dynamic_pointer_cast<CMSWord>(editor_->Features()->Item("msword"))
                    : nullptr;
    return !word || word->TakeBack(close);
}

bool frmScrivane::ConfirmClose() { return ConfirmDocumentGoes("Close anyway?"); }

bool frmScrivane::ConfirmReplace() { return ConfirmDocumentGoes("Open another document anyway?"); }

bool frmScrivane::ConfirmDocumentGoes(const std::string& anyway) {
    // The page out in the word processor comes back first, so that its edits are not lost.
    if (editor_ && !TakeBackFromWordProcessor(true)) {
        const std::int32_t answer = modMsgBox::ShowMessageBox(
            *env_.prompt, "The word processor does not give the document back: the edits made there would be lost. " + anyway,
            platform::ui::mb::YesNo | platform::ui::mb::IconExclamation, "Scrivane");
        if (answer != platform::ui::button::Yes) return false;
    }
    if (!editor_ || !editor_->IsDirty()) return true;
    const std::string& file = saveTarget_.empty() ? options_.document : saveTarget_;
    const std::string name = file.substr(file.find_last_of('/') + 1);
    const std::int32_t answer = modMsgBox::ShowMessageBox(
        *env_.prompt, "Do you want to save the changes to " + name + "?", platform::ui::mb::YesNoCancel | platform::ui::mb::IconExclamation,
        "Scrivane");
    if (answer == platform::ui::button::Yes) return Save();
    return answer == platform::ui::button::No;
}

bool frmScrivane::Save() {
    const std::string target = SaveTarget();
    if (target.empty()) {
        fail("A document read over HTTP is saved only to a file given with --save-as.");
        return false;
    }
    // While the word processor holds the page, its text is the document's.
    if (!TakeBackFromWordProcessor(false)) {
        fail("The word processor did not give the document back; nothing was saved. " + target + " is as it was.");
        return false;
    }
    // The pictures of a site's page go to the site as the document is read for saving.
    std::string notice;
    const std::string text = ReadForSaving(notice);
    if (!editor_->DocumentReadError().empty()) {
        fail("The document was not saved: " + editor_->DocumentReadError() + ". " + target + " is as it was.");
        return false;
    }
    std::string error;
    // An XML document is written only as XML: a text no reader takes would lose the document.
    if (const std::string why = XmlReadBreak(*editor_, text, lastKnown_); !why.empty()) {
        if (editor_->Framework() && editor_->Framework()->HasEditor()) editor_->Framework()->Editor()->MarkModified();
        fail("The document was not saved: its text would not read back as XML (" + why + "). " + target + " is as it was.");
        return false;
    }
    if (!modDocumentFile::SaveDocumentFile(target, text, error)) {
        // The read marked the document saved: it is not, and Close must still offer to save it.
        if (editor_->Framework() && editor_->Framework()->HasEditor()) editor_->Framework()->Editor()->MarkModified();
        fail("The document could not be written to " + target + ": " + error + ".");
        return false;
    }
    ++saves_;
    if (!notice.empty())
        modMsgBox::ShowMessageBox(*env_.prompt, notice, platform::ui::mb::OK | platform::ui::mb::IconExclamation, "Scrivane");
    // Saved all the same: the user learns what the document breaks of its schema.
    if (const std::string why = SchemaBreak(*editor_, text, lastKnown_); !why.empty())
        modMsgBox::ShowMessageBox(*env_.prompt, why, platform::ui::mb::OK | platform::ui::mb::IconExclamation, "Scrivane");
    lastKnown_ = text;
    return true;
}

}  // namespace scrivane::container
