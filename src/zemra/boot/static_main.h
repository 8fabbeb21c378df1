// The behaviour that drives the start-up from the boot scene. On its first frame it fetches the
// sign-in SDK on the worker pool, builds the boot UI and texts, starts the app version gate,
// prepares the hot-update manager and runs the three hot-update stages (version and file list,
// code, catalogs), polling each stage's request once a frame. A failed stage shows the retry
// dialog; a retry 1 s later runs the stages again from the failed one. When all stages succeeded
// and the gate's verdict allows it, the game's entry scene "Launch" replaces the boot scene.
// Main thread only.
#pragma once

#include "zemra/boot/hot_update_check_version.h"
#include "zemra/platform/catalog/operation_handle.h"
#include "zemra/platform/engine/behaviour.h"
#include "zemra/platform/tasks/task.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zemra {

enum class GameProgress : int32_t { NeedVersionCheck = 0, ForbidRunGame = 1, CanRunGame = 2 };
const char *ToString(GameProgress progress);

class StaticMain : public Behaviour {
public:
    static constexpr const char *LaunchScene = "Launch";
    static constexpr int PollMs = 10;
    static constexpr int RepeatMs = 1000;
    // The ahead-of-time modules the build's hot code needs metadata for (before FixAot's).
    static std::vector<std::string> BuildAotAssemblyList();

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
