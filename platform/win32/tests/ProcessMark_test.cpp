// ProcessMark_test.cpp - a process's mark, and which marks are known to name ended processes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/win32/ProcessMark.h"

using platform::win32::currentProcessMark;
using platform::win32::processKnownEnded;

namespace {

// Takes this process's mark apart at its slashes, changes one part at a time, and checks which of
// the resulting marks count as ended. A forked child supplies the real mark of a process that is
// gone. Marks that are foreign or malformed must answer false, because nothing certain follows
// from them.
std::vector<std::string> split(const std::string& mark) {
    std::vector<std::string> out;
    std::size_t from = 0;
    // The step moves `from` past the slash just found before searching on: "a/b/c" gives a and b
    // here, and c is added after the loop.
    for (auto slash = mark.find('/'); slash != std::string::npos; slash = mark.find('/', from = slash + 1))
        out.push_back(mark.substr(from, slash - from));
    out.push_back(mark.substr(from));
    return out;
}

std::string join(const std::vector<std::string>& p) {
    std::string out;
    for (std::size_t i = 0; i < p.size(); ++i) out += (i ? "/" : "") + p[i];
    return out;
}

// The mark of a child that has ended and been reaped.
std::string endedChildMark() {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const std::string mark = currentProcessMark();
        (void)!::write(fds[1], mark.data(), mark.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    // The read loop stops at end of file, which comes only because the parent has closed its own
    // write end; the child is then reaped, so its id is not left to a zombie.
    std::string mark;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) mark.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    return mark;
}

}  // namespace

TEST(ProcessMark, OnlyWhatIsCertainCountsAsEnded) {
    const std::string mine = currentProcessMark();
    const auto p = split(mine);
    // Fatal, since the parts are indexed up to p[4] below.
    ASSERT_EQ(p.size(), 5u) << mine;
    ASSERT_FALSE(p[0].empty()) << "no machine id: " << mine;
    EXPECT_EQ(p[3], std::to_string(::getpid()));

    // Works on a copy of the parts, so each case differs from the live mark in one part alone.
    auto with = [&](std::size_t part, const std::string& value) {
        auto q = p;
        q[part] = value;
        return join(q);
    };
    struct Case {
        std::string mark;
        bool ended;
        const char* why;
    } cases[] = {
        {mine, false, "this process"},
        {endedChildMark(), true, "a child that has ended"},
        {with(4, p[4] + "0"), true, "this id, but a process that started at another time"},
        {with(1, "another-boot"), true, "an earlier boot of this machine"},
        {with(0, "another-machine"), false, "another machine: nothing is known of it"},
        {with(2, "pid:[1]"), false, "another process-id namespace"},
        {with(3, "x1"), false, "no process id"},
        {"", false, "no mark"},
        {"a/b/c", false, "a mark of another form"},
    };
    for (const auto& c : cases) EXPECT_EQ(processKnownEnded(c.mark), c.ended) << c.why << ": " << c.mark;
}
