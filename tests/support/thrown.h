// Runs an action and gives back the message of the ZemraException it throws, so a test can
// compare misuse messages with EXPECT_EQ. Gives "(nothing thrown)" when the action returns;
// any other exception passes through and fails the test.
#pragma once

#include <functional>
#include <string>

namespace zemra::test {

std::string ThrownMessage(const std::function<void()> &action);

} // namespace zemra::test
