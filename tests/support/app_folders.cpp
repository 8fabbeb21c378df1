/*
 * Derives two paths under its own temporary root, creates both folders and then gives them to the
 * application, so they exist before it uses them.
 */
#include "support/app_folders.h"

#include "zemra/platform/engine/application.h"

#include <filesystem>

namespace zemra::test {

AppFolders::AppFolders()
    : _streaming((_root / "streaming-assets").string()), _persistent((_root / "persistent").string()) {
    std::filesystem::create_directories(_streaming);
    std::filesystem::create_directories(_persistent);
    Application::SetStreamingAssetsPath(_streaming);
    Application::SetPersistentDataPath(_persistent);
}

} // namespace zemra::test
