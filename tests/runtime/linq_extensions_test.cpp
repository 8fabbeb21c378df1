/*
 * Runs a lazy conversion over three boxed ints and logs each value the callback receives. The log
 * stays empty until the range is walked, and one walk calls the callback once per element, in
 * source order.
 */
#include "zemra/runtime/linq_extensions.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

namespace zemra {
namespace {

TEST(LinqExtensionsTest, ConvertIsLazyAndInOrder) {
    std::vector<std::any> source{std::any(1), std::any(2), std::any(3)};
    std::vector<int> seen;
    auto converted = LinqExtensions::Convert<std::string>(source, [&](const std::any &value) {
        seen.push_back(std::any_cast<int>(value));
        return std::to_string(std::any_cast<int>(value) * 10);
    });
    EXPECT_TRUE(seen.empty());
    std::vector<std::string> out(converted.begin(), converted.end());
    EXPECT_EQ(out, (std::vector<std::string>{"10", "20", "30"}));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

} // namespace
} // namespace zemra
