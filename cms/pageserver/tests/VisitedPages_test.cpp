// VisitedPages_test.cpp - the set of a session's counted pages answers as a search of its text
// does, letter case ignored, whatever the text holds and however it changed since.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cms/pageserver/VisitedPages.h"
#include "platform/vb/Strings.h"

namespace vorpix::pageserver::tests {
namespace {

// What the session's text says: whether ",path," occurs in it, letter case ignored.
bool reference(const std::string& text, const std::string& path) {
    return platform::vb::InStr(text, "," + path + ",", platform::vb::CompareMode::Text) != 0;
}

// Every text of up to `longest` characters of `letters`.
std::vector<std::string> textsOf(const std::string& letters, std::size_t longest) {
    std::vector<std::string> all{""};
    for (std::size_t from = 0, length = 1; length <= longest; ++length) {
        const std::size_t to = all.size();
        for (std::size_t i = from; i < to; ++i)
            for (char c : letters) all.push_back(all[i] + c);
        from = to;
    }
    return all;
}

TEST(VisitedPages, AnswersAsTheTextDoesForEveryShortText) {
    // Commas anywhere (none, doubled, at either end), letters in both cases, a letter outside
    // ASCII; one set carried from text to text, as a session's is when a page's code rewrites it.
    const std::vector<std::string> texts = textsOf(",aAb", 6);
    const std::vector<std::string> paths = {"a", "A", "b", "ab", "Ab", "aa", "a,b", "", "\xc3\xa4", "\xc3\x84"};
    VisitedPages set;
    for (const std::string& text : texts)
        for (const std::string& path : paths)
            ASSERT_EQ(set.contains(text, path), reference(text, path)) << "text \"" << text << "\", path \"" << path << '"';
    for (const std::string& text : {std::string(",\xc3\xa4,"), std::string("\xc3\x84,a,")})
        for (const std::string& path : paths)
            EXPECT_EQ(set.contains(text, path), reference(text, path)) << "text \"" << text << "\", path \"" << path << '"';
}

TEST(VisitedPages, FollowsTheTextAsPagesAreAdded) {
    // Whatever the text was, once the session's list grew by a page the set answers for the list
    // as it is now.
    const std::vector<std::string> paths = {"a", "B", "ab", "a,b", "\xc3\xa4"};
    for (const std::string& start : textsOf(",aB", 4)) {
        VisitedPages set;
        std::string text = start;
        set.contains(text, "a");
        for (const std::string& added : paths) {
            text += "," + added + ",";
            set.added(text, added);
            for (const std::string path : {"a", "A", "b", "ab", "aB", "a,b", "", "\xc3\xa4"})
                ASSERT_EQ(set.contains(text, path), reference(text, path))
                    << "text \"" << text << "\", path \"" << path << '"';
        }
    }
}

}  // namespace
}  // namespace vorpix::pageserver::tests
