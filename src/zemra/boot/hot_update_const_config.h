// The static settings of the hot update: the CDN base and resource version in force (copied from
// the build settings at start), and FixAot, the fixed part of the patched ahead-of-time module
// list: the task layer's catalog extension, the sign-in layer and the store layer, by the file
// names the build ships them under. Main thread only; reset between tests.
#pragma once

#include <string>
#include <vector>

namespace zemra {

class HotUpdateConstConfig {
public:
    static std::string CDN;
    static std::string Version;
    static std::vector<std::string> FixAot;
};

} // namespace zemra
