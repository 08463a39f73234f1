// frmInternalSelectMediaFile_preview.cpp - the picture dialog's preview: its states, local and
// remote previews with the picture's size learnt, the page written for the web browser control,
// the timer that delays refreshes and polls the browser, and the progress bar.
#include <filesystem>
#include <fstream>

#include "editor/foundation/FileFunctions.h"
#include "editor/control/StepRunner.h"
#include "editor/foundation/Framework.h"
#include "editor/foundation/HttpGetFile.h"
#include "editor/media/CMediaFileInfo.h"
#include "editor/media/MediaLocalPath.h"
#include "editor/media/frmInternalSelectMediaFile.h"
#include "platform/com/Variant.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/Strings.h"

namespace scrivane {

namespace fs = std::filesystem;
namespace vb = platform::vb;
using steps::Try;

namespace {

// Shows the chosen picture in a web browser control by writing a small HTML page into a temporary
// folder and navigating to it. PreviewFile points the record at the picture, and ShowPreview then
// refreshes at once or waits until the browser is idle. Delayed refreshes come through
// SchedulePreviewRefresh, and both routes end in RefreshPreview, which has BuildPreviewPage write
// the page. One timer, TimerRetreiveList, serves the refresh delay and the browser poll, and the
// flags refreshPending_ and waitForBrowser_ tell TimerTick which job a tick belongs to.
constexpr int kRefreshDelayMs = 750;
constexpr int kBrowserPollMs = 500;
constexpr const char* kPreviewPage = "scrvpreviewxyz.htm";
// The document model holds its text as UTF-8, and the page is written so.
constexpr const char* kDocumentCharset = "utf-8";

// Val takes the leading number, so "120px" gives 120 and text without a number gives 0. A number
// too large for 16 bits, such as 40000, makes CInt throw and also ends as 0.
std::int16_t pixelsOf(const std::string& text) {
    try {
        return vb::CInt(platform::com::Variant(vb::Val(text)));
    } catch (...) {
        return 0;
    }
}

}  // namespace

// Switches the controls only; the timer and its flags are untouched, so a wait in progress
// survives a change of state. The progress bar is hidden on each change and comes back with the
// next BrowserProgress call.
void frmInternalSelectMediaFile::SetPreviewState(int state) {
    ProgressBar1.Visible(false);
    previewState_ = state;
    switch (state) {
        case PreviewNone:
            ImagePreview.Visible(false);
            ClickForPreviewLabel.Visible(false);
            PreviewWaitLabel.Visible(false);
            break;
        case PreviewOffered:
            ImagePreview.Visible(false);
            ClickForPreviewLabel.Visible(true);
            ClickForPreviewLabel.Refresh();
            PreviewWaitLabel.Visible(false);
            cmdOK.Default(false);
            // Enter now asks for the preview instead of closing the dialog; PreviewShown gives the
            // default back to cmdOK.
            ClickForPreviewLabel.Default(true);
            break;
        case PreviewWaiting:
            ImagePreview.Visible(true);
            ClickForPreviewLabel.Visible(false);
            PreviewWaitLabel.Visible(true);
            PreviewWaitLabel.Refresh();
            break;
        case PreviewShown:
            ImagePreview.Visible(true);
            ClickForPreviewLabel.Visible(false);
            PreviewWaitLabel.Visible(true);
            PreviewWaitLabel.Refresh();
            // The wait label goes away only if the browser control reads back as visible;
            // otherwise the label stays up in its place.
            if (ImagePreview.Visible()) PreviewWaitLabel.Visible(false);
            ClickForPreviewLabel.Default(false);
            cmdOK.Default(true);
            break;
        default: break;
    }
}

// Downloads the remote file, makes the record look local while use runs, then turns it back to the
// remote location. The measured FileSize is left on the record.
void frmInternalSelectMediaFile::WithRemoteCopy(const std::string& location, const std::function<void()>& use) {
    if (!record_) return;
    CMediaFileInfo& r = *record_;
    CHttpGetFile fetcher;
    std::string dir;
    fetcher.GetLocalFileDirectory(dir);
    // Only a copy of this file: nothing else in the folder is replaced or deleted.
    const std::string temp = media::FileSystemPath(modFileFunctions::JoinURL(dir, r.FileProperName()));
    std::error_code ec;
    auto removeCopy = [&] {
        if (!temp.empty() && fetcher.IsDownloadedFile(temp)) fs::remove(temp, ec);
    };
    removeCopy();
    Try([&] {
        fs::create_directories(dir, ec);
        fetcher.GetFile(r.FullRemotePath(), temp, false);
        r.IsLocal(true);
        r.SrcFileLocationName(temp);
        const std::int64_t length = media::LocalFileLength(temp);
        // A negative length means the file could not be measured and is stored as 0.
        r.FileSize(length < 0 ? 0 : static_cast<std::int32_t>(length));
        use();
    });
    // A separate step, so the record returns to its remote location even when the download or use
    // fails.
    Try([&] {
        r.IsLocal(false);
        r.SrcFileLocationName(location);
    });
    removeCopy();
}

void frmInternalSelectMediaFile::PreviewFile(const std::string& path, bool reset) {
    if (!record_) return;
    CMediaFileInfo& r = *record_;
    const std::string method = vb::UCase(r.TransferMethod());
    if (path.empty()) {
        Try([&] { ShowPreview(); });
    } else if (IsLocalPath(path) || method == "FILE" || method == "AUTO" || method == "POST") {
        Try([&] {
            r.IsLocal(true);
            r.SrcFileLocationName(path);
            const std::int64_t length = media::LocalFileLength(path);
            r.FileSize(length < 0 ? 0 : static_cast<std::int32_t>(length));
        });
        // Needs the local location set just above, and runs before ShowPreview so the page is
        // built after the size boxes are handled.
        Try([&] { ShowSizeBoxes(reset); });
        Try([&] { ShowPreview(); });
    } else {
        Try([&] {
            ImagePreview.Navigate2("about:blank");
            ImagePreview.Visible(true);
            ImagePreview.Refresh();
        });
        // A percentage is read as that many pixels here.
        const std::int16_t w = pixelsOf(txtWidth.Text());
        const std::int16_t h = pixelsOf(txtHeight.Text());
        r.ShowWidth(w);
        r.ShowHeight(h);
        Try([&] { ShowPreview(); });
        Try([&] {
            r.IsLocal(false);
            r.SrcFileLocationName(path);
        });
        // A width or height that was already typed wins over reset: with 200 in the width box,
        // ShowSizeBoxes gets false.
        WithRemoteCopy(path, [&] { ShowSizeBoxes(w != 0 || h != 0 ? false : reset); });
    }
    SetPreviewState(PreviewShown);
}

// Called again by TimerTick once the browser is idle, so a first call that finds it hidden or busy
// finishes later. The source is tested only for being empty; the page itself is built from the
// record.
void frmInternalSelectMediaFile::ShowPreview() {
    if (!record_) return;
    CMediaFileInfo& r = *record_;
    const std::string source = r.IsLocal() ? r.SrcFileLocationName() : r.ResolveDocumentPath(r.SrcFileLocationName());
    if (source.empty()) {
        ImagePreview.Visible(false);
        return;
    }
    if (ImagePreview.Visible() && !ImagePreview.Busy()) {
        RefreshPreview();
        return;
    }
    if (!ImagePreview.Visible()) ImagePreview.Visible(true);
    WaitForBrowser();
}

void frmInternalSelectMediaFile::WaitForBrowser() {
    SetPreviewState(PreviewWaiting);
    // Stopping the timer before setting the interval starts a full 500 ms poll, whatever delay was
    // running.
    TimerRetreiveList.Enabled(false);
    TimerRetreiveList.Interval(kBrowserPollMs);
    waitForBrowser_ = true;
    TimerRetreiveList.Enabled(true);
}

void frmInternalSelectMediaFile::TimerTick() {
    if (refreshPending_) {
        TimerRetreiveList.Enabled(false);
        // Cleared before the refresh, because BuildPreviewPage reads this flag to decide whether
        // it must stop the timer.
        refreshPending_ = false;
        RefreshPreview();
    } else if (waitForBrowser_) {
        // The timer stays enabled here, so the next tick asks again.
        if (ImagePreview.Busy()) return;
        TimerRetreiveList.Enabled(false);
        waitForBrowser_ = false;
        ShowPreview();
    } else {
        TimerRetreiveList.Enabled(false);
    }
}

// Gathers quick changes into one refresh: calls at 0, 300 and 600 ms restart the delay each time,
// and the page is rebuilt at about 1350 ms.
void frmInternalSelectMediaFile::SchedulePreviewRefresh() {
    if (!ImagePreview.Visible() || fillingSizes_) return;
    if (refreshPending_) {
        TimerRetreiveList.Enabled(false);
        TimerRetreiveList.Interval(kRefreshDelayMs);
        TimerRetreiveList.Enabled(true);
    } else if (!TimerRetreiveList.Running()) {
        refreshPending_ = true;
        TimerRetreiveList.Interval(kRefreshDelayMs);
        TimerRetreiveList.Enabled(true);
    } else {
        // The timer is busy polling the browser, and taking it over would lose that wait, so the
        // refresh happens now.
        RefreshPreview();
    }
}

void frmInternalSelectMediaFile::RefreshPreview() {
    if (!ImagePreview.Visible()) return;
    const std::string page = BuildPreviewPage();
    Try([&] { ImagePreview.Navigate2(page); });
}

std::string frmInternalSelectMediaFile::LocalTempPath(const std::string& name) const {
    CHttpGetFile fetcher;
    std::string dir;
    fetcher.GetLocalFileDirectory(dir);
    return media::FileSystemPath(modFileFunctions::JoinURL(dir, name));
}

// Returns what the browser should open: the written page, or the picture itself when the record
// yields no HTML. The record's sizes and resolution settings are changed for the page and put back
// afterwards.
std::string frmInternalSelectMediaFile::BuildPreviewPage() {
    const bool pending = refreshPending_;
    if (pending) TimerRetreiveList.Enabled(false);
    StoreDialogValues();
    // Stops the timer again in case storing the values restarted it; the page being built already
    // covers the pending refresh.
    if (pending) TimerRetreiveList.Enabled(false);
    const std::string page = LocalTempPath(kPreviewPage);
    if (!record_) return page;
    CMediaFileInfo& r = *record_;
    const std::int16_t savedWidth = r.ShowWidth(), savedHeight = r.ShowHeight();
    std::string html;
    Try([&] {
        // A size of 0 means none was chosen, so the page uses the image's own: ShowWidth 0 with
        // ImageWidth 640 writes 640, and the record gets its 0 back below.
        if (r.ShowWidth() == 0) r.ShowWidth(r.ImageWidth());
        if (r.ShowHeight() == 0) r.ShowHeight(r.ImageHeight());
        const std::string method = r.ResolveMethod();
        const bool resolution = r.EnablePathResolution();
        r.EnablePathResolution(true);
        // The page lies in the temporary folder, where a relative reference would point to the
        // wrong place, so the full one is forced.
        r.ResolveMethod("FULL");
        // Has its own Try so that the two settings are restored even if building the HTML fails.
        Try([&] { html = r.RetrieveHTMLStringEx(false, r.IsLocal()); });
        r.ResolveMethod(method);
        r.EnablePathResolution(resolution);
    });
    std::string result = page;
    if (html.empty()) {
        result = r.IsLocal() ? media::FileSystemPath(r.SrcFileLocationName()) : r.FullRemotePath();
    } else {
        Try([&] {
            const std::string body = "<body>\r\n<p>" + html + "</p>\r\n</body>";
            std::string text = "<html><head>\r\n";
            text += std::string("<meta http-equiv=Content-Type content=\"text/html; charset=") + kDocumentCharset + "\">\r\n";
            text += "<meta HTTP-EQUIV=\"nocache\">\r\n<title></title>\r\n</head>\r\n" + body + "</html>";
            std::error_code ec;
            fs::create_directories(fs::path(page).parent_path(), ec);
            // Written beside the page and moved over it, so the browser never reads half a page.
            const std::string part = page + ".part";
            {
                // The inner block closes the stream before the rename, since Windows refuses to
                // move a file that is still open for writing. Binary mode keeps the line ends as
                // written.
                std::ofstream out(part, std::ios::binary | std::ios::trunc);
                out << text << "\r\n";
                if (!out) return;
            }
            fs::rename(part, page, ec);
        });
    }
    r.ShowWidth(savedWidth);
    r.ShowHeight(savedHeight);
    return result;
}

// With a maximum of 1000, a progress of 250 moves the bar to 250, while 0 or 1000 leaves its value
// alone. A maximum of 0 or less gives no scale and is ignored.
void frmInternalSelectMediaFile::BrowserProgress(std::int32_t progress, std::int32_t maximum) {
    if (maximum <= 0) return;
    Try([&] {
        if (progress < maximum) {
            ProgressBar1.Visible(true);
            ProgressBar1.Refresh();
        }
        // The range must be set before the value, which is checked against it below.
        if (ProgressBar1.Max() != maximum) {
            ProgressBar1.Min(0);
            ProgressBar1.Max(maximum);
            ProgressBar1.Visible(true);
        }
        if (ProgressBar1.Min() < progress && progress < ProgressBar1.Max()) {
            ProgressBar1.Value(progress);
            ProgressBar1.Refresh();
        }
    });
}

}  // namespace scrivane
