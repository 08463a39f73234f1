// NvFile_test.cpp - the posting receiver: exact reply bytes, field rules, name conflicts, the
// server's own extension list, and bad postings that must change nothing on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/com/ComError.h"
#include "upload/common/PlainFileName.h"
#include "upload/common/tests/TestFiles.h"
#include "upload/receiver/CUploadedFiles.h"
#include "upload/receiver/NvFile.h"
#include "upload/receiver/PostingFormat.h"
#include "upload/receiver/UploadReceiver.h"

using scrivane::upload::CNvFileObject;
using scrivane::upload::CUploadedFiles;
using scrivane::upload::fileTypeFor;
using scrivane::upload::NvFile;
using scrivane::upload::plainFileName;
using scrivane::upload::receivePosting;
using scrivane::upload::ReceiveSettings;
using platform::com::Variant;
namespace fs = std::filesystem;
using scrivane::upload::tests::readFile;

namespace {

// Written as it stands before every part and after the last one; the closing line gets no extra
// dashes.
const std::string kDelimiter = "---------------------7d237d5a03c6";  // the client's delimiter line

using Fields = std::vector<std::pair<std::string, std::string>>;

// A posting written the way the transfer client writes one.
std::string posting(const Fields& fields, const std::string& fileName = "", const std::string& data = "",
                    bool withFile = true) {
    // Values go in unescaped, so a test can put CR LF, blanks or path characters into a field or
    // file name exactly as it wants them parsed.
    std::string out;
    for (auto& [n, v] : fields)
        out += kDelimiter + "\r\nContent-Disposition: form-data; name=\"" + n + "\"\r\n\r\n" + v + "\r\n";
    if (withFile) {
        out += kDelimiter + "\r\nContent-Disposition: form-data; name=\"uploadfilephoto\"; filename=\"" + fileName +
               "\"\r\nContent-Type: image/gif\r\n\r\n" + data;
        // This CR LF belongs to the framing and not to the file. A receiver that kept it would
        // store two bytes too many, and the exact content checks would fail.
        out += "\r\n";
    }
    // The posting ends with a part that has no headers at all, the button text, which the receiver
    // has to pass over without taking it for a field.
    out += kDelimiter + "\r\nUpload File\r\n" + kDelimiter + "\r\n";
    return out;
}

// file_size is taken from data, so the same data must go to posting(); a differing size is
// answered with code 107. The empty extensions field leaves the server's list as it is, and
// "fullxml" asks for the XML reply.
Fields clientFields(const std::string& data, const std::string& title = "A photo") {
    return {{"nvclientname", "nvmediatransfer"}, {"nvclientversion", "1.0"}, {"nvclientneeds", "fullxml"},
            {"web_media_path", ""},              {"extensions", ""},         {"width", "0"},
            {"height", "0"},                     {"extension_id", "0"},      {"file_type", "0"},
            {"editor_media_path", "/scrivane3/upload"}, {"file_title", title}, {"actiontyp", "uploadfile"},
            {"file_size", std::to_string(data.size())}, {"img_date", ""}};
}

fs::path scratch(const std::string& name) { return scrivane::upload::tests::scratchFolder("upload_receiver", name); }

// Counts the direct entries of the folder, subfolders included, and does not look inside them. A
// folder that does not exist makes the iterator throw.
std::size_t fileCount(const fs::path& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Filled by position in the tests, so the order of the members is part of every call: after ftype
// come width, height and border, then the fragment, the error number and its text.
struct Expect {
    int id;
    std::string fsrc, furl, fid;
    int fsize;
    std::string desc, thumburl, thumbhref, ftype;
    int w, h, b;
    std::string fragment;
    int error;
    std::string errorText;
};

// The result is compared byte for byte, so blanks, CR LF and the order of the elements all count.
// Values are inserted unescaped; the fragment with its img tag is expected in the reply just as it
// was set.
std::string expectedReply(const Expect& e) {
    auto n = [](int v) { return std::to_string(v); };
    return "<XML ID=NorvakFileIO>\r\n"
           "<?xml version=\"1.0\"?>\r\n"
           "<UPLOAD>\r\n"
           "  <FILEINFO ID=\"" + n(e.id) + "\" discard=\"False\">\r\n"
           "    <FSRC>" + e.fsrc + "</FSRC>\r\n"
           "    <FURL>" + e.furl + "</FURL>\r\n"
           "    <FID>" + e.fid + "</FID>\r\n"
           "    <FSIZE>" + n(e.fsize) + "</FSIZE>\r\n"
           "    <DESC>" + e.desc + "</DESC>\r\n"
           "    <THUMBURL>" + e.thumburl + "</THUMBURL>\r\n"
           "    <THUMBHREF>" + e.thumbhref + "</THUMBHREF>\r\n"
           "    <FTYPE>" + e.ftype + "</FTYPE>\r\n"
           "    <DWIDTH>" + n(e.w) + "</DWIDTH>\r\n"
           "    <DHEIGHT>" + n(e.h) + "</DHEIGHT>\r\n"
           "    <DBORDER>" + n(e.b) + "</DBORDER>\r\n"
           "    <FRAGMENT>" + e.fragment + "</FRAGMENT>\r\n"
           "    <FERROR value=\"" + n(e.error) + "\">" + e.errorText + "</FERROR>\r\n"
           "  </FILEINFO>\r\n"
           "</UPLOAD>\r\n"
           "</XML>\r\n";
}

// Saves a posting with the server list "gif,jpg,png" and answers the record's number.
struct Save {
    // The receiver is a member so that a test can go on using its records and reply after the
    // save. The code starts at -1, which shows that a 0 was really written by the call.
    NvFile file;
    std::int32_t code = -1;
    Variant result;
    int id = -1;
    Save(const std::string& body, const fs::path& dir, const std::string& rule = "", const std::string& newName = "") {
        file.ServerExtensions("gif,jpg,png");
        result = file.NvFileSave2(body, "uploadfilephoto", dir.string(), code, rule, newName);
        // Record numbers count up per thread and depend on what ran before, so the exact replies
        // need the number read back here. Position 1 is the first record; id stays -1 when the
        // save made none.
        if (file.FileCount() > 0) id = file.FileObject(Variant(std::int32_t(1)))->id();
    }
    // A result of another type becomes a marker that matches none of the expected names or
    // messages, so the comparison fails with a readable text.
    std::string text() const { return result.isString() ? result.asString() : std::string("<not text>"); }
};

// The bytes are chosen to disturb a parser that works on text: a NUL, CR LF inside the data, and a
// line that begins with dashes as the delimiter does.
const char kPhotoBytes[] = "GIF89a\r\n\0\x01\x02\r\n---binary";
// The length is given because the data holds a NUL: built from the pointer alone, the string would
// end after the 8 bytes "GIF89a\r\n". The literal takes 23 bytes with its terminator, so 22 are
// kept.
const std::string kPhoto(kPhotoBytes, sizeof kPhotoBytes - 1);

}  // namespace

TEST(NvFile, StoresTheFileAndAnswersTheExactUploadReply) {
    auto dir = scratch("upload");
    Save s(posting(clientFields(kPhoto), "C:\\Docs\\photo.gif", kPhoto), dir);
    EXPECT_EQ(s.code, 0);
    EXPECT_EQ(s.text(), "photo.gif");
    EXPECT_EQ(readFile(dir / "photo.gif"), kPhoto);
    // The record is found under the stored name, while FSRC in the reply keeps the full path the
    // client sent. The values set from here on have to be in place before the first ResponseData,
    // which builds the reply.
    auto record = s.file.FileObject(Variant("photo.gif"));
    record->FileUrl("/upload/photo.gif");
    std::int32_t border = 1;
    record->FileDimensions(200, 100, border);
    record->FileID("77");
    record->Fragment("<img src=\"/upload/photo.gif\">");
    EXPECT_EQ(s.file.ResponseData(),
              expectedReply({s.id, "C:\\Docs\\photo.gif", "/upload/photo.gif", "77", static_cast<int>(kPhoto.size()), "A photo", "", "", "image/gif",
                             200, 100, 1, "<img src=\"/upload/photo.gif\">", 0, ""}));
    // The reply is built once; afterwards the raw result.
    EXPECT_EQ(s.file.ResponseData(), "photo.gif");
    EXPECT_EQ(s.file.ResponseID(), "NorvakFileIO");
}

TEST(NvFile, AnswersTheExactProbeReply) {
    Fields probe = clientFields("");
    // The trailing CR LF is deliberate: the action has to be recognised in spite of it.
    for (auto& f : probe)
        if (f.first == "actiontyp") f.second = "available\r\n";
    NvFile file;
    std::int32_t code = 12345;
    // The folder does not exist and the posting has no file part, yet the probe succeeds: it is
    // answered without either. The odd start value of code makes any write to it visible.
    Variant v = file.NvFileSave(posting(probe, "", "", false), "uploadfilephoto", "/nonexistent", code);
    const std::string reply = "<XML ID=NorvakFileIO>\r\n<?xml version=\"1.0\"?>\r\n<UPLOAD>\r\n  <FILEINFO/>\r\n</UPLOAD>\r\n</XML>\r\n";
    EXPECT_EQ(v.asString(), reply);
    EXPECT_EQ(file.ResponseData(), reply);
    EXPECT_EQ(code, 12345);  // a probe leaves the code alone
}

TEST(NvFile, RefusesAnExtensionTheServerDoesNotAllowAndWritesNothing) {
    auto dir = scratch("refused");
    // A file has to pass both lists: the server's "gif,jpg,png" and, when the posting names one,
    // the posting's own. So photo.gif fails against "jpg" although the server takes gif.
    struct Case {
        const char* name;
        const char* postingList;
    } cases[] = {
        {"script.php", ""},          // not in the server's list
        {"script.php", "php,gif"},   // the posting cannot widen the server's list
        {"photo.gif", "jpg"},        // but it may narrow it
        {"noextension", ""},
    };
    for (auto& c : cases) {
        Fields f = clientFields("data");
        for (auto& [n, v] : f)
            if (n == "extensions") v = c.postingList;
        Save s(posting(f, c.name, "data"), dir);
        EXPECT_EQ(s.code, 105) << c.name;
        std::string text = "Error: Invalid extension for '" + std::string(c.name) + "'";
        EXPECT_EQ(s.text(), text);
        // A refused file still has a record, with its client name and its size of 4 bytes. The
        // expected FTYPE is worked out from the error text and not from the file name, because
        // after a refusal the type follows that text.
        EXPECT_EQ(s.file.ResponseData(),
                  expectedReply({s.id, c.name, "", "", 4, "A photo", "", "", fileTypeFor(text), 0, 0, 0, "", 105, text}))
            << c.name;
    }
    EXPECT_EQ(fileCount(dir), 0u);

    // Without a server list nothing is accepted, whatever the posting says.
    NvFile bare;
    std::int32_t code = 0;
    Fields f = clientFields("data");
    for (auto& [n, v] : f)
        if (n == "extensions") v = "gif";
    // The posting offers gif and sends a gif, but no ServerExtensions call was made, so the answer
    // is 105.
    bare.NvFileSave(posting(f, "photo.gif", "data"), "uploadfilephoto", dir.string(), code);
    EXPECT_EQ(code, 105);
    EXPECT_EQ(fileCount(dir), 0u);
}

TEST(NvFile, MakeUniqueGivesNumberedNamesAndTheExactReply) {
    auto dir = scratch("unique");
    { std::ofstream(dir / "photo.jpg") << "first"; }
    // The braces around the stream above close it, so "first" is on disk before the save looks for
    // a conflict.
    Save s(posting(clientFields("second"), "photo.jpg", "second"), dir, "makeunique");
    EXPECT_EQ(s.code, 0);
    EXPECT_EQ(s.text(), "photo(1).jpg");
    EXPECT_EQ(readFile(dir / "photo(1).jpg"), "second");
    EXPECT_EQ(readFile(dir / "photo.jpg"), "first");
    // FSRC still says photo.jpg although the file was stored as photo(1).jpg. FURL is empty
    // because the receiver does not work out a URL itself; the caller sets it on the record.
    EXPECT_EQ(s.file.ResponseData(),
              expectedReply({s.id, "photo.jpg", "", "", 6, "A photo", "", "", "image/jpg", 0, 0, 0, "", 0, ""}));
    // Now photo.jpg and photo(1).jpg are both taken, so the numbering goes on to 2. The rule is
    // written in other case here and must work the same.
    Save t(posting(clientFields("third"), "photo.jpg", "third"), dir, "MakeUnique");
    EXPECT_EQ(t.text(), "photo(2).jpg");
    EXPECT_EQ(t.file.FileObject(Variant("photo(2).jpg"))->Filename(), "photo(2).jpg");
}

TEST(NvFile, AMissingFilePartAnswersTheExactErrorReply) {
    auto dir = scratch("missing");
    // The posting still says "uploadfile" but has no part named uploadfilephoto. That is an error
    // with a record and a full reply, unlike a probe.
    Save s(posting(clientFields(""), "", "", false), dir);
    EXPECT_EQ(s.code, 102);
    std::string text = "Error: Can not locate 'Content-Disposition' text.";
    EXPECT_EQ(s.text(), text);
    // The title still arrives in DESC, as it comes from the fields and not from the file part. The
    // type is a bare "other/", in keeping with an error text that ends in a dot and so has nothing
    // after it.
    EXPECT_EQ(s.file.ResponseData(),
              expectedReply({s.id, "", "", "", 0, "A photo", "", "", "other/", 0, 0, 0, "", 102, text}));
    EXPECT_EQ(fileCount(dir), 0u);
}

TEST(NvFile, NameConflictRulesAndNewFilename) {
    auto dir = scratch("rules");
    auto body = [](const std::string& data) { return posting(clientFields(data), "photo.jpg", data); };
    Save first(body("one"), dir);
    EXPECT_EQ(first.text(), "photo.jpg");
    // An empty rule, "error" and "keep" all refuse with 106 when the name is taken; none of them
    // replaces or renames.
    for (const char* rule : {"", "error", "keep"}) {
        Save again(body("two"), dir, rule);
        EXPECT_EQ(again.code, 106) << rule;
        EXPECT_EQ(again.text(), "Error: File Already Exists.");
        // The refusal shows in the reply, not only in the code.
        EXPECT_NE(again.file.ResponseData().find("<FERROR value=\"106\">Error: File Already Exists.</FERROR>"),
                  std::string::npos);
    }
    // The count of 1 shows that the file was replaced in place and that neither the refused saves
    // nor this one left another file behind.
    Save over(body("three"), dir, "overwrite");
    EXPECT_EQ(over.code, 0);
    EXPECT_EQ(readFile(dir / "photo.jpg"), "three");
    EXPECT_EQ(fileCount(dir), 1u);

    // The new name replaces the posted one altogether: photo.jpg is taken and the rule is empty,
    // yet there is no conflict, and the type follows banner.gif rather than the posted jpg.
    Save renamed(body("four"), dir, "", "banner.gif");
    EXPECT_EQ(renamed.text(), "banner.gif");
    EXPECT_EQ(renamed.file.FileObject(Variant("banner.gif"))->type(), "image/gif");
    EXPECT_EQ(readFile(dir / "banner.gif"), "four");

    // Trailing separator or not, the folder is the same.
    Save slash(posting(clientFields("five"), "C:/Docs/pic.png", "five"), dir.string() + "/");
    // Forward slashes in the client's path are cut like backslashes, so just the last part of
    // "C:/Docs/pic.png" is left.
    EXPECT_EQ(slash.text(), "pic.png");
    EXPECT_TRUE(fs::exists(dir / "pic.png"));
}

TEST(NvFile, NamesFromThePostingNeverLeaveTheDestinationFolder) {
    auto root = scratch("confine");
    auto dir = root / "up";
    fs::create_directories(dir);
    // Each name comes down to its last part without leading dots, so all five end as escape.gif.
    // That is why the saves use "overwrite": under the empty rule the second one would stop with
    // 106.
    for (const char* name : {"../../escape.gif", "..\\..\\escape.gif", "/etc/escape.gif", ".escape.gif", "sub/../escape.gif"}) {
        Save s(posting(clientFields("x"), name, "x"), dir, "overwrite");
        EXPECT_EQ(s.code, 0) << name;
        EXPECT_EQ(s.text(), "escape.gif") << name;
    }
    // The new name given by the caller is cut down in the same way as a posted one.
    Save viaNewName(posting(clientFields("x"), "a.gif", "x"), dir, "overwrite", "../outside.gif");
    EXPECT_EQ(viaNewName.text(), "outside.gif");
    EXPECT_EQ(fileCount(root), 1u);  // only up/
    // The two files are escape.gif, written five times over, and outside.gif.
    EXPECT_EQ(fileCount(dir), 2u);

    Save onlyDots(posting(clientFields("x"), "...", "x"), dir);
    EXPECT_EQ(onlyDots.code, 105);  // no extension at all
    // The posted name is fine here, but a new name of dots leaves nothing to store under. That
    // gives 104, where a posted name of dots gives 105.
    Save dotsWithNewName(posting(clientFields("x"), "a.gif", "x"), dir, "", "..");
    EXPECT_EQ(dotsWithNewName.code, 104);
}

TEST(NvFile, AFailedWriteReportsTheRealFailure) {
    auto dir = scratch("failing");
    // 296 letters and ".gif" make 300 bytes, well over the limit, while the extension stays an
    // allowed one, so the save gets as far as the file system.
    const std::string tooLong = std::string(296, 'n') + ".gif";  // the file system takes 255 bytes
    // The codes and texts here are those of the file error itself, without the "Error:" prefix of
    // the receiver's own messages. With "makeunique" the save has to give up too: adding a number
    // cannot make a refused long name shorter.
    struct Case {
        const char* what;
        fs::path folder;
        std::string name;
        std::string rule;
        std::int32_t code;
        const char* text;
    } cases[] = {
        {"a folder that is not there", dir / "does-not-exist", "photo.gif", "", 76, "Path not found"},
        {"a name the file system refuses", dir, tooLong, "", 52, "Bad file name or number"},
        {"a name the file system refuses, replacing", dir, tooLong, "overwrite", 52, "Bad file name or number"},
        {"a name the file system refuses, made unique", dir, tooLong, "makeunique", 52, "Bad file name or number"},
    };
    for (const auto& c : cases) {
        Save s(posting(clientFields("data"), c.name, "data"), c.folder, c.rule);
        EXPECT_EQ(s.code, c.code) << c.what;
        EXPECT_EQ(s.text(), c.text) << c.what;
        std::string reply = s.file.ResponseData();
        EXPECT_NE(reply.find("<FERROR value=\"" + std::to_string(c.code) + "\">" + c.text + "</FERROR>"), std::string::npos)
            << c.what << ": " << reply;
        // A failed save must not hand the client a URL it could write into a document.
        EXPECT_NE(reply.find("<FURL></FURL>"), std::string::npos) << c.what;
    }
    // No partly written or temporary file may stay behind either.
    EXPECT_EQ(fileCount(dir), 0u);
}

TEST(NvFile, BadPostingsGiveAClearCodeAndWriteNothing) {
    auto dir = scratch("bad");
    // The source of the two truncated cases. One cut falls before "---binary", so the data has no
    // closing delimiter; the other is 12 characters from "filename=", which keeps the opening
    // quote and "ph" but no closing quote.
    std::string good = posting(clientFields(kPhoto), "photo.gif", kPhoto);
    // The hand-written postings put actiontyp first so that the receiver takes them as uploads and
    // reaches the damaged part. They have no nvclientneeds field, so their answer is the error
    // text and not XML.
    std::string hugeHeader = kDelimiter + "\r\nContent-Disposition: form-data; name=\"actiontyp\"\r\n\r\nuploadfile\r\n" +
                             kDelimiter + "\r\nContent-Disposition: form-data; name=\"uploadfilephoto\"; filename=\"a.gif\"\r\n" +
                             "X-Filler: " + std::string(100000, 'x') + "\r\n\r\ndata\r\n" + kDelimiter + "\r\n";
    std::string longName = kDelimiter + "\r\nContent-Disposition: form-data; name=\"actiontyp\"\r\n\r\nuploadfile\r\n" +
                           kDelimiter + "\r\nContent-Disposition: form-data; name=\"uploadfilephoto\"; filename=\"" +
                           std::string(5000, 'n') + ".gif\"\r\n\r\ndata\r\n" + kDelimiter + "\r\n";
    std::string noHeaders = kDelimiter + "\r\nContent-Disposition: form-data; name=\"actiontyp\"\r\n\r\nuploadfile\r\n" +
                            kDelimiter + "\r\njust data without headers\r\n" + kDelimiter + "\r\n";
    // The data follows the header line directly, so there is no empty line to mark where the
    // headers end.
    std::string noBlankLine = kDelimiter + "\r\nContent-Disposition: form-data; name=\"actiontyp\"\r\n\r\nuploadfile\r\n" +
                              kDelimiter + "\r\nContent-Disposition: form-data; name=\"uploadfilephoto\"; filename=\"a.gif\"" +
                              "\r\ndata" + "\r\n" + kDelimiter + "\r\n";
    // The file itself is whole and allowed. Just the announced size is wrong, 999999 against the
    // 22 bytes sent, which gives 107.
    Fields lying = clientFields(kPhoto);
    for (auto& [n, v] : lying)
        if (n == "file_size") v = "999999";
    struct Case {
        const char* what;
        std::string body;
        std::int32_t code;
    } cases[] = {
        {"truncated in the file data", good.substr(0, good.find("---binary")), 105},
        {"truncated in the headers", good.substr(0, good.find("filename=") + 12), 104},
        {"no delimiter line at all", "Content-Disposition: form-data; name=\"actiontyp\" uploadfile", 0},
        {"parts without headers", noHeaders, 102},
        {"no blank line after the file name", noBlankLine, 105},
        {"an enormous header line", hugeHeader, 105},
        {"an enormous file name", longName, 104},
        {"a file_size that lies", posting(lying, "photo.gif", kPhoto), 107},
        {"empty", "", 0},
        {"only CR LF", "\r\n\r\n\r\n", 0},
    };
    for (auto& c : cases) {
        NvFile file;
        // Every file name used here ends in .gif, so a 105 in this table comes from the damage to
        // the posting and not from the list.
        file.ServerExtensions("gif");
        std::int32_t code = 0;
        // With "overwrite", a file wrongly stored by one case cannot show up as a 106 in a later
        // one; the count after the loop finds it instead.
        Variant v = file.NvFileSave(c.body, "uploadfilephoto", dir.string(), code, "overwrite");
        EXPECT_EQ(code, c.code) << c.what;
        // The cases with code 0 hold no readable action, so nothing is tried and there is no error
        // text to look for.
        if (c.code != 0) {
            // The XML reply when the posting asked for it, else the error text itself.
            EXPECT_NE(file.ResponseData().find("Error:"), std::string::npos) << c.what;
        }
    }
    EXPECT_EQ(fileCount(dir), 0u);
}

TEST(NvFile, FieldRulesOfThePosting) {
    auto dir = scratch("fields");
    // Changes the field where it stands, or appends it when the posting has none, and works on a
    // copy so that the cases stay independent.
    auto with = [](Fields f, const std::string& name, const std::string& value) {
        bool found = false;
        for (auto& [n, v] : f)
            if (n == name) v = value, found = true;
        if (!found) f.emplace_back(name, value);
        return f;
    };
    auto without = [](Fields f, const std::string& name) {
        std::erase_if(f, [&](auto& p) { return p.first == name; });
        return f;
    };
    const std::string d = "xy";
    // Each case has a file name of its own because all of them save into one folder without a
    // conflict rule; a repeated name would give 106. Two more marks are used for reply: "empty"
    // wants no text at all, and "xml" wants the XML reply.
    struct Case {
        const char* what;
        Fields fields;
        const char* fileName;
        std::string reply;  // "" = do not check; "raw" = the raw result
        bool stored;
    } cases[] = {
        {"actiontyp with a trailing blank", with(clientFields(d), "actiontyp", "uploadfile "), "a1.gif", "", true},
        {"actiontyp with CR LF", with(clientFields(d), "actiontyp", "uploadfile\r\n"), "a2.gif", "", true},
        {"actiontyp in other case", with(clientFields(d), "actiontyp", "UploadFile"), "a3.gif", "", false},
        {"needs none", with(clientFields(d), "nvclientneeds", "None"), "a4.gif", "empty", true},
        {"needs missing", without(clientFields(d), "nvclientneeds"), "a5.gif", "raw", true},
        {"needs FullXML", with(clientFields(d), "nvclientneeds", "FullXML"), "a6.gif", "xml", true},
        {"negative version", with(clientFields(d), "nvclientversion", "-1.0"), "a7.gif", "raw", true},
        {"posting list of blanks", with(clientFields(d), "extensions", "png gif"), "a8.GIF", "", true},
        {"posting list with commas", with(clientFields(d), "extensions", "png, gif"), "a9.gif", "", true},
        {"client path with the extension", clientFields(d), "C:\\Pics\\photo.JPG", "", false},
    };
    for (auto& c : cases) {
        NvFile file;
        // The list is separated by blanks here and by commas elsewhere; both forms are accepted.
        // a8.GIF shows that the extension is compared without regard to case.
        file.ServerExtensions("gif jpg png");
        std::int32_t code = -1;
        Variant v = file.NvFileSave(posting(c.fields, c.fileName, d), "uploadfilephoto", dir.string(), code);
        std::string reply = file.ResponseData();
        // Found by its description, so the two texts must change together. The case leaves the
        // loop early, and its stored and reply values are not read. The stored name keeps the
        // capitals of "JPG".
        if (std::string(c.what) == "client path with the extension") {
            EXPECT_EQ(code, 0) << c.what;
            EXPECT_EQ(v.asString(), "photo.JPG");
            continue;
        }
        if (c.stored) {
            EXPECT_EQ(code, 0) << c.what;
            EXPECT_EQ(v.asString(), plainFileName(c.fileName)) << c.what;
        } else {
            // "UploadFile" is not the action "uploadfile": unlike nvclientneeds, this value is
            // compared with its case. The posting is then ignored, which leaves an empty result,
            // an untouched code and no reply.
            EXPECT_TRUE(v.isEmpty()) << c.what;
            EXPECT_EQ(code, -1) << c.what;
            EXPECT_EQ(reply, "") << c.what;
        }
        if (c.reply == "empty") {
            EXPECT_EQ(reply, "") << c.what;
        } else if (c.reply == "raw") {
            EXPECT_EQ(reply, plainFileName(c.fileName)) << c.what;
        } else if (c.reply == "xml") {
            EXPECT_EQ(reply.rfind("<XML ID=NorvakFileIO>", 0), 0u) << c.what;
        }
    }

    // Versions: "2" sets the major version and keeps the minor one.
    NvFile file;
    std::int32_t code = 0;
    file.NvFileSave(posting(with(clientFields(d), "nvclientversion", "3.7"), "", "", false), "uploadfilephoto", dir.string(), code);
    EXPECT_EQ(file.ClientMajorRev(), 3);
    EXPECT_EQ(file.ClientMinorRev(), 7);
    // Sent to the same object on purpose: the 7 expected below is what the "3.7" posting left
    // there.
    file.NvFileSave(posting(with(clientFields(d), "nvclientversion", "2"), "", "", false), "uploadfilephoto", dir.string(), code);
    EXPECT_EQ(file.ClientMajorRev(), 2);
    EXPECT_EQ(file.ClientMinorRev(), 7);
}

TEST(NvFile, FieldValuesSizesAndLongNames) {
    // This body has no nvclientneeds and no file_size, so the replies are raw results and no
    // announced size is compared.
    std::string body = posting({{"title", "Hello"}, {"empty", ""}, {std::string(121, 'n'), "long"}, {"actiontyp", "uploadfile"}},
                               "dir\\photo.gif", "12345");
    NvFile file;
    // An empty field gives "" with code 0 and is thereby told apart from an absent one, which
    // gives 102. Asked for the file part, the call answers the file name with its folder still in
    // front.
    struct Case {
        const char* name;
        const char* value;
        std::int32_t code;
    } cases[] = {
        {"title", "Hello", 0},
        {"empty", "", 0},
        {"uploadfilephoto", "dir\\photo.gif", 0},
        {"absent", "Error: Can not locate 'Content-Disposition' text.", 102},
    };
    for (auto& c : cases) {
        std::int32_t code = -1;
        EXPECT_EQ(file.NvFormFieldValue(body, c.name, code), c.value) << c.name;
        EXPECT_EQ(code, c.code) << c.name;
    }
    std::int32_t code = -1;
    // The field is in the body, but a name of 121 characters is answered as if it were absent.
    file.NvFormFieldValue(body, std::string(121, 'n'), code);
    EXPECT_EQ(code, 102);

    file.ServerExtensions("gif");
    code = -1;
    Variant size = file.NvFileSize(body, "uploadfilephoto", code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(size, Variant(std::int32_t(5)));
    EXPECT_EQ(file.ResponseData(), "5");
    code = -1;
    // The size is 0 for a missing part, so a caller needs the code to tell it from an empty file.
    EXPECT_EQ(file.NvFileSize(body, "nothere", code), Variant(std::int32_t(0)));
    EXPECT_EQ(code, 102);
}

TEST(NvFile, ErrorResponseOfThePageCarriesItsCodeAndMessage) {
    NvFile file;
    std::string body = posting(clientFields("abc"), "C:\\x\\pic.gif", "abc");
    // The object made here uses up one number, so the reply's record gets the one after it. This
    // holds as long as no other record is made on this thread before CreateErrorResponse.
    int id = CNvFileObject().id() + 1;  // the number the reply's record takes next
    // No save comes first and no extension list is set: path, title and size are read from the
    // body itself, and the caller's code and message are passed through unchanged.
    std::string reply = file.CreateErrorResponse(body, "Error: Not logged in.", 401);
    EXPECT_EQ(reply, expectedReply({id, "C:\\x\\pic.gif", "", "", 3, "A photo", "", "", "image/gif", 0, 0, 0, "", 401,
                                    "Error: Not logged in."}));
}

TEST(UploadRecords, NumbersPerThreadTypesAndKeys) {
    std::int32_t a = -1, b = -1;
    // A new thread is needed because its count starts at 0, while the test's own thread may have
    // given out numbers already. The join comes before a and b are read.
    std::thread([&] {
        a = CNvFileObject().id();
        b = CNvFileObject().id();
    }).join();
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);

    CNvFileObject r;
    // The second call replaces the first name. The type uses the extension in lower case, so "JPG"
    // gives image/jpg.
    r.setStoredName("D:\\site\\img\\photo.JPG");
    r.setStoredName("photo.JPG");
    EXPECT_EQ(r.type(), "image/jpg");
    // Without a dot the whole name takes the place of the extension, as in "other/notes". The
    // blank after "b.png " is ignored.
    for (auto [name, type] : {std::pair{"notes", "other/notes"}, {"clip.mov", "video/mov"}, {"a.MP3", "audio/mp3"},
                              {"b.png ", "image/png"}})
        EXPECT_EQ(fileTypeFor(name), type);

    CUploadedFiles set;
    set.Clear();
    // An empty key is accepted; such a record is reached by its position, and positions start at
    // 1.
    auto first = set.Add(std::make_shared<CNvFileObject>(), "");
    set.Add(std::make_shared<CNvFileObject>(), "Key");
    EXPECT_EQ(set.Count(), 2);
    EXPECT_EQ(set.Item(Variant(std::int32_t(1))), first);
    // Keys are found in any case, and a record added under a key answers that key, as first
    // written, as its Filename.
    EXPECT_EQ(set.Item(Variant("KEY"))->Filename(), "Key");
    // "key" collides with "Key" from above, and the refused record must not be counted.
    EXPECT_THROW(set.Add(std::make_shared<CNvFileObject>(), "key"), platform::com::ComError);
    try {
        set.Item(Variant("missing"));
        FAIL();
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.number(), 5);
    }
    // Removes the record without a key, so the one under "Key" is left.
    set.Remove(Variant(std::int32_t(1)));
    EXPECT_EQ(set.Count(), 1);
}

TEST(UploadReceiver, StoresWithTheInstallationsSettingsAndGivesTheUrl) {
    auto dir = scratch("unit");
    // Filled by position in the order of ReceiveSettings. The URL has a trailing slash so that the
    // check below would show a doubled one.
    ReceiveSettings settings{dir.string(), "/upload/", "gif,jpg", "makeunique", "uploadfilephoto"};
    auto body = posting(clientFields("GIF"), "C:\\My Pictures\\my photo.gif", "GIF");
    auto r = receivePosting(body, "multipart/form-data, boundary=---------------7d237d5a03c6", settings);
    EXPECT_EQ(r.httpStatus, 200);
    EXPECT_EQ(r.errorCode, 0);
    EXPECT_EQ(r.storedName, "my photo.gif");
    EXPECT_NE(r.body.find("<FURL>/upload/my%20photo.gif</FURL>"), std::string::npos) << r.body;
    // The same body again meets the file from the first call, and "makeunique" gives it the number
    // 1.
    r = receivePosting(body, "multipart/form-data, boundary=x", settings);
    EXPECT_EQ(r.storedName, "my photo(1).gif");

    auto refused = receivePosting(body, "application/x-www-form-urlencoded", settings);
    EXPECT_EQ(refused.httpStatus, 415);
    // Both files come from the two accepted calls; the refused one added nothing.
    EXPECT_EQ(fileCount(dir), 2u);
}
