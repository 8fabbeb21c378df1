// Content for the UI package loading tests: the Shop package written by the toolkit's package
// builder (with a texture), a broken package whose description refers to an unknown item, the
// binding table written with BufferWriter, an icon texture and a font, built by the content builder
// into remote bundles served by a loopback server. AssetManager is initialized over it.
#pragma once

#include "content-builder/content_builder.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

#include <functional>

namespace zemra::test {

class UIContent {
public:
    UIContent();
    // AssetManager::Initialize("Native"), waited for.
    bool Initialize();
    // Steps frames with AssetManager::Update until `condition` holds.
    static bool RunUntil(const std::function<bool()> &condition, double seconds = 20);

    TempDir dir;
    ContentBuildResult build;
    LoopbackServer server;
};

} // namespace zemra::test
