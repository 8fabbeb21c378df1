// zemra-aot-metadata PACKAGE_DIR: writes the supplementary-metadata file of every ahead-of-time
// module (kAotModules) under PACKAGE_DIR/hotcode/, as the build helper does for each package.
#include "command-line/command_line.h"
#include "zemra/platform/engine/files.h"
#include "zemra/platform/hotcode/aot_modules.h"

#include <iostream>

int main(int argc, char **argv) {
    std::string root;
    zemra::CommandLine line("zemra-aot-metadata", "PACKAGE_DIR",
                            "Writes the supplementary-metadata file of every ahead-of-time module under\n"
                            "PACKAGE_DIR/hotcode/.",
                            "exit status:\n  0  written\n  1  a file could not be written\n  2  bad arguments");
    line.App().add_option("PACKAGE_DIR", root, "the package's streaming-assets folder")->type_name("")->required();
    if (auto status = line.Parse(argc, argv)) return *status;
    try {
        for (const auto &module : zemra::kAotModules) {
            std::string path = zemra::Files::JoinUnder(root, zemra::AotMetadataPath(module.fileName));
            zemra::Files::CreateDirectory(zemra::Files::GetDirectoryName(path));
            zemra::Files::WriteAllText(path, zemra::AotMetadataText(module));
        }
    } catch (const std::exception &e) {
        std::cerr << "zemra-aot-metadata: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
