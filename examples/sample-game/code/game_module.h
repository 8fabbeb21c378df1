// The sample game's modules, placed by its "Launch" scene under the GameEntry host: the UI module
// (its package loader finds UI packages under "UI/<name>" in the catalog) and the game module,
// which loads the config tables, starts the IdleGame (from its save when there is one), shows the
// main window, lights the red dot, logs the coins each second and, when the launcher named a game
// server, signs in and saves the coins there. RegisterTypes() names them for scenes.
#pragma once

#include "idle_game.h"
#include "server_calls.h"

#include "zemra/assets/asset_request.h"
#include "zemra/core/module_base.h"
#include "zemra/ui/toolkit/ui_module_base.h"

#include <memory>

namespace sample_game {

class SampleUIModule : public zemra::UIModuleBase {
public:
    static void RegisterSceneType();

protected:
    std::shared_ptr<zemra::PackageLoaderBase> GetPackageLoader() override;
};

class IdleGameModule : public zemra::ModuleBase {
public:
    static constexpr const char *UpgradesKey = "Config/Upgrades.bytes";
    static constexpr const char *PropsKey = "Config/Props.bytes";
    static constexpr float ReportSeconds = 1.0f;
    static constexpr float ServerDelaySeconds = 1.0f; // the first save carries what the first second earned

    static void RegisterSceneType();
    // The running game; null until its tables are loaded (or when they could not be).
    IdleGame *Game() const { return _game.get(); }
    const ServerCalls *Server() const { return _server.get(); }

    void Init() override;
    void Update() override;
    void OnDestroy() override;

private:
    void StartGame();

    std::shared_ptr<zemra::AssetRequest> _upgrades, _props;
    std::unique_ptr<IdleGame> _game;
    std::unique_ptr<ServerCalls> _server;
    zemra::TimerId _reportTimer, _serverTimer;
};

// Registers the behaviour types the scene names (and the image's module types).
void RegisterTypes();

} // namespace sample_game
