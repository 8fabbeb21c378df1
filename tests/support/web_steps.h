// Drives the web layer from a test: steps frames until a condition holds, waiting on the sockets
// between frames (no sleeping), within a bound of real time so that a broken transport fails the test.
#pragma once

#include <functional>

namespace zemra::test {

// Steps frames of `dt` until `condition` holds; false when `seconds` of real time passed first.
bool StepUntil(const std::function<bool()> &condition, double seconds = 20, float dt = 1.0f / 60);

} // namespace zemra::test
