// FrameworkCapture_test.cpp - the capture of local files: the upload service's own collection by
// transfer method, and the word processor's temporary pictures copied under their titles and
// registered for upload in place of the originals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "editor/foundation/Framework.h"
#include "editor/foundation/tests/MediaFileInfoDouble.h"
#include "editor/foundation/tests/RecordedLog.h"

using namespace scrivane;
namespace fs = std::filesystem;

namespace {

using scrivane::testing::CMediaFileInfo;
using scrivane::testing::Log;

// Stands in for the upload service: it answers from fields the tests set and writes each request
// to a log, except the query for the transfer method. The tests then compare that log in order.
class CAutoUploadService : public CServiceBase, public IAutoUploadService {
public:
    std::string method = "NONE";
    // A flat list of pairs, a path followed by its description, so entries must be added two at a
    // time.
    std::vector<std::string> waiting;
    bool changes = false;
    Log calls;
    std::string TransferMethod() override { return method; }
    // Only the first flag is logged, and none of the references is written to, so a change in the
    // HTML cannot come from here. The log also shows whether a media record was passed in.
    bool UploadLocalFiles(std::string&, IService* media, std::int16_t& f1, std::int16_t&, std::int16_t&) override {
        calls.push_back(std::string("Upload ") + (media ? "with record" : "without record") + " " + std::to_string(f1));
        return changes;
    }
    // The mask is logged but not applied; the caller gets the whole list whatever it asks for.
    std::vector<std::string> FilesWithStatus(std::int32_t mask) override {
        calls.push_back("FilesWithStatus " + std::to_string(mask));
        return waiting;
    }
    void ReplaceLocalFile(std::string& html, const std::string& oldName, const std::string& description,
                          const std::string& newName) override {
        calls.push_back("Replace " + oldName + " (" + description + ") -> " + newName);
        // The search resumes after the inserted name. A new name that contains the old one, such
        // as /m/a.png for a.png, would otherwise be found again without end.
        for (auto at = html.find(oldName); at != std::string::npos; at = html.find(oldName, at + newName.size()))
            html.replace(at, oldName.size(), newName);
    }
};
// The word processor is reduced to the two things the capture tests look at: where its temporary
// files lie and whether it was told to quit.
class FakeWord : public IWordProcessor {
public:
    explicit FakeWord(std::string folder) : folder_(std::move(folder)) {}
    std::string TemporaryFileFolder() override { return folder_; }
    void Quit() override { quit = true; }
    bool quit = false;

private:
    std::string folder_;
};

struct CaptureFixture : ::testing::Test {
    // The process id and test name keep parallel runs apart. This member must stay ahead of
    // wordTemp and media, which are built from it in declaration order.
    fs::path dir = fs::temp_directory_path() /
                   ("scrv-capture-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path wordTemp = dir / "wordtemp";
    fs::path media = dir / "media";
    std::string oldTemp;
    // Tells an unset TEMP from an empty one, so that TearDown can restore either state exactly.
    bool hadTemp = false;
    CFramework fw;
    std::shared_ptr<CAutoUploadService> upload = std::make_shared<CAutoUploadService>();
    std::shared_ptr<FakeWord> word;

    void SetUp() override {
        fs::create_directories(wordTemp / "doc_files");
        fs::create_directories(media);
        // TEMP is pointed at the media folder because the copies are expected there. The framework
        // object is built before SetUp runs, so this relies on the variable being read later than
        // its constructor.
        if (const char* t = std::getenv("TEMP")) hadTemp = true, oldTemp = t;
        ::setenv("TEMP", media.c_str(), 1);
        word = std::make_shared<FakeWord>(wordTemp.string());
        // The lambda reads the member when it is called, not now, so a test can still put another
        // FakeWord in place before its first capture.
        fw.WordProcessorFactory = [this] { return word; };
    }
    void TearDown() override {
        if (hadTemp) ::setenv("TEMP", oldTemp.c_str(), 1);
        else ::unsetenv("TEMP");
        fs::remove_all(dir);
    }
    void registerServices() {
        // Both services are needed: the upload double receives the requests, and the media record
        // is what makes it log "with record". A failed ASSERT leaves only this helper, not the
        // test that called it.
        std::shared_ptr<IService> u = upload, m = std::make_shared<CMediaFileInfo>();
        ASSERT_TRUE(fw.RegisterService(u, "", false));
        ASSERT_TRUE(fw.RegisterService(m, "", false));
    }
    // Each file contains its own name, so the contents of a copy tell which source it came from.
    std::string file(const fs::path& p) {
        std::ofstream(p) << p.filename().string();
        return p.string();
    }
    bool capture(std::string& html) {
        // The -1 is a marker that the upload double logs, which proves the first flag arrives
        // unchanged.
        std::int16_t a = -1, b = 0, c = 0;
        return fw.CaptureLocalFiles(html, a, b, c);
    }
};

}  // namespace

TEST_F(CaptureFixture, TheUploadRunsForFtpAndPostOnly) {
    registerServices();
    for (const char* method : {"NONE", "FILE", "FTP", "POST"}) {
        upload->method = method;
        // The double reports a change for every method, so a false result for NONE and FILE shows
        // that its upload was not called.
        upload->changes = true;
        upload->calls.clear();
        std::string html = "<p>x</p>";
        bool changed = capture(html);
        bool runs = std::string(method) == "FTP" || std::string(method) == "POST";
        EXPECT_EQ(changed, runs) << method;
        // Only the first entry is compared. It shows which branch was taken: the service's own
        // upload, or the query for waiting files.
        EXPECT_EQ(upload->calls.front(), runs ? "Upload with record -1" : "FilesWithStatus 3") << method;
    }
}

TEST_F(CaptureFixture, WithoutTheUploadServicesNothingIsCaptured) {
    std::string html = R"(<img src="file:///x/a.png" origname="A">)";
    EXPECT_FALSE(capture(html));
    EXPECT_EQ(html, R"(<img src="file:///x/a.png" origname="A">)");
    // Until the word processor is running its folder is unknown, so the answer is yes even for
    // HTML without a picture.
    EXPECT_TRUE(fw.MayHoldLocalFiles("<p>no picture</p>"));  // no word processor started yet
}

TEST_F(CaptureFixture, WordPicturesInASubFolderAreCopiedUnderTheirTitles) {
    registerServices();
    std::string picture = file(wordTemp / "doc_files" / "image001.png");
    std::string direct = file(wordTemp / "direct.png");
    // Of these four pairs only the picture in doc_files leads to a replacement. The picture
    // directly in the temporary folder, the XML list and the style sheet produce no call, and the
    // last two need not exist on disk.
    upload->waiting = {picture, "first picture", direct, "d", (wordTemp / "doc_files" / "filelist.xml").string(), "",
                       (wordTemp / "doc_files" / "doc.css").string(), ""};
    std::string html = "<p><IMG src=\"file:///" + picture + "\" origname=\"Holiday\"></p>";
    EXPECT_TRUE(capture(html));
    // The title supplies the base name and the source file the extension: "Holiday" and
    // image001.png give Holiday.png.
    std::string copy = (media / "Holiday.png").string();
    EXPECT_EQ(upload->calls, (Log{"FilesWithStatus 3", "Replace " + picture + " (first picture) -> " + copy}));
    EXPECT_TRUE(fs::exists(copy));
    // The title was taken out of the tag, which stays closed.
    EXPECT_EQ(html, "<p><IMG src=\"file:///" + copy + "\" ></p>");
    // The word processor now exists: only HTML that names its folder may hold its files.
    EXPECT_FALSE(fw.MayHoldLocalFiles("<p>plain</p>"));
    EXPECT_TRUE(fw.MayHoldLocalFiles("<img src=\"" + wordTemp.string() + "/doc_files/x.png\">"));
    // The attribute alone is enough, in any case, even when no path into the word processor's
    // folder is present.
    EXPECT_TRUE(fw.MayHoldLocalFiles("<img ORIGNAME=\"t\">"));
    // Shutting the hub down also quits the word processor it started through the factory.
    fw.Terminate();
    EXPECT_TRUE(word->quit);
}

TEST_F(CaptureFixture, PicturesElsewhereAreCopiedOnceAndReferencedEveryTime) {
    registerServices();
    fs::create_directories(dir / "elsewhere");
    std::string src = file(dir / "elsewhere" / "pic.jpg");
    std::string other = file(dir / "elsewhere" / "other.jpg");
    std::string html = "<img alt=\"A\" src=\"FILE:///" + src + "\" origname='Title' width=\"3\"><img src=\"" + other +
                       "\" origname=\"Title\" alt=\"B\">";
    EXPECT_FALSE(capture(html));  // the second pass does not change the answer
    std::string copy = (media / "Title.jpg").string();
    // Both sources end up on the same target because they share a title and an extension, and each
    // is still replaced with its own alt text as description.
    EXPECT_EQ(upload->calls, (Log{"FilesWithStatus 3", "Replace " + src + " (A) -> " + copy,
                                  "Replace " + other + " (B) -> " + copy}));
    // The copy of the first picture is kept: the second of the same title is not copied over it.
    std::ifstream in(copy);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "pic.jpg");
    EXPECT_EQ(html.find("origname"), std::string::npos);
    EXPECT_NE(html.find("width=\"3\""), std::string::npos);
}

TEST_F(CaptureFixture, AnEmptyTemporaryFolderSkipsTheWholeCapture) {
    registerServices();
    // Works because the factory reads this member only when the capture asks for the word
    // processor.
    word = std::make_shared<FakeWord>("");
    std::string picture = file(wordTemp / "doc_files" / "image001.png");
    upload->waiting = {picture, "p"};
    std::string html = "<IMG src=\"" + picture + "\" origname=\"Kept\">";
    EXPECT_FALSE(capture(html));
    EXPECT_NE(html.find("origname"), std::string::npos);
    // The waiting files are still queried, but the capture stops before either pass, so the title
    // stays in the tag.
    EXPECT_EQ(upload->calls, (Log{"FilesWithStatus 3"}));
}

// Titles are the document's own text: one that is no plain file name never names the copy, so
// nothing is written outside the media folder, and the picture keeps the reference it had.
TEST_F(CaptureFixture, HostileTitlesNeverWriteOutsideTheMediaFolder) {
    registerServices();
    fs::create_directories(dir / "elsewhere");
    const std::string src = file(dir / "elsewhere" / "pic.png");
    // This is where "../outside" lands when it is resolved from the media folder. "../../outside"
    // lands one level higher, beside the test's folder, which the last check covers.
    const std::string outside = (dir / "outside").string();
    // The list mixes climbing paths, absolute paths, backslash forms and a control character.
    // "a/b" would stay inside the media folder but is refused as well, since it is not a plain
    // file name.
    const std::vector<std::string> titles = {
        "../outside",        "../../outside",    outside,           "/" + outside.substr(1),
        "sub/../../outside", "a\\..\\..\\outside", "a/b",        std::string("x\x01y"), "..\\outside",
        "./../outside",
    };
    for (const std::string& title : titles) {
        // The same hostile title in both passes: the word processor's picture and one elsewhere.
        const std::string picture = file(wordTemp / "doc_files" / "image001.png");
        upload->waiting = {picture, "p"};
        upload->calls.clear();
        std::string html = "<IMG src=\"file:///" + picture + "\" origname=\"" + title + "\"><IMG src=\"" + src +
                           "\" origname=\"" + title + "\">";
        capture(html);
        std::vector<std::string> written;
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            const std::string p = e.path().string();
            // rfind with position 0 is a starts-with test. The media folder may receive copies and
            // the other two hold the sources; a regular file found elsewhere under the test's
            // folder is a stray write.
            if (e.is_regular_file() && p.rfind(media.string(), 0) != 0 && p.rfind((dir / "elsewhere").string(), 0) != 0 &&
                p.rfind(wordTemp.string(), 0) != 0)
                written.push_back(p);
        }
        EXPECT_EQ(written, std::vector<std::string>{}) << title;
        EXPECT_FALSE(fs::exists(outside + ".png")) << title;
        // The word processor's picture goes to the media folder under its own name instead.
        for (const auto& call : upload->calls) {
            if (call.rfind("Replace", 0) != 0) continue;
            // This also fails if the picture from elsewhere is copied, because its own name is
            // pic.png and not image001.png.
            EXPECT_NE(call.find(" -> " + (media / "image001.png").string()), std::string::npos) << title << ": " << call;
        }
        EXPECT_NE(html.find(src), std::string::npos) << title;
    }
    // Nothing was written above the test's folder either.
    EXPECT_FALSE(fs::exists(dir.parent_path() / "outside.png"));
}
