// ProgramBarsWindow_test.cpp - the scrivane program as a writer starts it, in a process of its own
// on the test's display, moved by the display's mouse and keyboard: the table bar's states the
// window shows (read from the file the program keeps of them for a test) follow every change of
// selection, from the page's start on, and the saved file holds what the bar's command did.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "editor/container/tests/qt/ContainerTestFiles.h"
#include "platform/win32/Process.h"

extern char** environ;

namespace fs = std::filesystem;
using scrivane::container::testing::Read;
using scrivane::container::testing::kSavedDoctype;

namespace {

// A box on the screen.
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

// What the window shows, as the program last wrote it.
struct Shown {
    bool loaded = false;
    Box page;
    std::map<std::string, std::pair<bool, Box>> tools;  // "band tool" -> on, where

    bool on(const std::string& tool) const {
        auto it = tools.find(tool);
        return it != tools.end() && it->second.first;
    }
    std::string text;
    // The lines of the table bar's tools.
    std::string table() const {
        std::string lines;
        for (const auto& [name, tool] : tools)
            if (name.rfind("tablebar ", 0) == 0) lines += name + (tool.first ? " on\n" : " off\n");
        return lines;
    }
};

Shown ReadShown(const fs::path& file) {
    Shown shown;
    shown.text = Read(file);
    std::istringstream lines(shown.text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string first, second, state;
        words >> first;
        Box box;
        if (first == "loaded") {
            shown.loaded = true;
        } else if (first == "page") {
            words >> shown.page.x >> shown.page.y >> shown.page.w >> shown.page.h;
        } else if (words >> second >> state >> box.x >> box.y >> box.w >> box.h) {
            shown.tools[first + " " + second] = {state == "on", box};
        }
    }
    return shown;
}

// scrivane over a page of a scratch folder, started as a writer starts it, in a process group of
// its own that goes whole at the end.
class Program {
public:
    explicit Program(const std::string& html)
        : folder_(fs::temp_directory_path() / ("scrivane-program-" + std::to_string(::getpid()))) {
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "temp");
        page = folder_ / "page.html";
        states_ = folder_ / "states";
        std::ofstream(page) << html;
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("TEMP=", 0) != 0 && entry.rfind("SCRIVANE_TEST_STATES=", 0) != 0) env.push_back(entry);
        }
        env.push_back("TEMP=" + (folder_ / "temp").string());
        env.push_back("SCRIVANE_TEST_STATES=" + states_.string());
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = std::string(VORPIX_BINARY_DIR) + "/bin/scrivane";
        std::string document = page.string();
        char* argv[] = {program.data(), document.data(), nullptr};
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
        if (posix_spawn(&pid_, program.c_str(), nullptr, &attr, argv, envp.data()) != 0) pid_ = 0;
        posix_spawnattr_destroy(&attr);
    }
    ~Program() {
        if (pid_ > 0) {
            ::kill(-pid_, SIGTERM);
            if (!reaped(std::chrono::seconds(30))) {
                ::kill(-pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
            }
            // What the web engine left of the group.
            ::kill(-pid_, SIGKILL);
        }
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    bool started() const { return pid_ > 0; }
    bool running() { return pid_ > 0 && !ended_ && !reaped(std::chrono::seconds(0)); }

    // Looks at what the window shows until `wanted` holds of it (true) or the program ended or a
    // bound far beyond a busy machine's pace passed (false).
    bool until(const std::function<bool(const Shown&)>& wanted) {
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (running()) {
            last = ReadShown(states_);
            if (wanted(last)) return true;
            if (std::chrono::steady_clock::now() > bound) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    Shown last;
    fs::path page;
    // How it ended, when it did.
    std::string ending() const {
        if (!ended_) return "running";
        if (WIFEXITED(status_)) return "exit " + std::to_string(WEXITSTATUS(status_));
        return "signal " + std::to_string(WTERMSIG(status_));
    }

private:
    bool reaped(std::chrono::seconds within) {
        if (ended_) return true;
        const auto bound = std::chrono::steady_clock::now() + within;
        do {
            if (::waitpid(pid_, &status_, WNOHANG) == pid_) return ended_ = true;
            if (within.count() == 0) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < bound);
        return false;
    }
    fs::path folder_;
    fs::path states_;
    pid_t pid_ = 0;
    bool ended_ = false;
    int status_ = 0;
};

// The display's own mouse and keyboard: xdotool with its words, to its end.
bool Hands(const std::vector<std::string>& words) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), words.begin(), words.end());
    const auto run = platform::win32::runAndWait(argv, std::chrono::seconds(60));
    return run.startError == 0 && run.exitCode == 0;
}

// The page's table laid out in cells of a known size from the page's top left: the mouse aims at
// them by where the page view is on the screen.
constexpr int kLineHeight = 40, kCellWidth = 200, kCellHeight = 60;
const std::string kStyle =
    "body{margin:0} p{margin:0;height:40px} table{border-collapse:collapse} td{width:200px;height:60px;padding:0}";
const std::string kPage =
    "<html><head><title>Table</title><style>" + kStyle + "</style></head><body><p>Before</p>"
    "<table border=\"1\"><tr><td>Alpha</td><td>Beta</td></tr><tr><td>Gamma</td><td>Delta</td></tr></table></body></html>";

// The screen's point in the cell of `row` and `column` (from 0), right of its word, or in the
// paragraph above the table for row -1.
std::vector<std::string> Point(const Shown& shown, int row, int column) {
    const int x = shown.page.x + column * kCellWidth + kCellWidth * 3 / 4;
    const int y = shown.page.y + (row < 0 ? kLineHeight / 2 : kLineHeight + row * kCellHeight + kCellHeight / 2);
    return {std::to_string(x), std::to_string(y)};
}

std::vector<std::string> ClickInto(const Shown& shown, int row, int column, const std::string& modifier = {}) {
    std::vector<std::string> words{"mousemove"};
    for (auto& w : Point(shown, row, column)) words.push_back(w);
    if (!modifier.empty()) words.insert(words.end(), {"keydown", modifier});
    words.insert(words.end(), {"click", "1"});
    if (!modifier.empty()) words.insert(words.end(), {"keyup", modifier});
    return words;
}

std::vector<std::string> ClickOn(const Shown& shown, const std::string& tool) {
    auto it = shown.tools.find(tool);
    if (it == shown.tools.end()) return {"sleep", "0"};
    const Box& b = it->second.second;
    return {"mousemove", std::to_string(b.x + b.w / 2), std::to_string(b.y + b.h / 2), "click", "1"};
}

std::vector<std::string> Keys(std::vector<std::string> keys) {
    keys.insert(keys.begin(), {"key", "--delay", "40"});
    return keys;
}

}  // namespace

// The table bar of the program a writer starts follows the selection whatever moved it: Merge and
// Split are off at the page's start, before the caret was ever in a table; Insert Row comes on
// with a click into a cell, Merge with a Shift+click into the next one and with a drag over two
// cells, all go off with a click above the table and with the keys that leave it, Merge comes on
// again for two cells selected with Shift and the arrow keys, and Split for the cell that the
// bar's Merge made, which the saved file holds.
TEST(ProgramBarsWindow, TheTableBarFollowsEverySelectionInTheProgramAWriterStarts) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run on a display of its own (cmake/run-with-window-manager)";
    Program program(kPage);
    ASSERT_TRUE(program.started());
    auto shows = [&](bool insert, bool merge, bool split) {
        return program.until([&](const Shown& s) {
            return s.loaded && s.page.w > 0 && s.tools.count("tablebar cmdmergecells") &&
                   s.on("tablebar cmdinsertrow") == insert && s.on("tablebar cmdmergecells") == merge &&
                   s.on("tablebar cmdsplitcell") == split;
        });
    };
    ASSERT_TRUE(shows(false, false, false)) << "at the page's start (" << program.ending() << "):\n" << program.last.text;
    const Shown at = program.last;
    const struct {
        const char* what;
        std::vector<std::string> hands;
        bool insert, merge, split;
    } steps[] = {
        {"a click into a cell", ClickInto(at, 1, 0), true, false, false},
        {"a Shift+click into the next cell", ClickInto(at, 1, 1, "shift"), true, true, false},
        {"a click above the table", ClickInto(at, -1, 0), false, false, false},
        {"a drag over two cells", [&] {
             auto words = Point(at, 0, 0);
             words.insert(words.begin(), "mousemove");
             words.insert(words.end(), {"mousedown", "1", "mousemove"});
             for (auto& w : Point(at, 0, 1)) words.push_back(w);
             words.insert(words.end(), {"mouseup", "1"});
             return words;
         }(), true, true, false},
        {"the keys that leave the table", Keys({"ctrl+Home"}), false, false, false},
        {"Shift and the arrow keys from a cell's end into the next cell",
         [&] {
             auto words = ClickInto(at, 1, 0);
             for (auto& w : Keys({"End", "shift+Right", "shift+Right"})) words.push_back(w);
             return words;
         }(), true, true, false},
        {"the bar's Merge Cells", ClickOn(at, "tablebar cmdmergecells"), true, false, true},
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(Hands(step.hands)) << step.what;
        EXPECT_TRUE(shows(step.insert, step.merge, step.split)) << "after " << step.what << ":\n" << program.last.table();
    }
    ASSERT_TRUE(Hands(Keys({"ctrl+s"})));
    ASSERT_TRUE(program.until([&](const Shown&) { return Read(program.page).rfind(kSavedDoctype, 0) == 0; }))
        << Read(program.page);
    EXPECT_EQ(Read(program.page),
              kSavedDoctype + "<html>\n<head>\n<title>Table</title>\n<style type=\"text/css\">\n" + kStyle +
                  "\n</style>\n</head>\n<body><p>Before</p>\n\n<table border=\"1\">\n<tr>\n<td>Alpha</td>\n<td>Beta</td>\n"
                  "</tr>\n\n<tr>\n<td colspan=\"2\">Gamma Delta</td>\n</tr>\n</table>\n</body>\n</html>\n\n");
}
