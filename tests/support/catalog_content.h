// The common ground of the tests' content fixtures: a content folder built by the content builder into a
// package and (for remote groups) a CDN tree, the catalog paths pointed at them, AssetManager initialized
// over the package, and frames stepped with an AssetManager::Update each.
#pragma once

#include "content-builder/content_builder.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

#include <functional>
#include <string>

namespace zemra::test {

class CatalogContent {
public:
    // AssetManager::Initialize("Native") over the package, waited for.
    bool Initialize();
    // Steps frames, calling AssetManager::Update after each, until `condition` holds.
    static bool RunUntil(const std::function<bool()> &condition, double seconds = 20);
    // Steps `count` frames with an AssetManager::Update each.
    static void Tick(int count = 1);

    TempDir dir;
    ContentBuildResult build;

protected:
    // Builds dir/content by `descriptionJson` into dir/out (throws the builder's error) and sets the catalog
    // paths; with a server, it serves dir/out/cdn and becomes the remote load path.
    void BuildAndUse(const std::string &descriptionJson, LoopbackServer *server = nullptr);
};

} // namespace zemra::test
