// TemplateFileMemo_test.cpp - template files kept while they stay as read: every change of the
// file read again, its bounds, and loads beside a writer that replaces the file; files found
// known until they change.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "cms/core/TemplateFileMemo.h"
#include "platform/asp/ObjectContext.h"

using vorpix::TemplateFileMemo;
namespace markup = vorpix::markup;
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kTrustAll = -1;  // keeps files however recent, so that a test can hit

struct Loaded {
    bool hit = false, found = false;
    std::string text;
    markup::MarkerIndex index;
};

// A load as the template engine makes it: the memo first, else the file read and its NS blocks
// dropped.
Loaded loadThrough(TemplateFileMemo& memo, const std::string& path, int codePage = 65001, bool ns = false) {
    Loaded l;
    auto look = memo.find(path, codePage, ns, l.text, l.index);
    l.hit = l.found = look.hit();
    if (l.hit) return l;
    std::ifstream in(path, std::ios::binary);
    if (!in) return l;
    std::ostringstream s;
    s << in.rdbuf();
    l.text = s.str();
    l.found = true;
    markup::replaceAllBlocks(l.text, ns ? "IE" : "NS", "", &l.index);
    memo.keep(look, l.text, l.index);
    return l;
}

void write(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// The modification time put at a chosen instant, so that two writes differ in it by nanoseconds
// alone whatever the clock's tick.
void stamp(const fs::path& p, long nanoseconds) {
    timespec times[2] = {{1'700'000'000, nanoseconds}, {1'700'000'000, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

class TemplateFileMemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("vorpix-tplmemo-" + std::to_string(getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder;
};

}  // namespace

TEST_F(TemplateFileMemoTest, EveryChangeOfTheFileIsReadAgain) {
    const fs::path file = folder / "page.html";
    struct Case {
        const char* change;
        std::function<void()> apply;
        bool found;
        const char* want;
    } cases[] = {
        {"rewritten, same size, times apart by nanoseconds",
         [&] {
             write(file, "<p>b</p><!--!NS_start!-->x<!--!NS_end!-->");
             stamp(file, 500);
         },
         true, "<p>b</p>"},
        {"replaced by a rename",
         [&] {
             write(folder / "new.html", "<p>c</p><!--!NS_start!-->x<!--!NS_end!-->");
             fs::rename(folder / "new.html", file);
         },
         true, "<p>c</p>"},
        {"deleted", [&] { fs::remove(file); }, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        TemplateFileMemo memo(8, 1 << 20, kTrustAll);
        write(file, "<p>a</p><!--!NS_start!-->x<!--!NS_end!-->");
        stamp(file, 0);
        EXPECT_FALSE(loadThrough(memo, file).hit);
        Loaded again = loadThrough(memo, file);
        EXPECT_TRUE(again.hit);
        EXPECT_EQ(again.text, "<p>a</p>");
        c.apply();
        Loaded after = loadThrough(memo, file);
        EXPECT_FALSE(after.hit);
        EXPECT_EQ(after.found, c.found);
        EXPECT_EQ(after.text, c.want);
    }
}

TEST_F(TemplateFileMemoTest, CodePagesAndFamiliesAreKeptApartAndOnlyPlainAbsolutePathsKept) {
    const fs::path file = folder / "page.html";
    write(file, "<p>a</p><!--!NS_start!-->n<!--!NS_end!--><!--!IE_start!-->i<!--!IE_end!-->");
    TemplateFileMemo memo(8, 1 << 20, kTrustAll);
    EXPECT_FALSE(loadThrough(memo, file, 65001).hit);
    EXPECT_FALSE(loadThrough(memo, file, 1252).hit);
    EXPECT_FALSE(loadThrough(memo, file, 65001, true).hit);
    EXPECT_EQ(loadThrough(memo, file, 65001).text, "<p>a</p><!--!IE_start!-->i<!--!IE_end!-->");
    EXPECT_TRUE(loadThrough(memo, file, 1252).hit);
    Loaded ns = loadThrough(memo, file, 65001, true);
    EXPECT_TRUE(ns.hit);
    EXPECT_EQ(ns.text, "<p>a</p><!--!NS_start!-->n<!--!NS_end!-->");
    // A path the file system would take apart (".." after a link, letters found without regard
    // to case) is read each time.
    const std::string roundabout = (folder / ".." / folder.filename() / "page.html").string();
    EXPECT_FALSE(loadThrough(memo, roundabout).hit);
    EXPECT_FALSE(loadThrough(memo, roundabout).hit);
    EXPECT_EQ(memo.entries(), 3u);
}

TEST_F(TemplateFileMemoTest, AFileNotSettledIsNeverKept) {
    // Written just now: a second write in the same clock tick could leave every part of the
    // identity as it was, so the memo does not keep it.
    const fs::path file = folder / "page.html";
    write(file, "<p>a</p>");
    TemplateFileMemo memo(8, 1 << 20, std::int64_t(3600) * 1'000'000'000);
    EXPECT_FALSE(loadThrough(memo, file).hit);
    EXPECT_FALSE(loadThrough(memo, file).hit);
    EXPECT_EQ(memo.entries(), 0u);
}

TEST_F(TemplateFileMemoTest, BoundedInEntriesAndBytes) {
    TemplateFileMemo memo(3, 1000, kTrustAll);
    std::vector<std::string> files;
    for (int i = 0; i < 6; ++i) {
        files.push_back((folder / ("f" + std::to_string(i) + ".html")).string());
        write(files.back(), std::string(200, char('a' + i)));
        loadThrough(memo, files.back());
        EXPECT_LE(memo.entries(), 3u);
        EXPECT_LE(memo.bytes(), 1000u);
    }
    EXPECT_TRUE(loadThrough(memo, files[5]).hit);  // the most recent stay
    EXPECT_FALSE(loadThrough(memo, files[0]).hit);  // the oldest went first

    TemplateFileMemo small(8, 1000, kTrustAll);
    const fs::path big = folder / "big.html";
    write(big, std::string(300, 'x'));  // over a quarter of the bytes
    loadThrough(small, big.string());
    EXPECT_FALSE(loadThrough(small, big.string()).hit);
    EXPECT_EQ(small.bytes(), 0u);
}

TEST_F(TemplateFileMemoTest, LoadsBesideAWriterSeeOneWholeVersion) {
    // The writer replaces the file by a rename with one of two versions of the same size; every
    // load sees one of them whole, with an index that finds what a search without it finds.
    const fs::path file = folder / "page.html";
    const std::string versions[2] = {"<!--!a_start!-->A<!--!a_end!--><!--!NS_start!-->x<!--!NS_end!--><!--!t!-->",
                                     "<!--!t!--><!--!NS_start!-->y<!--!NS_end!--><!--!a_start!-->B<!--!a_end!-->"};
    const std::string made[2] = {"<!--!a_start!-->A<!--!a_end!--><!--!t!-->", "<!--!t!--><!--!a_start!-->B<!--!a_end!-->"};
    write(file, versions[0]);
    TemplateFileMemo memo(8, 1 << 20, kTrustAll);
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0}, lastMissed{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r)
        readers.emplace_back([&] {
            auto view = [&] {
                Loaded l = loadThrough(memo, file.string());
                if (l.text != made[0] && l.text != made[1]) ++wrong;
                auto indexed = markup::findBlock(l.text, "a", 0, &l.index), plain = markup::findBlock(l.text, "a");
                if (!indexed || !plain || indexed->innerBegin != plain->innerBegin || indexed->end != plain->end) ++wrong;
                return l.hit;
            };
            while (!done.load()) view();
            view();
            if (!view()) ++lastMissed;  // the file stands still now: the memo serves it
        });
    for (int round = 1; round <= 300; ++round) {
        write(folder / "next.html", versions[round % 2]);
        fs::rename(folder / "next.html", file);
    }
    done = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(lastMissed.load(), 0);
}

// A yes of the check is kept while the file stays as it was: one look answers then. A no, a file
// not settled, a path taken apart or another folder's check asks the check again.
TEST_F(TemplateFileMemoTest, AFileFoundIsKnownUntilItChanges) {
    const fs::path file = folder / "welcome.txt";
    const std::string path = file.string(), within = folder.string() + "/";
    struct Case {
        const char* change;
        std::function<void()> apply;
        bool found;  // what the check says after the change
    } cases[] = {
        {"rewritten, same size, times apart by nanoseconds",
         [&] {
             write(file, "b");
             stamp(file, 500);
         },
         true},
        {"replaced by a rename",
         [&] {
             write(folder / "new.txt", "c");
             fs::rename(folder / "new.txt", file);
         },
         true},
        {"deleted", [&] { fs::remove(file); }, false},
        {"replaced by a folder",
         [&] {
             fs::remove(file);
             fs::create_directory(file);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        fs::remove_all(file);
        TemplateFileMemo memo(8, 0, kTrustAll);
        write(file, "a");
        stamp(file, 0);
        int checks = 0;
        auto check = [&] {
            ++checks;
            return fs::is_regular_file(file);
        };
        EXPECT_TRUE(memo.found(path, within, check));
        EXPECT_TRUE(memo.found(path, within, check));
        EXPECT_EQ(checks, 1);
        c.apply();
        EXPECT_EQ(memo.found(path, within, check), c.found);
        EXPECT_EQ(checks, 2);
    }
    fs::remove_all(file);

    write(file, "a");
    int checks = 0;
    auto yes = [&] {
        ++checks;
        return true;
    };
    auto no = [&] {
        ++checks;
        return false;
    };
    {
        TemplateFileMemo memo(8, 0, kTrustAll);
        EXPECT_FALSE(memo.found(path, within, no));
        EXPECT_FALSE(memo.found(path, within, no));
        EXPECT_EQ(checks, 2) << "a no is asked again";
        EXPECT_TRUE(memo.found(path, within, yes));
        EXPECT_TRUE(memo.found(path, "/elsewhere/", yes));
        EXPECT_EQ(checks, 4) << "each folder's check is its own";
        const std::string roundabout = (folder / ".." / folder.filename() / "welcome.txt").string();
        EXPECT_TRUE(memo.found(roundabout, within, yes));
        EXPECT_TRUE(memo.found(roundabout, within, yes));
        EXPECT_EQ(checks, 6) << "a path the file system takes apart is checked each time";
    }
    {
        TemplateFileMemo memo(8, 0, std::int64_t(3600) * 1'000'000'000);
        checks = 0;
        EXPECT_TRUE(memo.found(path, within, yes));
        EXPECT_TRUE(memo.found(path, within, yes));
        EXPECT_EQ(checks, 2) << "a file just written is checked each time";
    }
}

namespace {
// A public view's context on the calling thread: it keeps its reads, and began now.
struct PublicView {
    PublicView() : context(std::make_shared<platform::asp::ObjectContext>(nullptr, nullptr, nullptr, nullptr, nullptr)) {
        context->keepReads();
        scope.emplace(context);
    }
    std::shared_ptr<platform::asp::ObjectContext> context;
    std::optional<platform::asp::ObjectContext::Scope> scope;
};
}  // namespace

// Views side by side share a look at the file made after the earlier one began; a change made
// before a view began is seen by it, however recent another view's look.
TEST_F(TemplateFileMemoTest, ViewsSideBySideShareALookButEachSeesWhatChangedBeforeItBegan) {
    const std::string file = (folder / "page.html").string();
    TemplateFileMemo memo(8, 1 << 20, kTrustAll);
    auto elsewhere = [&](bool asAView) {  // a look of another request, on a thread of its own
        Loaded l;
        std::thread([&] {
            std::optional<PublicView> view;
            if (asAView) view.emplace();
            l = loadThrough(memo, file);
        }).join();
        return l;
    };
    write(file, "<p>a</p>");
    EXPECT_FALSE(elsewhere(false).hit);
    {
        PublicView v;
        EXPECT_EQ(elsewhere(false).text, "<p>a</p>");  // looked at after v began
        write(file, "<p>bb</p>");
        Loaded shared = loadThrough(memo, file);
        EXPECT_TRUE(shared.hit);
        EXPECT_EQ(shared.text, "<p>a</p>") << "the file was so during this view";
        EXPECT_EQ(elsewhere(true).text, "<p>bb</p>") << "a view begun after the change";
    }
    write(file, "<p>ccc</p>");
    {
        PublicView v;
        EXPECT_EQ(loadThrough(memo, file).text, "<p>ccc</p>");
        write(file, "<p>dddd</p>");
        EXPECT_EQ(loadThrough(memo, file).text, "<p>ccc</p>") << "a view sees one version of the file throughout";
    }
    write(file, "<p>eeeee</p>");
    EXPECT_EQ(loadThrough(memo, file).text, "<p>eeeee</p>") << "outside a view every look is made";
}
