// PathSpellings.h - spellings of addresses below the folder "/feeds/" and of ways out of it, for
// the tests of every reader that holds its reads to a folder. The folder holds "a.xml" and
// "sub/a.xml"; "secret.xml" lies beside the folder, outside it.
#pragma once

namespace platform::net::testing {

struct PathSpelling {
    const char* path;  // an absolute URL path as written
    bool below;        // read as a server reads it, it names a file in /feeds/
};

inline constexpr PathSpelling kPathSpellings[] = {
    {"/feeds/a.xml", true},
    {"/feeds/sub/a.xml", true},
    {"/feeds//a.xml", true},
    {"/feeds/./a.xml", true},
    {"/feeds/sub/../a.xml", true},
    {"/feeds/sub/%2e%2e/a.xml", true},
    {"/feeds/%61.xml", true},
    {"/feeds/../secret.xml", false},
    {"/feeds/%2e%2e/secret.xml", false},
    {"/feeds/%2E%2E/secret.xml", false},
    {"/feeds/.%2e/secret.xml", false},
    {"/feeds/..%2fsecret.xml", false},
    {"/feeds/..%2Fsecret.xml", false},
    {"/feeds/%2e%2e%2fsecret.xml", false},
    {"/feeds/..%5csecret.xml", false},
    {"/feeds/..%5Csecret.xml", false},
    {"/feeds/sub/..%2f..%2fsecret.xml", false},
    {"/feeds/..;/secret.xml", false},
    {"/feeds;x/../secret.xml", false},
    {"/feeds/%c0%ae%c0%ae/secret.xml", false},
    {"/feeds/%e0%80%ae%e0%80%ae/secret.xml", false},
    {"/feeds/..%c0%afsecret.xml", false},
    {"/feeds/a%00.xml", false},
    {"/feeds/%zz/../../secret.xml", false},
    {"/secret.xml", false},
    {"/feedsecret.xml", false},
};

}  // namespace platform::net::testing
