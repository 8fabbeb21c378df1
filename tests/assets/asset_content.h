// Content for the asset manager, loader and updater tests: one file of every kind the content
// builder writes, built into a package (the local "ui" group) and a CDN tree (the remote groups
// "kinds", "items", "scenes" and "extra") served by a loopback server, plus the per-game layout
// of the updater: <server>/Android/version.json and Android/catalog_<v>.json with its ".hash".
#pragma once

#include "support/catalog_content.h"
#include "support/loopback_server.h"

#include <string>

namespace zemra::test {

class AssetContent : public CatalogContent {
public:
    AssetContent();

    // Publishes the CDN catalog as Android/catalog_<version>.json with its hash file, and a
    // version file with `versionJson` (written as given).
    void PublishGame(const std::string &version, const std::string &versionJson);
    std::string CdnUrl() const { return server.Url(""); }
    std::string CdnBundle(const std::string &name) const;

    LoopbackServer server;
};

} // namespace zemra::test
