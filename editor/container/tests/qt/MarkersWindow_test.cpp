// MarkersWindow_test.cpp - scrivane on a desktop with a window manager: a site page's server
// markers between list items, table rows and paragraphs stay where they stand when a writer
// types into the page and saves it.
#include <gtest/gtest.h>

#include <string>

#include "editor/container/tests/qt/ContainerTestFiles.h"
#include "editor/container/tests/qt/ContainerTestWindow.h"
#include "editor/container/tests/qt/DesktopDialogs.h"

using namespace scrivane::container::testing;

// A menu whose middle item shows only to a visitor logged in, a row and a paragraph between
// markers: a word typed after the page's last word and saved with Ctrl+S; every marker is saved
// between the same two elements it stood between.
TEST(MarkersWindow, ServerMarkersBetweenListItemsStayInPlaceOnSave) {
    OpenWindow w(OpenWindow::File{"page.html",
                                  "<html><head><title>Menu</title></head><body>"
                                  "<ul class=\"menu\"><li><a href=\"about.html\">About</a></li>"
                                  "<!--!vorpix_userLoggedIn_start!--><li><a href=\"members.html\">Members</a></li>"
                                  "<!--!vorpix_userLoggedIn_end!--><li><a href=\"login.html\">Log in</a></li></ul>"
                                  "<table><tr><td>Open</td></tr><!--!vorpix_userLoggedIn_start!--><tr><td>Members only</td></tr>"
                                  "<!--!vorpix_userLoggedIn_end!--></table>"
                                  "<!--!vorpix_userLoggedIn_start!--><p>Welcome back.</p><!--!vorpix_userLoggedIn_end!-->"
                                  "<p>See you soon</p></body></html>"},
                 "", true);
    DesktopDialogs dialogs({}, {}, "markers", true);
    ToTheEndOf(w, "soon");
    TypeAndSave(".");
    ASSERT_TRUE(w.until([&] { return w.form->Saves() == 1; }, 30000)) << WhereTheKeysGo();
    EXPECT_EQ(Read(w.page),
              SavedPage("<html>", "Menu",
                        "<ul class=\"menu\">\n<li><a href=\"about.html\">About</a></li>\n\n"
                        "<!--!vorpix_userLoggedIn_start!-->\n<li><a href=\"members.html\">Members</a></li>\n\n"
                        "<!--!vorpix_userLoggedIn_end!-->\n<li><a href=\"login.html\">Log in</a></li>\n</ul>\n\n"
                        "<table>\n<tr>\n<td>Open</td>\n</tr>\n\n<!--!vorpix_userLoggedIn_start!-->\n<tr>\n<td>Members only</td>\n"
                        "</tr>\n\n<!--!vorpix_userLoggedIn_end!--></table>\n\n<!--!vorpix_userLoggedIn_start!-->\n"
                        "<p>Welcome back.</p>\n\n<!--!vorpix_userLoggedIn_end!-->\n<p>See you soon.</p>"));
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
    EXPECT_TRUE(w.window->RenderToPng(SnapshotPath("markers-saved")));
}
