// Points the application's streaming-assets and persistent-data folders at a fresh temporary
// folder for one test (the reset between tests restores the defaults). Tests that touch files,
// prefs or resources create one first, so nothing is read from or written to the user's folders.
#pragma once

#include "support/temp_dir.h"

#include <string>

namespace zemra::test {

class AppFolders {
public:
    AppFolders();
    const std::string &StreamingAssets() const { return _streaming; }
    const std::string &Persistent() const { return _persistent; }
    const TempDir &Root() const { return _root; }

private:
    TempDir _root;
    std::string _streaming;
    std::string _persistent;
};

} // namespace zemra::test
