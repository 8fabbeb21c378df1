// A fresh folder under the system's temporary directory, removed with everything in it when the
// object goes out of scope.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zemra::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::filesystem::path &Path() const { return _path; }
    std::filesystem::path operator/(const std::string &name) const { return _path / name; }

private:
    std::filesystem::path _path;
};

// Whole-file helpers for tests.
std::string ReadFile(const std::filesystem::path &path);
void WriteFile(const std::filesystem::path &path, const std::string &bytes);
// The names of the entries directly inside `folder`, sorted.
std::vector<std::string> FilesIn(const std::filesystem::path &folder);

} // namespace zemra::test
