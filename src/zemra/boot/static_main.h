// The behaviour that drives the start-up from the boot scene (built-in scene "Boot", with the
// background, the splash and BridgeInitializer). On its first frame it fetches the sign-in SDK on
// the worker pool, builds the boot UI and texts, starts the app version gate and runs the three
// hot-update stages, polling each request once a frame; a failed stage shows the retry dialog (a
// retry 1 s later resumes from that stage). When all succeeded and the gate allows it, "Launch"
// replaces the boot scene. Main thread only.
#pragma once

#include "zemra/boot/hot_update_check_version.h"
#include "zemra/platform/catalog/operation_handle.h"
#include "zemra/platform/engine/behaviour.h"
#include "zemra/platform/engine/scene_manager.h"
#include "zemra/platform/tasks/task.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zemra {

enum class GameProgress : int32_t { NeedVersionCheck = 0, ForbidRunGame = 1, CanRunGame = 2 };
// The member name ("CanRunGame"); "?" for a value outside the enumeration.
std::string ToString(GameProgress progress);

class StaticMain : public Behaviour {
public:
    static constexpr const char *BootScene = "Boot";
    static constexpr const char *LaunchScene = "Launch";
    static constexpr int PollMs = 10;
    static constexpr int RepeatMs = 1000;
    // The ahead-of-time modules the build's hot code needs metadata for (before FixAot's).
    static std::vector<std::string> BuildAotAssemblyList();
    // Loads the boot scene from the built-in resources in single mode (it is built at the end of the
    // next frame). ZemraException when the resource is missing or broken.
    static std::shared_ptr<SceneOperation> LoadBootScene();

    GameProgress gameProgress = GameProgress::NeedVersionCheck;

    void OnFirstFrame() override;
    Task<> HotUpdateGameStart();
    void GameStart();
    void Repeat();
    void VersionCheckHandler(VersionCheckType type);

    // The load of "Launch", once asked for (invalid before).
    const OperationHandle &LaunchOperation() const { return _launch; }
    // Passes of HotUpdateGameStart started so far (the first one and each retry).
    int Passes() const { return _passes; }

private:
    Task<> StartSequence();
    Task<> GameStartAsync();
    Task<> RepeatAsync();
    void ShowFailure();
    static void ChangeTips(const std::string &text);

    OperationHandle _launch;
    int _passes = 0;
};

} // namespace zemra
