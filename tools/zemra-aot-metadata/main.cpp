// zemra-aot-metadata PACKAGE_DIR: writes the supplementary-metadata file of every ahead-of-time
// module (kAotModules) under PACKAGE_DIR/hotcode/, as the build helper does for each package.
// The build runs it once per code image, in parallel, on the same folder: each file is written
// under a name of its own process and renamed into place, so the runs never trip over each other.
#include "command-line/command_line.h"
#include "zemra/platform/catalog/detail/file_util.h"
#include "zemra/platform/hotcode/aot_modules.h"

#include <filesystem>
#include <iostream>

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
        std::string error = zemra::detail::WriteFileAtomically(path.string(), zemra::AotMetadataText(module));
        if (!error.empty()) {
            std::cerr << "zemra-aot-metadata: " << error << "\n";
            return 1;
        }
    }
    return 0;
}
