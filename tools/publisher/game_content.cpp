/*
 * Runs the content builder once per game of a project and gathers the results in one BuiltGames:
 * bundles by their path on disk, catalogs and the version list as text in memory. Each game builds
 * into its own folder, so equal bundle names do not overwrite each other there. The first failing
 * game ends the run with its error.
 */
#include "publisher/game_content.h"

#include "zemra/platform/formats/json_value.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace zemra {

std::optional<BuiltGames> BuildGames(const PublishProject &project, const std::string &work, std::string *error) {
    BuiltGames built;
    JsonValue versions = JsonValue::NewObject();
    for (size_t i = 0; i < project.games.size(); ++i) {
        const PublishGame &game = project.games[i];
        ContentDescription description = game.content;
        description.allowUnregisteredDataAssets = true;
        // The folder is numbered because a game's name may hold characters that do not fit a path.
        fs::path folder = fs::path(work) / ("game-" + std::to_string(i));
        ContentBuildResult build = ContentBuilder::Build(game.contentFolder, description, folder.string());
        if (!build.succeeded) {
            if (error) *error = "game " + game.name + ": " + build.error;
            return std::nullopt;
        }
        for (const auto &warning : build.warnings) built.warnings.push_back("game " + game.name + ": " + warning);
        for (const auto &bundle : build.catalog.bundles) {
            bool remote = std::find(build.remoteBundles.begin(), build.remoteBundles.end(), bundle.name) !=
                          build.remoteBundles.end();
            // Repeats the folder layout that ContentBuilder::Build writes, so the two must change
            // together.
            fs::path path = folder / (remote ? "cdn" : "package") / "addressable" / bundle.name;
            built.bundles.push_back({bundle.name, path.string(), remote, static_cast<uint64_t>(bundle.size)});
        }
        std::string catalog = build.catalog.ToJson();
        built.files.emplace_back("games/Android/catalog_" + game.catalogVersion + ".json", catalog);
        // This hash was taken over Build's own ToJson text, so it fits the file above only while
        // ToJson gives the same text each time.
        built.files.emplace_back("games/Android/catalog_" + game.catalogVersion + ".hash", build.catalogHash);

        JsonValue entry = JsonValue::NewObject();
        if (game.gameVersion) entry.Set("game_version", *game.gameVersion);
        entry.Set("catalog_version", game.catalogVersion);
        if (!game.labels.empty()) {
            JsonValue labels = JsonValue::NewArray();
            for (const auto &label : game.labels) labels.Append(label);
            entry.Set("labels", std::move(labels));
        }
        versions.Set(game.name, std::move(entry));
    }
    if (!project.games.empty()) built.files.emplace_back("games/Android/version.json", versions.ToJson());
    return built;
}

} // namespace zemra
