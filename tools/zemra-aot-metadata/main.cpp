// zemra-aot-metadata PACKAGE_DIR: writes the supplementary-metadata file of every ahead-of-time
// module (kAotModules) under PACKAGE_DIR/hotcode/, as the build helper does for each package.
#include "zemra/platform/hotcode/aot_modules.h"

#include <filesystem>
#include <fstream>
#include <iostream>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::cerr << "usage: zemra-aot-metadata PACKAGE_DIR\n";
        return 2;
    }
    std::filesystem::path root = argv[1];
    for (const auto &module : zemra::kAotModules) {
        std::filesystem::path path = root / zemra::AotMetadataPath(module.fileName);
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << zemra::AotMetadataText(module);
        if (!out.flush()) {
            std::cerr << "zemra-aot-metadata: cannot write " << path.string() << "\n";
            return 1;
        }
    }
    return 0;
}
