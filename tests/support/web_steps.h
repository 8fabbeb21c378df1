// Drives the web layer from a test: polls until a condition holds, waiting on the sockets between
// polls (no sleeping), within a bound of real time so that a broken transport fails the test.
#pragma once

#include <functional>

namespace zemra::test {

// True when `condition` held before `seconds` of real time passed.
bool PollWebUntil(const std::function<bool()> &condition, double seconds = 20);

} // namespace zemra::test
