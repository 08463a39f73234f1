// MediaRecord_test.cpp - the media record's setters and their side effects, its members by name
// as a page script reaches them, copying, the file facts of a real picture, and the record as a
// service beside the automatic upload.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "editor/foundation/AutoUploadFace.h"
#include "editor/foundation/Framework.h"
#include "editor/media/CMediaFileInfo.h"
#include "platform/net/tests/TransferTestFiles.h"

using namespace scrivane;
using platform::com::Variant;
namespace fs = std::filesystem;

namespace {

std::shared_ptr<CMediaFileInfo> record() { return std::make_shared<CMediaFileInfo>(); }

fs::path scratch(const std::string& name) { return platform::net::testing::scratchFolder("scrivane_media", name); }

// A 3 x 2 GIF.
const char kGifBytes[] = "GIF89a\x03\x00\x02\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00"
                         "\x03\x00\x02\x00\x00\x02\x02\x84\x51\x00;";
// The length is passed on purpose. The picture contains zero bytes, and a string built from the
// pointer alone would stop before the first one, after 7 characters. The minus one drops the
// terminator that the literal adds.
const std::string kGif(kGifBytes, sizeof kGifBytes - 1);

// Stands in for the automatic upload. Only the answer of TransferMethod matters here, and a test
// can change it through the public field while the service is registered. The other methods report
// no work and leave their arguments as they are.
class AutoUpload : public CServiceBase, public IAutoUploadService {
public:
    std::string method = "POST";
    std::string TransferMethod() override { return method; }
    bool UploadLocalFiles(std::string&, IService*, std::int16_t&, std::int16_t&, std::int16_t&) override { return false; }
    std::vector<std::string> FilesWithStatus(std::int32_t) override { return {}; }
    void ReplaceLocalFile(std::string&, const std::string&, const std::string&, const std::string&) override {}
};

}  // namespace

TEST(MediaRecord, TransferMethodWritesAndWhatTheyDoToTheConnectionFlag) {
    struct Case {
        const char* write;
        const char* stored;
        bool handled;
        bool valid;
    } cases[] = {
        {"", "FTP", true, false},
        {"post", "POST", true, true},
        {"File", "FILE", true, true},
        {"none", "NONE", true, false},
        {"auto", "AUTO", true, true},  // AUTO without the service reads as connected
        {"/scrivane3/receive.asp", "/scrivane3/receive.asp", false, false},
    };
    for (const auto& c : cases) {
        auto r = record();
        // The flag is raised before the write, so a false ValidConnection below comes from the
        // method written and not from the state of a fresh record.
        r->IsValid(true);
        r->TransferMethod(c.write);
        EXPECT_EQ(r->TransferMethod(), c.stored) << c.write;
        EXPECT_EQ(r->HandledInternally(), c.handled) << c.write;
        EXPECT_EQ(r->ValidConnection(), c.valid) << c.write;
    }
    // The same built-in name again, in any case, changes nothing (the proven flag stays).
    auto r = record();
    r->TransferMethod("FTP");
    // The flag has to be raised after the first write, because a write that ends up as FTP leaves
    // the connection unproven, as the first row of the table shows.
    r->IsValid(true);
    r->TransferMethod("ftp");
    EXPECT_TRUE(r->ValidConnection());
    // A page address is qualified against the editor's paths, in its own case.
    CFramework fw;
    // This host is what gets put in front of the path. The last row of the table writes a similar
    // path without a framework, and there it stays as written.
    fw.Hostname("http://cms.example");
    r->AttachFramework(fw);
    r->TransferMethod("/Upload/Receive.asp");
    EXPECT_EQ(r->TransferMethod(), "http://cms.example/Upload/Receive.asp");
    EXPECT_FALSE(r->HandledInternally());
}

TEST(MediaRecord, ConnectionSettingsClearTheProvenFlagOnlyWhenTheyChange) {
    auto r = record();
    r->TransferMethod("FTP");
    // Raises the flag and hands back the record, so every write made through it starts from true
    // and the check after it shows what that one write did.
    auto proven = [&] {
        r->IsValid(true);
        return r;
    };
    proven()->LoginName("");
    EXPECT_TRUE(r->IsValid());
    proven()->LoginName("ann");
    EXPECT_FALSE(r->IsValid());
    // The same name a second time is no change, so the flag stays up. The empty name above and the
    // firewall port 0 below keep it for the same reason: they equal what the record already holds.
    proven()->LoginName("ann");
    EXPECT_TRUE(r->IsValid());
    proven()->Password("pw");
    EXPECT_FALSE(r->IsValid());
    proven()->Port(21);
    EXPECT_FALSE(r->IsValid());
    proven()->UsePassV(true);
    EXPECT_FALSE(r->IsValid());
    proven()->FWPort(0);
    EXPECT_TRUE(r->IsValid());
    // One write is split in two: the scheme goes to TransferProtocol, the host to Domain in its
    // own case, and the path /pub/ is dropped.
    proven()->Domain("ftp://Files.Site.com/pub/");
    EXPECT_FALSE(r->IsValid());
    EXPECT_EQ(r->Domain(), "Files.Site.com");
    EXPECT_EQ(r->TransferProtocol(), "ftp://");
    r->FWPassword("fw-secret");
    EXPECT_EQ(r->FWPassword(), "fw-secret");
}

TEST(MediaRecord, ValueSettersNormalizeAndCarryTheirSideEffects) {
    auto r = record();
    // The list is split at the commas, then blanks and a leading "*." or "." are removed and the
    // rest is lower-cased. Entries with nothing left are dropped, so the six pieces here give
    // three extensions.
    r->ValidExtensions(" *.GIF, .Jpg,,png, *.,");
    EXPECT_EQ(r->ValidExtensions(), "gif,jpg,png");
    r->ImageWidth(120);
    EXPECT_EQ(r->ShowWidth(), 120);
    // The side effect goes one way. Writing ImageWidth also sets ShowWidth, while writing
    // ShowWidth, even to a negative number, leaves ImageWidth at 120.
    r->ShowWidth(-50);
    EXPECT_EQ(r->ImageWidth(), 120);
    // Only a decimal reference becomes its character: 233 gives é. The named &amp; stays as it is,
    // while the hexadecimal &#x41; and the zero &#0; vanish, which leaves two spaces before "end".
    r->FileTitle("Caf&#233; &amp; &#x41; &#0;end");
    EXPECT_EQ(r->FileTitle(), "Café &amp;  end");
    r->DefSourceDir("/home/ann/pics");
    EXPECT_EQ(r->DefSourceDir(), "\\home\\ann\\pics");
    EXPECT_EQ(r->FileExtension("a.b.GIF"), "GIF");
    // The extension is whatever follows the last dot, and slashes are not looked at, so a dot in a
    // folder name counts too. Case is kept, unlike in ValidExtensions.
    EXPECT_EQ(r->FileExtension("dir.x/name"), "x/name");
    EXPECT_EQ(r->FileExtension("name"), "");
    // The blanks around the address do not reach the name. The type comes from the name alone,
    // since this file is never opened.
    r->SrcFileLocationName(" http://h/x/a.gif ");
    EXPECT_EQ(r->FileProperName(), "a.gif");
    EXPECT_EQ(r->FileType(), "IMAGE");
    EXPECT_EQ(r->FileSize(), 0);  // not a local file: no facts
    EXPECT_EQ(CMediaFileInfo::CommandName(0), "cmdmfuextmedia");
    EXPECT_EQ(CMediaFileInfo::CommandName(1), "cmdmfuupload");
    EXPECT_EQ(CMediaFileInfo::CommandName(2), "");
}

TEST(MediaRecord, ScriptsReachThePropertiesByNameButNeverReadAPassword) {
    auto r = record();
    r->setProperty("allowupload", Variant(true));
    // Names match in any case and the text "250" is converted to the number the property holds.
    // Text that is no number, as for ShowWidth below, leaves the property at 0.
    r->setProperty("MAXFILESIZEK", Variant("250"));
    r->setProperty("Password", Variant("hunter2"));
    r->setProperty("FWPassword", Variant("fw-pw"));
    // Writing an unknown name, or a property that can only be read, passes silently. The
    // expectations below show that neither write had an effect.
    r->setProperty("NoSuchThing", Variant(1));
    r->setProperty("HandledInternally", Variant(true));  // no write: ignored
    r->setProperty("ShowWidth", Variant("not a number"));
    EXPECT_TRUE(r->AllowUpload());
    EXPECT_EQ(r->MaxFileSizeK(), 250);
    EXPECT_EQ(r->Password(), "hunter2");
    EXPECT_FALSE(r->HandledInternally());
    EXPECT_EQ(r->ShowWidth(), 0);
    // A flag reads as "true" or "false" when asked for as text and as 1 or 0 when asked for as an
    // integer.
    EXPECT_EQ(r->getPropertyString("AllowUpload"), "true");
    EXPECT_EQ(r->getPropertyString("UsePassV"), "false");
    EXPECT_EQ(r->getPropertyInteger("UsePassV"), 0);
    EXPECT_EQ(r->getPropertyInteger("allowupload"), 1);
    EXPECT_EQ(r->getPropertyInteger("MaxFileSizeK"), 250);
    EXPECT_TRUE(r->getPropertyBoolean("AllowUpload"));
    EXPECT_EQ(r->getPropertyString("NoSuchThing"), "");
    EXPECT_TRUE(r->getProperty("NoSuchThing").isEmpty());
    // Both passwords were stored above, and the C++ getter returns the first one. By name they
    // read as an empty text, in getPropertyString as well as in the script's get.
    for (const char* secret : {"Password", "FWPassword"}) {
        EXPECT_EQ(r->getPropertyString(secret), "") << secret;
        EXPECT_EQ(r->get(secret), Variant(std::string())) << secret;
    }
    // The script face: properties by name and the methods.
    r->put("SrcFileLocationName", Variant("http://h/a/b.png"));
    EXPECT_EQ(r->get("fileProperName"), Variant("b.png"));
    std::vector<Variant> args{Variant("x.tar.gz")};
    EXPECT_EQ(r->call("FileExtension", args), Variant("gz"));
    // The two ways in treat an unknown name differently: getProperty gives an empty Variant, while
    // the script's get throws.
    EXPECT_THROW(r->get("Nothing"), platform::com::ComError);
    EXPECT_EQ(r->typeName(), "CMediaFileInfo");
}

TEST(MediaRecord, ALocalPictureGivesItsSizeAndLength) {
    fs::path dir = scratch("facts");
    // The stream is a temporary that closes at the end of this statement, so the whole picture is
    // on disk before the record looks at it.
    std::ofstream(dir / "dot.gif", std::ios::binary) << kGif;
    auto r = record();
    r->TransferMethod("FTP");
    // Marks the source as a local file, which lets an FTP record read its facts. It is set before
    // the location, so it is in force whenever the file is read.
    r->IsLocal(true);
    r->SrcFileLocationName((dir / "dot.gif").string());
    EXPECT_EQ(r->FileSize(), static_cast<std::int32_t>(kGif.size()));
    EXPECT_EQ(r->ImageWidth(), 3);
    EXPECT_EQ(r->ImageHeight(), 2);
    EXPECT_EQ(r->ShowWidth(), 3);
    EXPECT_TRUE(r->FileExistsLocally());
    // A missing file sent by FTP from the web: no facts.
    auto missing = record();
    missing->TransferMethod("FTP");
    missing->SrcFileLocationName((dir / "none.gif").string());
    EXPECT_EQ(missing->FileSize(), 0);
    EXPECT_EQ(missing->ImageWidth(), 0);
    EXPECT_EQ(missing->FileType(), "IMAGE");
    // A FILE transfer reads the length even of a missing file (-1).
    auto file = record();
    file->TransferMethod("FILE");
    file->SrcFileLocationName((dir / "none.gif").string());
    EXPECT_EQ(file->FileSize(), -1);
}

TEST(MediaRecord, CopyFromTakesTheSettingsAndFactsThroughTheSetters) {
    auto a = record();
    a->ValidExtensions("png");
    a->TransferMethod("FILE");
    a->BaseURL("http://www.site.com/p/");
    a->TransferRoot("/t/");
    a->LoginName("ann");
    a->Password("pw");
    a->SrcFileLocationName("http://www.site.com/i/a.png");
    a->FileTitle("T");
    a->Alignment("left");
    a->XferType("ascii");
    auto b = record();
    b->CopyFrom(a.get());
    // A null source is ignored. The expectations come after this call, so they also show that it
    // did not wipe what the first copy brought.
    b->CopyFrom(nullptr);
    EXPECT_EQ(b->ValidExtensions(), "png");
    EXPECT_EQ(b->TransferMethod(), "FILE");
    EXPECT_TRUE(b->HandledInternally());
    EXPECT_EQ(b->BaseURL(), "http://www.site.com/p/");
    EXPECT_EQ(b->TransferRoot(), "/t/");
    EXPECT_EQ(b->Password(), "pw");
    EXPECT_EQ(b->SrcFileLocationName(), "http://www.site.com/i/a.png");
    EXPECT_EQ(b->WebDirectory(), "/i");
    EXPECT_EQ(b->Alignment(), "left");
    EXPECT_EQ(b->XferType(), "");  // not copied
}

TEST(MediaRecord, AnAutomaticMethodFollowsTheUploadServiceOnceItIsKnown) {
    CFramework fw;
    std::shared_ptr<IService> media = record();
    // A plain pointer to the same record, good for as long as media holds it.
    auto* r = static_cast<CMediaFileInfo*>(media.get());
    r->TransferMethod("AUTO");
    ASSERT_TRUE(fw.RegisterService(media, "mediafiles", false));
    EXPECT_EQ(media->ServiceName(), "CMediaFileInfo");
    EXPECT_EQ(media->ParentFeature(), "mediafiles");
    EXPECT_EQ(fw.ServiceClass("CMediaFileInfo")->ServiceObject().get(), media.get());
    auto upload = std::make_shared<AutoUpload>();
    upload->method = "ftp";
    // The service gets its name before registration, so the framework knows it by that name from
    // the start.
    upload->ServiceName("CAutoUploadService");
    std::shared_ptr<IService> u = upload;
    ASSERT_TRUE(fw.RegisterService(u, "mediafiles", false));
    EXPECT_EQ(r->TransferMethod(), "FTP");  // written upper-cased: it no longer reads AUTO
    // The read above already replaced AUTO by FTP in the record, so a later change of the
    // service's answer no longer reaches it.
    upload->method = "POST";
    EXPECT_EQ(r->TransferMethod(), "FTP");
    fw.UnregisterService(u);
    // AUTO has to be written again, because the record holds FTP by now. With the service gone
    // there is nothing to ask, and AUTO reads back as itself.
    r->TransferMethod("AUTO");
    EXPECT_EQ(r->TransferMethod(), "AUTO");
    fw.ClearServices();
}
