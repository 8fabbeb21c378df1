// A small game project for the publisher's tests and benchmarks: the sample content
// (WriteSampleContent) under "content/", the test code image TestGood.so, two listed files
// ("config/levels.bytes" shipped, "docs/notes.txt" CDN only) and a version-list entry for
// channel 32. The project is returned as JSON so that a test changes what it needs before
// writing it with WriteProject.
#pragma once

#include "zemra/platform/formats/json_value.h"

#include <filesystem>

namespace zemra::test {

// The test code image built by the hot-code tests (a sanitized image in test builds).
std::filesystem::path TestCodeImage();
JsonValue WriteSampleProject(const std::filesystem::path &folder);
// Writes `project` to folder/"game.json" and returns that path.
std::filesystem::path WriteProject(const std::filesystem::path &folder, const JsonValue &project);

} // namespace zemra::test
