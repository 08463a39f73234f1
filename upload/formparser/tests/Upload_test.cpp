// Upload_test.cpp - the form parser on a body shaped like a browser's, saving files, and bodies
// that are not well-formed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/com/ComError.h"
#include "upload/common/tests/TestFiles.h"
#include "upload/formparser/Upload.h"

using vorpix::upl::BufferRequest;
using vorpix::upl::Form;
using vorpix::upl::FormItem;
using vorpix::upl::Upload;
using platform::com::Variant;
namespace fs = std::filesystem;
using scrivane::upload::tests::readFile;

namespace {

// Builds multipart bodies by hand and checks what the parser makes of them. part frames one
// section and browserBody joins seven into a complete form, which the parsing, saving and
// malformed-body tests share, the last by cutting it short. The saving test writes real files
// below a scratch folder, and prop reads item properties for the checks.
const std::string kBoundary = "----WebKitFormBoundary7MA4YWxkTrZu0gW";
// File bytes with CR LF pairs, a NUL, high bytes and a line that starts like a delimiter.
const char kJpegBytes[] = "\xff\xd8\xff\xe0\r\n\r\n\0JFIF\r\n--not-the-boundary\r\n\xff\xd9";
// The length is passed explicitly because the bytes contain a NUL, at which a plain C string would
// end; the - 1 leaves out the literal's own terminator.
const std::string kJpeg(kJpegBytes, sizeof kJpegBytes - 1);

// headers must already end in CR LF, so the one added here forms the blank line before the
// content. The closing delimiter line is left to the caller.
std::string part(const std::string& headers, const std::string& content) {
    return "--" + kBoundary + "\r\n" + headers + "\r\n" + content + "\r\n";
}

// Seven parts give six items, because "TAG" joins the earlier "tag". The field named "2" sets a
// name against a position, and "nofile" is a file input left empty.
std::string browserBody() {
    return part("Content-Disposition: form-data; name=\"title\"\r\n", "Hello") +
           part("Content-Disposition: form-data; name=\"tag\"\r\n", "a") +
           part("Content-Disposition: form-data; name=\"photo\"; filename=\"C:\\Docs\\photo.jpg\"\r\n"
                "Content-Type: image/jpeg\r\n",
                kJpeg) +
           part("Content-Disposition: form-data; name=\"TAG\"\r\n", "b") +
           part("Content-Disposition: form-data; name=\"2\"\r\n", "named two") +
           part("Content-Disposition: form-data; name=\"nofile\"; filename=\"\"\r\n"
                "Content-Type: application/octet-stream\r\n",
                "") +
           part("Content-Disposition: form-data; name=\"note\"\r\n", "line one\r\nline two") + "--" + kBoundary + "--\r\n";
}

fs::path scratch(const std::string& name) { return scrivane::upload::tests::scratchFolder("upload_formparser", name); }

// Needs no null check, since Item answers an empty Property for an unknown name. The value is
// returned as a copy because that Property may be gone once the call ends.
std::string prop(const FormItem& item, const char* name) { return item.properties().Item(Variant(name))->Value(); }

}  // namespace

TEST(Upload, ParsesABrowserShapedForm) {
    Upload upload;
    BufferRequest request(browserBody());
    upload.OnStartPage(request);
    const Form& form = upload.form();
    // An assertion that stops the test, since the checks by position below depend on the count.
    ASSERT_EQ(form.Count(), 6);

    struct Case {
        long position;
        const char* name;
        const char* type;
        std::string data;
    } cases[] = {
        {1, "title", "FIELD", "Hello"},
        {2, "tag", "FIELD", "a, b"},
        {3, "photo", "FILE", kJpeg},
        {4, "2", "FIELD", "named two"},
        {5, "nofile", "FILE", ""},
        {6, "note", "FIELD", "line one\r\nline two"},
    };
    for (auto& c : cases) {
        auto item = form.Item(Variant(std::int32_t(c.position)));
        EXPECT_EQ(item->Name(), c.name);
        EXPECT_EQ(item->DataType(), c.type) << c.name;
        EXPECT_EQ(item->Data(), c.data) << c.name;
    }
    EXPECT_EQ(form.Item(Variant("TITLE"))->Data(), "Hello");
    // The text "2" is looked up as a name and finds the fourth item, while the number 2 in the
    // next check is a position and finds "tag".
    EXPECT_EQ(form.Item(Variant("2"))->Data(), "named two");
    EXPECT_EQ(form.Item(Variant(std::int32_t(2)))->Name(), "tag");
    // A missing name or position still answers an item, one whose texts are empty, so it can be
    // read without a null check.
    EXPECT_EQ(form.Item(Variant("absent"))->Name(), "");
    EXPECT_EQ(form.Item(Variant(std::int32_t(99)))->DataType(), "");

    auto photo = form.Item(Variant("photo"));
    EXPECT_EQ(prop(*photo, "SourcePath"), "C:\\Docs\\");
    EXPECT_EQ(prop(*photo, "SourceFileName"), "photo.jpg");
    EXPECT_EQ(prop(*photo, "FileType"), "image/jpeg");
    // Counts every byte of kJpeg: 4 high bytes, 4 for two CR LF pairs, the NUL, 4 for "JFIF", 2
    // for CR LF, 18 for the line that resembles a delimiter, 2 for CR LF and 2 at the end make 37.
    EXPECT_EQ(prop(*photo, "FileSize"), "37");
    EXPECT_EQ(prop(*photo, "FileExtension"), "jpg");
    // Fixes the order as well as the names: the five file properties added by parse come after the
    // three every item here begins with.
    std::vector<std::string> names;
    for (auto& p : photo->properties().items()) names.push_back(p->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Name", "DataType", "Data", "SourcePath", "SourceFileName", "FileType",
                                               "FileSize", "FileExtension"}));
    // An empty filename parameter still makes a FILE item; it is the parameter's presence that
    // decides, not its text.
    auto empty = form.Item(Variant("nofile"));
    EXPECT_EQ(prop(*empty, "SourceFileName"), "");
    EXPECT_EQ(prop(*empty, "FileExtension"), "NONE");
    EXPECT_EQ(prop(*empty, "FileSize"), "0");
    EXPECT_EQ(photo->properties().Item(Variant("nosuch"))->Value(), "");

    std::string body = browserBody();
    // The 6 stands for the two dashes before the boundary, the two after it and the final CR LF.
    // The CR LF that ends the last part's content stays in the text.
    EXPECT_EQ(upload.FormStringData(), body.substr(0, body.size() - kBoundary.size() - 6));
    EXPECT_EQ(upload.FormByteData().size(), body.size());
}

TEST(Upload, ClientFileNamesBecomePlainNames) {
    // SourcePath keeps the folder part as posted, while the extension follows the plain name:
    // "../.bashrc" loses its leading dot, becomes "bashrc" and so has extension "NONE".
    struct Case {
        const char* posted;
        const char* path;
        const char* name;
        const char* extension;
    } cases[] = {
        {"photo.jpg", "", "photo.jpg", "jpg"},
        {"/home/me/photo.png", "/home/me/", "photo.png", "png"},
        {"..\\..\\boot.ini", "..\\..\\", "boot.ini", "ini"},
        {"../.bashrc", "../", "bashrc", "NONE"},
        {"..", "", "", "NONE"},
    };
    for (auto& c : cases) {
        Upload upload;
        upload.parse(part(std::string("Content-Disposition: form-data; name=\"f\"; filename=\"") + c.posted + "\"\r\n", "x") +
                     "--" + kBoundary + "--\r\n");
        auto item = upload.form().Item(Variant("f"));
        EXPECT_EQ(prop(*item, "SourcePath"), c.path) << c.posted;
        EXPECT_EQ(prop(*item, "SourceFileName"), c.name) << c.posted;
        EXPECT_EQ(prop(*item, "FileExtension"), c.extension) << c.posted;
    }
}

TEST(Upload, SaveToFileNumbersNamesReplacesWholeAndStaysInItsFolder) {
    auto root = scratch("save");
    // The target lies one level below root, so that the count of root's entries further down can
    // show a file written beside it.
    auto dir = root / "upload";
    fs::create_directories(dir);
    Upload upload;
    upload.parse(browserBody());
    auto photo = upload.form().Item(Variant("photo"));

    { std::ofstream(dir / "photo.jpg") << "existing"; }
    { std::ofstream(dir / "photo1.jpg") << "existing"; }
    // Both photo.jpg and photo1.jpg are taken, so the first free number is 2. SourceFileName then
    // tells the name actually used.
    EXPECT_TRUE(photo->SaveToFile(dir.string(), "photo.jpg"));
    EXPECT_EQ(readFile(dir / "photo2.jpg"), kJpeg);
    EXPECT_EQ(prop(*photo, "SourceFileName"), "photo2.jpg");

    // With true as the third argument the existing file is replaced instead of a numbered one
    // being made. The folder is also given with a trailing slash here.
    EXPECT_TRUE(photo->SaveToFile(dir.string() + "/", "photo.jpg", true));
    EXPECT_EQ(readFile(dir / "photo.jpg"), kJpeg);
    EXPECT_EQ(prop(*photo, "SourceFileName"), "photo.jpg");

    // The folder parts of the requested name are dropped, so the file lands in dir as escape.jpg.
    EXPECT_TRUE(photo->SaveToFile(dir.string(), "../../escape.jpg", true));
    EXPECT_EQ(readFile(dir / "escape.jpg"), kJpeg);
    // The one entry is the upload folder itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);

    // An item without content answers false instead of raising, and leaves no file behind.
    EXPECT_FALSE(upload.form().Item(Variant("nofile"))->SaveToFile(dir.string(), "empty.bin"));
    EXPECT_FALSE(fs::exists(dir / "empty.bin"));

    struct Failure {
        const char* what;
        std::shared_ptr<FormItem> item;
        std::string path;
        std::string name;
        std::int32_t number;
    } failures[] = {
        {"a field item", upload.form().Item(Variant("title")), dir.string(), "title.txt", 20001},
        {"no file name", photo, dir.string(), "..", 52},
        {"a folder that is not there", photo, (dir / "missing").string(), "p.jpg", 76},
    };
    for (auto& f : failures) {
        try {
            f.item->SaveToFile(f.path, f.name);
            ADD_FAILURE() << f.what << ": nothing raised";
        } catch (const platform::com::ComError& e) {
            EXPECT_EQ(e.number(), f.number) << f.what;
            EXPECT_EQ(e.source(), "FormItem.SaveToFile") << f.what;
        }
    }
    // Checks only the wording; the number and source raised for a field item are covered by the
    // loop above.
    try {
        upload.form().Item(Variant("title"))->SaveToFile(dir.string(), "x");
    } catch (const platform::com::ComError& e) {
        EXPECT_EQ(e.description(), "Only form items of datatype 'FILE' may be saved to disk");
    }
}

TEST(Upload, MalformedBodiesRaiseAClearErrorAndKeepWhatWasParsed) {
    std::string good = browserBody();
    std::string first = part("Content-Disposition: form-data; name=\"title\"\r\n", "Hello");
    // itemsKept counts the parts completed before the fault: both cuts inside the photo part leave
    // "title" and "tag", and bodies that begin with first keep one item. The 5000 dashes pass the
    // test for a leading "--" and fail on the length limit. In the last case the whole closing
    // line is taken as the delimiter, after which no headers follow.
    struct Case {
        const char* what;
        std::string body;
        const char* description;
        long itemsKept;
    } cases[] = {
        {"no delimiter line", "just some text without a line break", "The posted form has no delimiter line.", 0},
        {"first line not a delimiter", "name=value\r\nmore\r\n", "The posted form does not begin with a delimiter line.", 0},
        {"an enormous first line", std::string(5000, '-') + "\r\n", "The posted form does not begin with a delimiter line.", 0},
        {"truncated in a file's data", good.substr(0, good.find("JFIF")), "The posted form ends without its closing delimiter line.", 2},
        {"truncated in the headers", good.substr(0, good.find("filename=") + 5), "A part of the posted form has no headers.", 2},
        {"a part without headers", first + "--" + kBoundary + "\r\n\r\nno headers\r\n--" + kBoundary + "--\r\n",
         "A part of the posted form has no headers.", 1},
        {"a part without Content-Disposition", first + part("Content-Type: text/plain\r\n", "x") + "--" + kBoundary + "--\r\n",
         "A part of the posted form has no Content-Disposition header.", 1},
        {"a name without its closing quote",
         first + part("Content-Disposition: form-data; name=\"broken\r\n", "x") + "--" + kBoundary + "--\r\n",
         "A name or file name in the posted form lacks its closing double quote.", 1},
        {"an enormous header line",
         first + part("Content-Disposition: form-data; name=\"big\"\r\nX-Fill: " + std::string(20000, 'x') + "\r\n", "x") +
             "--" + kBoundary + "--\r\n",
         "A part of the posted form has headers longer than 16384 bytes.", 1},
        {"only the closing line", "--" + kBoundary + "--\r\n", "A part of the posted form has no headers.", 0},
    };
    for (auto& c : cases) {
        Upload upload;
        try {
            upload.parse(c.body);
            ADD_FAILURE() << c.what << ": nothing raised";
        } catch (const platform::com::ComError& e) {
            EXPECT_EQ(e.number(), 5) << c.what;
            EXPECT_EQ(e.description(), c.description) << c.what;
        }
        // Checked after the catch, because the form must stay readable once parse has thrown.
        EXPECT_EQ(upload.form().Count(), c.itemsKept) << c.what;
    }
    // Fewer than two bytes count as an empty form: parse returns without raising and sets no text.
    Upload tiny;
    tiny.parse("x");
    EXPECT_EQ(tiny.form().Count(), 0);
    EXPECT_EQ(tiny.FormStringData(), "");
}
