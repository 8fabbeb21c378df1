// What the player sees of the boot, for zemra-boot: the tips, the download's progress and the
// dialogs (answered by --yes, asked on a terminal, declined otherwise), the launch of "Launch" and
// the run after it (the game's window as text at its start and end, on a terminal also as a line
// that follows the game). AfterFrame, called after every frame, returns the exit status once the
// run is over; Reason() says why.
#pragma once

#include "zemra/platform/catalog/operation_handle.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace zemra {

class UIComponent;

struct BootOptions {
    std::string cdn, package, data, version = "1.0.0", language, openId, appVersion = "1.0.0";
    std::string reachability = "wifi", screenshots, publicKey, serve, project, gameServer, gameServerKey;
    bool yes = false, uncapped = false, logJson = false, frameStats = false;
    int retries = 3;
    std::optional<int64_t> frames;
    std::optional<double> seconds;
    double bootTimeout = 120;
};

class PlayerView {
public:
    PlayerView(const BootOptions &options, bool terminal);
    ~PlayerView();

    // A line of the launcher's own (not the boot's log).
    void Line(const std::string &text);
    std::optional<int> AfterFrame(float dt);
    const std::string &Reason() const { return _reason; }
    bool Launched() const { return _launched; }
    // Prints the reason as the last line; returns the status.
    int Finish(int status, const std::string &reason);

private:
    std::optional<int> Dialogs();
    std::optional<int> Answer(const std::string &what, const std::string &message, const char *clickPath, bool retry);
    void ShowProgress();
    void ShowWindow(const UIComponent &window);
    void Screenshot(const std::string &what);
    void ClearStatus();
    std::optional<int> End(int status, std::string reason);

    BootOptions _options;
    bool _terminal;
    int _sink = 0;
    OperationHandle _launch;
    bool _launched = false;
    int64_t _gameFrames = 0;
    double _gameSeconds = 0;
    int _retriesUsed = 0;
    std::string _tip, _shotTip, _reason;
    std::string _window; // the name of the first game window shown
    bool _statusShown = false;
    int _shots = 0;
    std::chrono::steady_clock::time_point _start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point _lastDraw;
    int64_t _lastBytes = 0;
    double _speed = 0;
};

} // namespace zemra
