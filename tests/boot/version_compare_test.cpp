/*
 * Checks that two version strings are ordered part by part, giving 1, 0 or -1, and that a part
 * which does not read as a 32-bit integer counts as zero and logs a warning.
 */
#include "zemra/boot/version_compare.h"

#include "zemra/platform/engine/log_console.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

TEST(CompareVersionTest, PartsCompareAsIntegersAndMissingPartsCountAsZero) {
    struct Case {
        const char *a;
        const char *b;
        int result;
    } cases[] = {
        {"1.3", "1.2.9", 1}, {"1.2.9", "1.2.9", 0}, {"1.2", "1.2.0", 0},     {"1.2.0", "1.2", 0},
        {"1.10", "1.9", 1},  {"1.9", "1.10", -1},   {"2", "1.99.99", 1},     {"0.0.1", "0.0.2", -1},
        {" 1 .2", "1.2", 0}, {"-1", "0", -1},       {"1.2.3.4", "1.2.3", 1}, {"", "", 0},
    };
    for (const auto &c : cases) EXPECT_EQ(CompareVersion(c.a, c.b), c.result) << c.a << " vs " << c.b;
}

TEST(CompareVersionTest, NonNumericPartCountsAsZeroWithWarning) {
    LogCapture capture;
    EXPECT_EQ(CompareVersion("1.beta", "1.0"), 0);
    // The unreadable part may be on either side: 2 against 0 gives 1.
    EXPECT_EQ(CompareVersion("1.2", "1.x"), 1);
    EXPECT_EQ(CompareVersion("99999999999", "1"), -1); // beyond 32 bits: 0 against 1
    // One warning for each comparison above: beta, x and the number that overflows.
    EXPECT_EQ(capture.Messages(LogLevel::Warning).size(), 3u);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "\"beta\" of \"1.beta\""));
}

} // namespace
} // namespace zemra
