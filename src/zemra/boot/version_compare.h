// Dotted version numbers as the app version gate compares them ("1.2" equals "1.2.0").
// Called by the gate and the hot-update manager; pure, never throws (bad parts only warn).
#pragma once

#include <string>

namespace zemra {

// Compares part by part as 32-bit integers, a missing part counting as 0: 1 when a is newer at the
// first differing part, -1 when b is, 0 when equal. A part that is not a 32-bit decimal integer
// counts as 0 and logs a warning naming it (published version files must not stop the gate).
int CompareVersion(const std::string &a, const std::string &b);

} // namespace zemra
