// MediaSettings_test.cpp - the "mediafiles" settings read from the editor's configuration into
// the media record when the framework is attached.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "editor/foundation/EncryptString.h"
#include "editor/foundation/Framework.h"
#include "editor/media/CMediaFileInfo.h"

using namespace scrivane;

namespace {

// The record after attaching a framework whose configuration is `xml`.
std::shared_ptr<CMediaFileInfo> loaded(const std::string& xml, CFramework& fw) {
    // The scrambler's key word comes from the settings root: this test's own, empty one.
    static const bool root = [] {
        auto dir = std::filesystem::path(VORPIX_BINARY_DIR) / "test-scratch" / "scrivane_media" / "settings-root";
        std::filesystem::create_directories(dir);
        // The 1 replaces a value already in the environment. setenv copies the text, so the local
        // path may end with the lambda, and the static makes all this run once per process.
        return ::setenv("VORPIX_SETTINGS_ROOT", dir.c_str(), 1) == 0;
    }();
    EXPECT_TRUE(root);
    // Host and source path are set before the configuration is read, because values depend on
    // them: the default domain is taken from the host, and [ScrivanePath] stands for the source
    // path.
    fw.Hostname("http://cms.example.org");
    fw.SrcPath("http://cms.example.org/scrivane3");
    EXPECT_TRUE(fw.Config()->OpenConfiguration(xml)) << xml;
    auto r = std::make_shared<CMediaFileInfo>();
    // Attaching is the step that reads the settings, so the configuration must be open by now. The
    // record keeps a pointer to the framework, which is why the caller owns it and has to keep it
    // alive.
    r->AttachFramework(fw);
    return r;
}

// Gives a value in the form the configuration holds it, made with the default key, so that a test
// can check that the loader turns it back into plain text.
std::string scrambled(const std::string& plain) {
    return modEncryptString::EncryptString(true, plain, modEncryptString::kDefaultScrambleKey);
}

}  // namespace

TEST(MediaSettings, NoMediaElementLeavesTheRecordBare) {
    CFramework fw;
    auto r = loaded("<editor><features></features></editor>", fw);
    EXPECT_EQ(r->TransferMethod(), "FTP");
    EXPECT_EQ(r->ValidExtensions(), "");
    EXPECT_EQ(r->MaxFileSizeK(), 0);
    EXPECT_FALSE(r->AllowUpload());
    EXPECT_FALSE(r->EnablePathResolution());
    EXPECT_EQ(r->ResolveMethod(), "FULL");  // no base URL: reads FULL
    // Without a base URL the getter answers FULL whatever is stored. Setting one brings out the
    // stored value, which is empty here.
    r->BaseURL("http://h/");
    EXPECT_EQ(r->ResolveMethod(), "");
    EXPECT_EQ(r->WebRoot(), "");
    EXPECT_EQ(r->TransferRoot(), "");
    EXPECT_EQ(r->Framework(), &fw);
}

// An element that is present but empty differs from one that is missing: uploading and three other
// flags are switched on and the extensions get a default list, where the test above finds them off
// and empty.
TEST(MediaSettings, AnEmptyTransportTakesTheDefaults) {
    CFramework fw;
    auto r = loaded("<editor><features><mediafiles><validext/><transport/></mediafiles></features></editor>", fw);
    EXPECT_TRUE(r->AllowSubDirectories());
    EXPECT_TRUE(r->UsePassV());
    EXPECT_TRUE(r->AllowUpload());
    EXPECT_TRUE(r->ConfirmBeforeUpload());
    EXPECT_EQ(r->XferType(), "binary");
    EXPECT_EQ(r->TransferMethod(), "FTP");
    EXPECT_EQ(r->ValidExtensions(), "gif,jpg,png,jpeg,jif,bmp");
    EXPECT_EQ(r->Domain(), "cms.example.org");  // the editor's host
    EXPECT_FALSE(r->FWUse());
}

TEST(MediaSettings, EveryValueOfAFullConfigurationReachesItsProperty) {
    CFramework fw;
    // The flags are spelled yes, no, true, false and 0, and all of these are understood. The
    // transport's user name is scrambled and has no attribute, while its password says
    // encrypted='false' and is taken as it stands.
    const std::string xml =
        "<editor><features><mediafiles>"
        "<validext>GIF, *.png</validext><maxsizek>9999</maxsizek>"
        "<transport type='post' subdir='no' pasv='0' allowupload='yes' confirmation='false' xfer='ASCII'>"
        "<username>" + scrambled("ann") + "</username>"
        "<password encrypted='false'>plain-pw</password>"
        "<proxyserver>proxy:3128</proxyserver><domain>ftp.site.com</domain>"
        "<xferdir src='/Incoming/'/><webroot src='[ScrivanePath]/media/'/><defsource src='/home/ann'/>"
        "<port>2121</port>"
        "<resolvemethod value='Local' src='/Given/' allowoverride='yes' resolve='yes'/>"
        "<roottobaseurl value='true'/>"
        "</transport>"
        "<firewall ignore='false' pasv='yes'><username>fw</username><password>fwpw</password>"
        "<proxyserver>fw.site.com</proxyserver><port>1080</port></firewall>"
        "</mediafiles></features></editor>";
    auto r = loaded(xml, fw);
    EXPECT_EQ(r->ValidExtensions(), "gif,png");
    EXPECT_EQ(r->MaxFileSizeK(), 9999);
    EXPECT_EQ(r->TransferMethod(), "POST");
    EXPECT_FALSE(r->AllowSubDirectories());
    EXPECT_FALSE(r->UsePassV());
    EXPECT_TRUE(r->AllowUpload());
    EXPECT_FALSE(r->ConfirmBeforeUpload());
    EXPECT_EQ(r->XferType(), "ascii");
    EXPECT_EQ(r->LoginName(), "ann");
    EXPECT_EQ(r->Password(), "plain-pw");
    EXPECT_EQ(r->ProxyServer(), "proxy:3128");
    EXPECT_EQ(r->Domain(), "ftp.site.com");
    EXPECT_EQ(r->TransferRoot(), "/Incoming/");
    EXPECT_EQ(r->WebRoot(), "http://cms.example.org/scrivane3/media/");
    EXPECT_EQ(r->DefSourceDir(), "\\home\\ann");
    EXPECT_EQ(r->Port(), 2121);
    r->BaseURL("http://h/");
    EXPECT_EQ(r->ResolveMethod(), "LOCAL");
    EXPECT_EQ(r->ResolvePath(), "/Given/");
    EXPECT_TRUE(r->ShowResolutionOverride());
    EXPECT_TRUE(r->EnablePathResolution());
    EXPECT_TRUE(r->RootToBaseURL());
    // The attribute says the opposite of the property: ignore='false' means that the firewall is
    // used.
    EXPECT_TRUE(r->FWUse());
    EXPECT_TRUE(r->FWUsePassV());
    // The firewall's name and password are read as plain text without any attribute, unlike the
    // transport's user name.
    EXPECT_EQ(r->FWLoginName(), "fw");
    EXPECT_EQ(r->FWPassword(), "fwpw");
    EXPECT_EQ(r->FWProxyServer(), "fw.site.com");
    EXPECT_EQ(r->FWPort(), 1080);
}

TEST(MediaSettings, DisabledElementsAndOddValuesFallBack) {
    struct Case {
        const char* what;
        // What stands inside the mediafiles element, which the loop wraps around it.
        std::string media;
        std::string method;
        // The limit is checked by its length: 9999 is accepted in the test above, while 10000 has
        // five characters and gives 0, although it would fit in 16 bits.
        std::int16_t maxSize;
        bool allowUpload;
        // Ports are kept in 16 signed bits, so those above 32767 read as negative: 50021 becomes
        // -15515. 99999 does not fit in 16 bits at all and gives 0, as does text that is no
        // number.
        std::int16_t port;
    } cases[] = {
        {"a disabled transport", "<maxsizek>10</maxsizek><transport enabled='no' type='File'><port>21</port></transport>", "FILE", 10,
         false, 0},
        {"five characters of size", "<maxsizek>10000</maxsizek><transport/>", "FTP", 0, true, 0},
        {"an unknown method", "<transport type='none'/>", "NONE", 0, true, 0},
        {"a port out of range", "<transport><port>99999</port></transport>", "FTP", 0, true, 0},
        {"a high port", "<transport><port>50021</port></transport>", "FTP", 0, true, static_cast<std::int16_t>(50021 - 65536)},
        {"a port that is no number", "<transport><port>ftp</port></transport>", "FTP", 0, true, 0},
    };
    for (const auto& c : cases) {
        // Each row gets its own framework, so no setting of an earlier row can show up in a later
        // one.
        CFramework fw;
        auto r = loaded("<editor><features><mediafiles>" + c.media + "</mediafiles></features></editor>", fw);
        // For the disabled transport the type is still taken, so FILE is expected, while its port
        // and the permission to upload are not.
        EXPECT_EQ(r->TransferMethod(), c.method) << c.what;
        EXPECT_EQ(r->MaxFileSizeK(), c.maxSize) << c.what;
        EXPECT_EQ(r->AllowUpload(), c.allowUpload) << c.what;
        EXPECT_EQ(r->Port(), c.port) << c.what;
    }
    CFramework fw;
    // A disabled mediafiles element counts as missing: its extension list is ignored and the
    // record reads like a bare one.
    auto off = loaded("<editor><features><mediafiles enabled='false'><validext>png</validext></mediafiles></features></editor>", fw);
    EXPECT_EQ(off->ValidExtensions(), "");
    EXPECT_EQ(off->TransferMethod(), "FTP");
}
