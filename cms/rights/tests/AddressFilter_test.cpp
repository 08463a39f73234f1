// AddressFilter_test.cpp - 12-digit address forms and the administration's address filter.
#include "cms/rights/AddressFilter.h"

#include <gtest/gtest.h>

namespace vorpix::rights {
namespace {

TEST(AddressFilter, TwelveDigitForms) {
    struct Case {
        const char* address;
        const char* want;
    } cases[] = {
        {"10.0.0.1", "010000000001"},
        {"192.168.100.200", "192168100200"},
        {" 10 .0. 0.1 ", "010000000001"},
        {"\xEF\xBC\x91\xEF\xBC\x99\xEF\xBC\x92.168.100.200", "192168100200"},  // full-width digits
        {"1.2.3", ""},
        {"1.2.3.4.5", ""},
        {"1.2.3.4444", ""},
        {"1..3.4", ""},
        {"a.b.c.d", ""},
        {"::1", ""},
        {"", ""},
        {"-1.2.3.4", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(normalizeIP(c.address), c.want) << c.address;
}

TEST(AddressFilter, RangesAndSingleAddresses) {
    // Rows below that say filter mean this variable, not the member of Case.
    const char* filter = "10.0.0.1-10.0.0.20,192.168.100.200";
    struct Case {
        // Empty or blank admits every address, even an empty one.
        const char* filter;
        const char* address;
        bool want;
    } cases[] = {
        {"", "", true},
        {"  ", "10.9.9.9", true},
        {filter, "10.0.0.9", true},
        {filter, "10.0.0.1", true},
        {filter, "10.0.0.20", true},
        {filter, "192.168.100.200", true},
        {filter, "10.0.0.21", false},
        {filter, "10.0.0.0", false},
        {filter, "", false},
        {"10.0.0.15", "10.0.0.1", false},
        {"10.0.0.15", "10.0.0.15", true},
        {"abc", "10.0.0.1", false},
        {"1.2.3-1.2.4", "1.2.3.5", false},
        {"1.2.3.4444", "1.2.3.4", false},
        {"::1", "::1", true},
        {"::1", "::2", false},
        {" 192.168.1.1 - 192.168.255.255 ", "\xEF\xBC\x91\xEF\xBC\x99\xEF\xBC\x92.168.100.200", true},
        {"10.0.0.1-", "10.0.0.1", false},         // an empty bound has no form
        {"2.0.0.0-1.0.0.0", "1.5.0.0", false},    // an upside-down range admits nothing
    };
    for (const auto& c : cases) EXPECT_EQ(addressAdmitted(c.filter, c.address), c.want) << c.filter << " / " << c.address;
}

}  // namespace
}  // namespace vorpix::rights
