// Path_test.cpp - qualifying relative URLs and replacing the path tokens.
#include <gtest/gtest.h>

#include "editor/foundation/Path.h"

using scrivane::CPath;

TEST(Path, Qualifies) {
    CPath p;
    p.Hostname("http://host/");
    p.Location("http://host/pages/");
    p.SrcPath("/scrivane/");
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"images\\a.gif", "http://host/pages/images/a.gif"},
        {"/root.gif", "http://host/root.gif"},
        {"[SRCPATH]img/x.gif", "http://host/scrivane/img/x.gif"},
        {"[srcpath]a[srcpath]b", "http://host/scrivane/a[srcpath]b"},
        {"[ScrivanePath]/loc/", "http://host/scrivane/loc/"},
        {"", "http://host/pages/"},
        {"c:\\data\\x.xml", "c:/data/x.xml"},
        {"file:///c:/x", "file:///c:/x"},
        {"http://other/[srcpath]x", "http://other/scrivane/x"},
        {"//server/share", "//server/share"},
    };
    // The cases share one p. "[srcpath]a[srcpath]b" shows the rules together: the token matches in
    // any case, its first occurrence alone is replaced, and the joint with the host keeps a single
    // slash.
    for (const auto& c : cases) EXPECT_EQ(p.FullPath(c.in), c.out) << c.in;

    // Location and SrcPath stay unset here, and the host name has no closing slash, yet one slash
    // still separates the host from "x".
    CPath bare;
    bare.Hostname("http://host");
    EXPECT_EQ(bare.FullPath("/x"), "http://host/x");

    std::string url = "a\\b";
    // FullPath must leave its argument as it was, while QualifyPath writes the result into it.
    const std::string original = url;
    EXPECT_EQ(p.FullPath(url), "http://host/pages/a/b");
    EXPECT_EQ(url, original);
    p.QualifyPath(url);
    EXPECT_EQ(url, "http://host/pages/a/b");
}
