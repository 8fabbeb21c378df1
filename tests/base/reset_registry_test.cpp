/*
 * Checks that reset callbacks run in reverse order of registration and that one throwing does not
 * stop the rest.
 */
#include "zemra/base/reset_registry.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

namespace zemra {
namespace {

std::vector<int> resetOrder;
bool throwOnce = true;

TEST(ResetRegistryTest, ResetsRunLatestFirstAndSurviveFailures) {
    resetOrder.clear();
    ResetRegistry::Register("first", [] { resetOrder.push_back(1); });
    ResetRegistry::Register("throws", [] {
        // exchange clears the flag as it reads it, so only the first run throws and later resets
        // pass.
        if (std::exchange(throwOnce, false)) throw std::runtime_error("boom");
    });
    ResetRegistry::Register("last", [] { resetOrder.push_back(3); });
    ResetForTests();
    EXPECT_EQ(resetOrder, (std::vector<int>{3, 1}));
}

} // namespace
} // namespace zemra
