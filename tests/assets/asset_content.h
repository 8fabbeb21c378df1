// Content for the asset manager, loader and updater tests: one file of every kind the content
// builder writes, built into a package (the local "ui" group) and a CDN tree (the remote groups
// "kinds", "items", "scenes" and "extra") served by a loopback server, plus the per-game layout
// of the updater: <server>/Android/version.json and Android/catalog_<v>.json with its ".hash".
#pragma once

#include "content-builder/content_builder.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

#include <functional>
#include <string>

namespace zemra::test {

class AssetContent {
public:
    AssetContent();

    // Steps frames, calling AssetManager::Update after each, until `condition` holds.
    static bool RunUntil(const std::function<bool()> &condition, double seconds = 20);
    // Steps `count` frames with an AssetManager::Update each.
    static void Tick(int count = 1);
    // AssetManager::Initialize("Native") over the package, waited for.
    bool Initialize();

    // Publishes the CDN catalog as Android/catalog_<version>.json with its hash file, and a
    // version file with `versionJson` (written as given).
    void PublishGame(const std::string &version, const std::string &versionJson);
    std::string CdnUrl() const { return server.Url(""); }
    std::string CdnBundle(const std::string &name) const;

    TempDir dir;
    ContentBuildResult build;
    LoopbackServer server;
};

} // namespace zemra::test
