// Scope_test.cpp - whether a tree path lies inside a node scope.
#include "cms/rights/Scope.h"

#include <gtest/gtest.h>

namespace vorpix::rights {
namespace {

TEST(Scope, PathsAndTheirAncestors) {
    struct Case {
        const char* path;
        const char* scope;
        bool want;
    } cases[] = {
        {"01.en.02.03", "01.en.02", true},
        {"01.en.02", "01.en.02.03", false},
        {"01.en", "01.EN", true},
        {"01.en.05.01", "01.en.02, 01.en.05", true},
        {" 01.en.05 ", " 01.en.02 ,01.en.05 ", true},
        {"01.en.020", "01.en.02", false},
        {"01.en.02", "", false},
        {"01.en.02", "ALL", false},
        {"01.en.02", "01.en.0", false},
        {"01", "01", false},  // too short to be a page of a website
    };
    for (const auto& c : cases) EXPECT_EQ(isMemberOfScope(c.path, c.scope), c.want) << c.path << " in " << c.scope;
}

}  // namespace
}  // namespace vorpix::rights
