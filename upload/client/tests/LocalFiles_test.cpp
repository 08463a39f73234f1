// LocalFiles_test.cpp - the local side of the transfer client: finding the local files of an
// HTML text, rewriting their references, comparing files, the local file store, the posting's
// data items and the reading of replies.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "upload/client/DataItemList.h"
#include "upload/client/HtmlReferences.h"
#include "upload/client/LocalFileStore.h"
#include "upload/client/LocalPaths.h"
#include "upload/client/UploadFileRecord.h"
#include "upload/client/UploadPosting.h"
#include "upload/common/tests/TestFiles.h"

using scrivane::upload::DataItemList;
using scrivane::upload::extensionIdOf;
using scrivane::upload::FindLocalFileList;
using scrivane::upload::kBoundary;
using scrivane::upload::LocalFileStore;
using scrivane::upload::NormalizeFileUrl;
using scrivane::upload::ParseUploadReply;
using scrivane::upload::PercentEncode;
using scrivane::upload::ReadReplyElement;
using scrivane::upload::ReadReplyIsland;
using scrivane::upload::ReplaceFileReferences;
using scrivane::upload::ReplyValues;
using scrivane::upload::SameFileContent;
using scrivane::upload::textOfBytes;
using scrivane::upload::UploadFileRecord;
using scrivane::upload::WriteFieldParts;
namespace fs = std::filesystem;

namespace {

fs::path scratch(const std::string& name) { return scrivane::upload::tests::scratchFolder("upload_client", name); }

void write(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

}  // namespace

TEST(LocalPaths, FileAddressesAndPercentEscapes) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"file:///C:/pics/a.gif", "C:/pics/a.gif"},
        {"file://C:/pics/a.gif", "C:/pics/a.gif"},
        {"file:/C:/pics/a.gif", "C:/pics/a.gif"},
        {"file:C:/pics/a.gif", "C:/pics/a.gif"},
        {"file://host/pics/a.gif", "pics/a.gif"},
        {"file:///C:\\pics\\a.gif", "C:/pics/a.gif"},
        {"file:///home/me/a%20b.gif", "/home/me/a b.gif"},
        {"file:/home/me/a.gif", "/home/me/a.gif"},
        {"FILE:///C:/x.gif", "FILE:///C:/x.gif"},  // the "f" must be lower case
        {"pics%2fa.gif", "pics/a.gif"},
        {"pics%2Fa.gif", "pics/a.gif"},
        {"100%", "100%"},
        {"caf%C3%A9.gif", "caf\xc3\xa9.gif"},
        {"caf%E9.gif", "caf\xc3\xa9.gif"},  // not UTF-8: the byte's own character
        {"http://example.org/a.gif", "http://example.org/a.gif"},
    };
    for (auto& c : cases) EXPECT_EQ(NormalizeFileUrl(c.in), c.out) << c.in;
    EXPECT_EQ(PercentEncode("C:/my pics/a,b(1).gif"), "C:/my%20pics/a%2cb(1).gif");
    EXPECT_EQ(PercentEncode("caf\xc3\xa9"), "caf%c3%a9");
    EXPECT_EQ(textOfBytes("\xe9t\xe9"), "\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(textOfBytes("caf\xc3\xa9"), "caf\xc3\xa9");
}

TEST(HtmlReferences, FindsTheExistingLocalFilesAfterTheBody) {
    auto dir = scratch("scan");
    write(dir / "a.gif", "GIF");
    write(dir / "b c.png", "PNG");
    write(dir / "s.jpg", "JPG");
    fs::create_directories(dir / "folder");
    std::string d = dir.string();
    std::string html = "<html><head><img src=\"" + d + "/s.jpg\" alt=\"in head\"></head>\n"
                       "<BODY bgcolor=\"#fff\" background='" + d + "/b%20c.png'>\n"
                       "<!-- <img src=\"" + d + "/a.gif\"> in a comment --><img src=\"file://" + d + "/a.gif\" title=\"T\" alt=\"A\">\n"
                       "<img src=\"" + d + "/a.gif\" alt=\"again\">\n"
                       "<a href=\"" + d + "/folder\">folder</a> <a href=\"http://example.org/x.gif\">web</a>\n"
                       "<img title=\"x>y\" src=\"" + d + "/missing.gif\">\n"
                       "<script>document.write('<img src=\"" + d + "/s.jpg\" alt=\"scripted\">');</script>\n"
                       "</body></html>";
    std::string list = FindLocalFileList(html, "|");
    EXPECT_EQ(list, d + "/a.gif|T|" + d + "/s.jpg|scripted|" + d + "/folder||" + d + "/b c.png|");
    EXPECT_EQ(FindLocalFileList("", "|"), "");

    // Without a body tag the scan starts at the top; with neither title nor alt the description is empty.
    EXPECT_EQ(FindLocalFileList("<p><img src=\"" + d + "/a.gif\"></p>", "|"), d + "/a.gif|");
}

TEST(HtmlReferences, RewritesEveryReferenceAfterTheBodyAndNothingElse) {
    std::string html =
        "<head><link href=\"C:/pics/a.gif\"></head><body>"
        "<img src=\"C:\\pics\\a.gif\"> <img src=\"file:///C:/pics/a.gif\"> <img src=C:/PICS/A.GIF>"
        "<img src=\"C:/my%20pics/b.gif\"> text C:/pics/a.gifx </body>";
    std::string out = ReplaceFileReferences(html, "C:\\pics\\a.gif", "/upload/a.gif");
    EXPECT_EQ(out,
              "<head><link href=\"C:/pics/a.gif\"></head><body>"
              "<img src=\"/upload/a.gif\"> <img src=\"/upload/a.gif\"> <img src=/upload/a.gif>"
              "<img src=\"C:/my%20pics/b.gif\"> text /upload/a.gifx </body>");
    // The encoded form is found as well.
    EXPECT_EQ(ReplaceFileReferences("<body><img src=\"C:/my%20pics/b.gif\"></body>", "C:/my pics/b.gif", "/u/b.gif"),
              "<body><img src=\"/u/b.gif\"></body>");
    // A name that follows other text in a value never eats text outside the value.
    EXPECT_EQ(ReplaceFileReferences("<body>see dir/a.gif now</body>", "a.gif", "/u/a.gif"), "<body>see dir//u/a.gif now</body>");
}

TEST(UploadFileRecord, ExtensionNumbersChecksumsAndSameFiles) {
    struct Case {
        const char* path;
        int id;
    } cases[] = {{"x.JPG", 0}, {"x.png", 2}, {"x.jpeg", 3}, {"x.gif2", 1}, {"x.txt", 12}, {"noext", 12}, {".gif", 12}};
    for (auto& c : cases) EXPECT_EQ(extensionIdOf(c.path), c.id) << c.path;

    auto dir = scratch("same");
    std::string data(6000, 'a');
    write(dir / "one.gif", data);
    write(dir / "copy.GIF", data);
    std::string changed = data;
    changed[10] = 'b';
    write(dir / "other.gif", changed);
    std::string late = data;
    late[5000] = 'b';  // beyond the 4096 bytes compared
    write(dir / "late.gif", late);
    write(dir / "one.png", data);
    auto p = [&](const char* n) { return (dir / n).string(); };
    EXPECT_EQ(SameFileContent(p("one.gif"), p("copy.GIF")), -1);
    EXPECT_EQ(SameFileContent(p("one.gif"), p("other.gif")), 0);
    EXPECT_EQ(SameFileContent(p("one.gif"), p("late.gif")), -1);
    EXPECT_EQ(SameFileContent(p("one.gif"), p("one.png")), 0);
    EXPECT_EQ(SameFileContent(p("one.gif"), p("none.gif")), 0);

    write(dir / "w.bin", std::string("\x01\x00\x00\x80\x02\x00\x00\x00\xff", 9));
    UploadFileRecord r;
    ASSERT_EQ(r.Open(p("w.bin")), UploadFileRecord::Opened);
    EXPECT_EQ(r.FileChecksum(4096), 3u);  // top bits cleared before adding; the odd byte is left out
    EXPECT_EQ(r.Open(p("nothing")), UploadFileRecord::NotFound);
    EXPECT_EQ(r.Open(dir.string()), UploadFileRecord::NotOpened);
}

TEST(LocalFileStore, KeepsEntriesByDecodedNameAndListsByStatusBits) {
    LocalFileStore store;
    store.AddFile("C:/pics/a.gif", "first", 1);
    store.AddFile("C:/pics/my%20b.gif", "second", 2);
    store.AddFile("C:/pics/my b.gif", "ignored", 4);
    store.AddFile("C:/pics/c.gif", "third", 8);
    EXPECT_EQ(store.GetFileStatus("C:\\pics\\a.gif"), 1);
    EXPECT_EQ(store.GetFileStatus("c:/PICS/A.GIF"), 1);
    EXPECT_EQ(store.GetFileStatus("C:/pics/my b.gif"), 2);
    EXPECT_EQ(store.GetFileList(3, "|"), "C:\\pics\\a.gif|first|C:\\pics\\my b.gif|second");
    EXPECT_EQ(store.GetFileList(8, "|"), "C:\\pics\\c.gif|third");
    EXPECT_EQ(store.GetFileList(0, "|"), "");
    store.SetFileStatus("C:/pics/c.gif", 1);
    EXPECT_EQ(store.GetFileList(1, ";"), "C:\\pics\\a.gif;first;C:\\pics\\c.gif;third");

    store.RemoveFile("C:/pics/a.gif");
    EXPECT_EQ(store.GetFileStatus("C:/pics/a.gif"), 0);
    store.AddFile("C:/pics/d.gif", "fourth", 1);
    EXPECT_EQ(store.GetFileList(0xff, "|"), "C:\\pics\\my b.gif|second|C:\\pics\\c.gif|third|C:\\pics\\d.gif|fourth");
    store.Clear();
    EXPECT_EQ(store.GetFileList(0xff, "|"), "");
    EXPECT_EQ(store.GetFileStatus("C:/pics/c.gif"), 0);
}

TEST(DataItemList, DefaultsAssignmentAndRemoval) {
    DataItemList items = DataItemList::defaults();
    EXPECT_EQ(items.Read("nvclientneeds"), "fullxml");
    EXPECT_EQ(items.Read("never"), "");
    items.Remove("width");
    items.Assign("custom", "v");
    EXPECT_EQ(items.items()[5], (DataItemList::Item{"custom", "v"}));
    items.Assign("file_size", "1");
    EXPECT_EQ(items.items().back(), (DataItemList::Item{"file_size", "1"}));
    std::string body;
    WriteFieldParts(body, kBoundary, items);
    EXPECT_LT(body.find("name=\"extensions\""), body.find("name=\"custom\""));
    EXPECT_LT(body.find("name=\"custom\""), body.find("name=\"height\""));
    EXPECT_EQ(body.find("name=\"width\""), std::string::npos);
}

TEST(UploadPosting, ReadsTheReplyIsland) {
    std::string reply =
        "<html>\r\n<XML ID=NorvakFileIO>\r\n<?xml version=\"1.0\"?>\r\n<UPLOAD>\r\n  <FILEINFO ID=\"0\" discard=\"False\">\r\n"
        "    <FURL>/upload/a.gif</FURL>\r\n    <FID>7</FID>\r\n    <DESC>caf\xe9 &amp; co</DESC>\r\n    <THUMBURL></THUMBURL>\r\n"
        "    <FTYPE>image/gif</FTYPE>\r\n    <DWIDTH>20</DWIDTH>\r\n    <FERROR value=\"0\"></FERROR>\r\n  </FILEINFO>\r\n"
        "</UPLOAD>\r\n</XML>\r\n";
    ReplyValues v;
    ASSERT_TRUE(ParseUploadReply(reply, v));
    EXPECT_EQ(v.url, "/upload/a.gif");
    EXPECT_EQ(v.fileId, "7");
    EXPECT_EQ(v.description, "caf\xc3\xa9 &amp; co");
    EXPECT_EQ(v.fileType, "image/gif");
    EXPECT_EQ(v.width, "20");
    EXPECT_EQ(v.height, "");
    EXPECT_EQ(v.error, "");
    EXPECT_EQ(v.errorValue, "0");

    ReplyValues none;
    EXPECT_FALSE(ParseUploadReply("<xml id=NorvakFileIO><FURL>x</FURL></xml>", none));
    EXPECT_FALSE(ParseUploadReply("<XML ID=NorvakFileIO>\r\n</XML>", none));
    EXPECT_EQ(none.url, "");
    std::string element;
    auto island = ReadReplyIsland("<XML ID=NorvakFileIO>\r\n<UPLOAD>\r\n  <FILEINFO/>\r\n</UPLOAD>\r\n</XML>\r\n");
    ASSERT_TRUE(island);
    EXPECT_TRUE(ReadReplyElement(*island, "FILEINFO", element));
    EXPECT_TRUE(ReadReplyElement(*island, "UPLOAD", element));
}

// What a site answers as an address is taken only when it is one; the reply is otherwise refused
// whole, with nothing of it taken.
TEST(UploadPosting, AReplysAddressesAreTakenOnlyWhenTheyAreAddresses) {
    const auto replyWith = [](const std::string& element, const std::string& value) {
        return "<XML ID=NorvakFileIO>\r\n<UPLOAD>\r\n  <FILEINFO ID=\"0\">\r\n    <" + element + ">" + value + "</" + element +
               ">\r\n    <DESC>d</DESC>\r\n    <FERROR value=\"0\"></FERROR>\r\n  </FILEINFO>\r\n</UPLOAD>\r\n</XML>\r\n";
    };
    struct Case {
        std::string value;
        bool address;
    } cases[] = {
        {"/images/01/pic.gif", true},
        {"images/pic.gif", true},
        {"http://site.example/images/pic.gif", true},
        {"HTTPS://site.example:8443/a.asp?x=1&y=2#top", true},
        {"/images/caf\xc3\xa9.gif", true},
        {"/a/b:c.gif", true},
        {"", true},
        {"/images/01/pic.gif\" onerror=\"alert(document.domain)", false},
        {"/images/01/pic.gif' onerror='alert(1)", false},
        {"/images/01/pic.gif onerror=alert(1)", false},
        {"/images/<script>alert(1)</script>.gif", false},
        {"/images/pic.gif>", false},
        {"/images/`pic`.gif", false},
        {"javascript:alert(1)", false},
        {"JavaScript:alert(1)//.gif", false},
        {"data:text/html,<b>", false},
        {"vbscript:msgbox", false},
        {"/images/pic.gif\tx", false},
        {"/images/pic.gif\r\nx", false},
        {std::string("/images/pic\0.gif", 16), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scrivane::upload::IsReplyAddress(c.value), c.address) << c.value;
        for (const char* element : {"FURL", "THUMBURL", "THUMBHREF"}) {
            ReplyValues v;
            v.url = "before";
            scrivane::upload::ReplyFault fault = scrivane::upload::ReplyFault::None;
            EXPECT_EQ(ParseUploadReply(replyWith(element, c.value), v, &fault), c.address) << element << " " << c.value;
            if (c.address) {
                EXPECT_EQ(fault, scrivane::upload::ReplyFault::None);
                EXPECT_EQ(v.description, "d");
            } else {
                EXPECT_EQ(fault, scrivane::upload::ReplyFault::NotAnAddress) << element << " " << c.value;
                EXPECT_EQ(v.url, "before") << "nothing of a refused reply is taken";
                EXPECT_EQ(v.description, "");
            }
        }
    }
    scrivane::upload::ReplyFault fault = scrivane::upload::ReplyFault::None;
    ReplyValues none;
    EXPECT_FALSE(ParseUploadReply("no island", none, &fault));
    EXPECT_EQ(fault, scrivane::upload::ReplyFault::NoIsland);
}

TEST(HtmlReferences, TheNewNameIsWrittenEscapedForItsAttribute) {
    struct Case {
        const char* html;
        const char* newName;
        const char* want;
    } cases[] = {
        {"<body><img src=\"C:/p/a.gif\"></body>", "/a.asp?x=1&y=2", "<body><img src=\"/a.asp?x=1&amp;y=2\"></body>"},
        {"<body><img src=\"C:/p/a.gif\"></body>", "/a.gif\" onerror=\"alert(1)",
         "<body><img src=\"/a.gif&quot; onerror=&quot;alert(1)\"></body>"},
        {"<body><img src='C:/p/a.gif'></body>", "/a.gif' onerror='x", "<body><img src='/a.gif&#39; onerror=&#39;x'></body>"},
        {"<body><img src=C:/p/a.gif></body>", "/a.gif><script>", "<body><img src=/a.gif&gt;&lt;script&gt;></body>"},
        {"<body>C:/p/a.gif</body>", "/u/a.gif", "<body>/u/a.gif</body>"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReplaceFileReferences(c.html, "C:\\p\\a.gif", c.newName), c.want) << c.newName;
}
