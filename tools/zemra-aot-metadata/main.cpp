// zemra-aot-metadata PACKAGE_DIR: writes the supplementary-metadata file of every ahead-of-time
// module (kAotModules) under PACKAGE_DIR/hotcode/, as the build helper does for each package.
// The build runs it once per code image, in parallel, on the same folder: each file is written
// under a name of its own process and renamed into place, so the runs never trip over each other.
#include "command-line/command_line.h"
#include "zemra/platform/hotcode/aot_modules.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <unistd.h>

namespace {

// Writes `text` to `path` through "<path>.tmp-<pid>" and a rename; returns the error, empty on success.
std::string WriteFile(const std::filesystem::path &path, const std::string &text) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::filesystem::path temp = path.string() + ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            std::filesystem::remove(temp, ec);
            return "cannot write " + path.string();
        }
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return "cannot write " + path.string() + ": " + ec.message();
    }
    return {};
}

} // namespace

int main(int argc, char **argv) {
    std::string root;
    zemra::CommandLine line("zemra-aot-metadata", "PACKAGE_DIR",
                            "Writes the supplementary-metadata file of every ahead-of-time module under\n"
                            "PACKAGE_DIR/hotcode/.",
                            "exit status:\n  0  written\n  1  a file could not be written\n  2  bad arguments");
    line.App().add_option("PACKAGE_DIR", root, "the package's streaming-assets folder")->type_name("")->required();
    if (auto status = line.Parse(argc, argv)) return *status;
    for (const auto &module : zemra::kAotModules) {
        std::filesystem::path path = std::filesystem::path(root) / zemra::AotMetadataPath(module.fileName);
        std::string error = WriteFile(path, zemra::AotMetadataText(module));
        if (!error.empty()) {
            std::cerr << "zemra-aot-metadata: " << error << "\n";
            return 1;
        }
    }
    return 0;
}
