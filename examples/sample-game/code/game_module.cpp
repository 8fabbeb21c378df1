/*
 * Ties the game to the scene's lifecycle. Init requests both config tables, their callbacks call
 * StartGame once the two loads have finished, and Update then drives the asset manager and the
 * game every frame. The timers, the red dot's condition and the window all use _game, which stays
 * null until the tables have been read. OnDestroy therefore stops the timers, saves, and drops the
 * condition and the server flow before it frees the game.
 */
#include "game_module.h"

#include "main_window.h"

#include "zemra/assets/asset_manager.h"
#include "zemra/base/type_registry.h"
#include "zemra/data/archive_helper.h"
#include "zemra/data/big_number_helper.h"
#include "zemra/notify/notify_manager.h"
#include "zemra/platform/catalog/text_asset.h"
#include "zemra/platform/engine/behaviour_types.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/time.h"
#include "zemra/ui/base/package_loader_base.h"
#include "zemra/ui/base/window_manager.h"
#include "zemra/ui/toolkit/ui_package_loader.h"

namespace sample_game {

using namespace zemra;

namespace {

// The game's UI packages live in the catalog under "UI/<package>".
class CatalogPackageLoader : public PackageLoaderBase {
protected:
    // The package "Main" is looked up as "UI/Main". The callback is handed on, so the toolkit's
    // loader is the one that reports success or failure.
    void Load(const std::string &packageName, std::function<void(bool)> complete) override {
        UIPackageLoader::LoadPackage(packageName, "UI/" + packageName, std::move(complete));
    }
    void BeginLoad() override {}
    void EndLoad() override {}
};

std::vector<uint8_t> Bytes(const AssetRequest &request) {
    // The result is dereferenced without a check, so this may be called only for a request that
    // succeeded; StartGame tests that first. The bytes are copied, so the tables do not depend on
    // the asset afterwards.
    const std::string &bytes = request.ResultAs<TextAsset>()->Bytes();
    return {bytes.begin(), bytes.end()};
}

std::string Summary(IdleGame &game) {
    return CoinsText(game.Coins()) + " coins, +" +
           BigNumberHelper::ToStringD3(BigNumber(game.IncomePerSecond())) + "/s, level " + std::to_string(game.Level());
}

} // namespace

std::shared_ptr<PackageLoaderBase> SampleUIModule::GetPackageLoader() {
    return std::make_shared<CatalogPackageLoader>();
}

void SampleUIModule::RegisterSceneType() {
    BehaviourTypes::Register<SampleUIModule>("SampleUIModule")
        .Field("_priority", &SampleUIModule::_priority)
        .Field("DesignWidth", &SampleUIModule::DesignWidth)
        .Field("DesignHeight", &SampleUIModule::DesignHeight)
        .Field("FullIfWideScreen", &SampleUIModule::FullIfWideScreen);
}

void IdleGameModule::RegisterSceneType() {
    BehaviourTypes::Register<IdleGameModule>("IdleGameModule").Field("_priority", &IdleGameModule::_priority);
}

void IdleGameModule::Init() {
    ArchiveHelper::SetIsUsePlayerPre(false); // the save is a file of its own, written atomically
    _upgrades = AssetManager::LoadAsset<TextAsset>(UpgradesKey);
    _props = AssetManager::LoadAsset<TextAsset>(PropsKey);
    auto alive = LifeToken(); // the scene may end before the loads do
    // Whichever load finishes last starts the game. If both are already done when the first
    // callback runs, that one starts it and the second finds _game set.
    for (auto *request : {&_upgrades, &_props})
        (*request)->AddCompleted([this, alive](AssetRequest &) {
            if (*alive && _upgrades->IsDone() && _props->IsDone() && !_game) StartGame();
        });
}

void IdleGameModule::StartGame() {
    for (const auto &request : {_upgrades, _props})
        if (!request->Succeed()) {
            LogConsole::Error("sample-game: cannot load the config table " + request->Key + ": " + request->Error());
            return;
        }
    try {
        // When the constructor throws, _game is not assigned and stays null, which Update and
        // OnDestroy both test for.
        _game = std::make_unique<IdleGame>(Timer::Global(), Bytes(*_upgrades), Bytes(*_props));
    } catch (const std::exception &e) {
        LogConsole::Error(std::string("sample-game: a config table is damaged: ") + e.what());
        return;
    }
    const bool loaded = _game->LoadFromArchive();
    LogConsole::Info("sample-game: started, " + Summary(*_game) + (loaded ? " (save loaded)" : " (new game)"));

    NotifyManager::AddCondition(std::make_shared<UpgradeAffordable>(*_game));
    NotifyManager::RefreshAllConditions(); // the window's red dot starts right
    // Set after the save is loaded, so the notification from Restore reaches no listener. Either
    // lookup may give null, and then that listener is skipped.
    _game->Changed = [] {
        if (auto condition = NotifyManager::GetCondition(UpgradeAffordableCondition)) condition->TryNotify();
        if (auto window = WindowManager::GetWindow<MainWnd>("MainWnd")) window->Refresh();
    };
    // The condition has to be registered before this point, because MainWnd::OnShow ties its red
    // dot to it by number.
    WindowManager::RegisterClass<MainWnd>();
    WindowManager::ShowWindow("MainWnd", _game.get());
    _game->Start();
    _reportTimer =
        Timer::Global().StartTimer([this] { LogConsole::Info("sample-game: " + Summary(*_game)); }, ReportSeconds, -1);
    _server = ServerCalls::FromLaunchArguments();
    if (_server)
        _serverTimer = Timer::Global().StartTimer([this] { _server->SignInAndSave(*_game); }, ServerDelaySeconds);
}

void IdleGameModule::Update() {
    AssetManager::Update(); // the asset manager's completions and delayed releases are the game's to drive
    if (_game) _game->Update(Time::DeltaTime());
}

void IdleGameModule::OnDestroy() {
    // Both callbacks dereference _game, so they must not fire once it is gone.
    Timer::Global().StopTimer(_reportTimer);
    Timer::Global().StopTimer(_serverTimer);
    if (_game) {
        _game->SaveToArchive();
        LogConsole::Info("sample-game: saved, " + Summary(*_game));
        // The condition keeps a reference to the game, so it has to be removed before _game is
        // reset.
        NotifyManager::RemoveCondition(UpgradeAffordableCondition);
    }
    _server.reset(); // its flow reads the game's coins: it goes first
    _game.reset();
    // The requests are null when Init never ran.
    for (auto &request : {_upgrades, _props})
        if (request) request->DecRef();
}

void RegisterTypes() {
    TypeRegistry::Register<SampleUIModule>("Sample.Game", TypeKind::Class, {"zemra.UIModuleBase"});
    TypeRegistry::Register<IdleGameModule>("Sample.Game", TypeKind::Class, {"zemra.ModuleBase"});
    SampleUIModule::RegisterSceneType();
    IdleGameModule::RegisterSceneType();
}

} // namespace sample_game
