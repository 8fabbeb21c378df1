// The per-game content of a project (its "games"), built for publishing: for the asset updater,
// "games/Android/version.json" with every game's entry and each game's catalog
// "games/Android/catalog_<v>.json" with its ".hash", all inside the hot version; and the bundles,
// remote ones beside the boot's in the hot version's "addressable/" (where the boot's internal-id
// transform sends every bundle the package does not ship), the others into the package. Called by
// the publisher; errors come back as text, nothing throws.
#pragma once

#include "publisher/publish_project.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zemra {

struct BuiltGames {
    struct Bundle {
        std::string name;
        std::string path; // where the build wrote it
        bool remote = false;
        uint64_t size = 0;
    };
    std::vector<std::pair<std::string, std::string>> files; // path inside the hot version, bytes
    std::vector<Bundle> bundles;
    std::vector<std::string> warnings;
};

// Builds each game's content into `work`/game-<n>; nullopt with `error` set when one fails.
std::optional<BuiltGames> BuildGames(const PublishProject &project, const std::string &work, std::string *error);

} // namespace zemra
