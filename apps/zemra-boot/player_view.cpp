/*
 * Stands between the player and the running engine: after each engine step AfterFrame looks at the
 * boot UI or the game's top window, prints what changed, answers dialogs and decides whether the
 * run is over. Until the launch operation succeeds it follows the splash, tips and dialogs; from
 * then on it counts game frames. A returned status ends the caller's loop, and Finish prints the
 * reason later. Plain lines and the redrawn status line share stdout, which is why Line and Finish
 * wipe the status first.
 */
#include "player_view.h"

#include "window_text.h"

#include "zemra/boot/hot_update_check_version.h"
#include "zemra/boot/hot_update_ui_panel_manager.h"
#include "zemra/boot/splash_panel.h"
#include "zemra/boot/static_main.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/formats/json_value.h"
#include "zemra/platform/toolkit/ui_input.h"
#include "zemra/platform/toolkit/ui_progress_bar.h"
#include "zemra/platform/toolkit/ui_renderer.h"
#include "zemra/platform/toolkit/ui_text.h"
#include "zemra/ui/base/window_manager.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>

namespace zemra {
namespace {

// The signal handler does no more than set this; AfterFrame polls it each frame, so Ctrl-C leaves
// through main's normal teardown and the game still gets to save.
volatile std::sig_atomic_t interrupted = 0;

HotUpdateUIPanelManager *BootUI() {
    auto *ui = Engine::FindBehaviour<HotUpdateUIPanelManager>();
    return ui && ui->root ? ui : nullptr;
}

// The game's window on top of the highest layer that shows one; null while there is none.
const UIComponent *TopWindow() {
    if (!WindowManager::UIContainer()) return nullptr;
    const auto &groups = WindowManager::WindowGroupList();
    for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
        auto window = (*group)->GetTopWindow();
        if (window && window->IsShow()) return dynamic_cast<const UIComponent *>(window.get());
    }
    return nullptr;
}

// Switches units at 1048576 bytes: 5242880 gives 5.0 MB, 1536 gives 1.5 KB and 512 gives 0.5 KB.
std::string Bytes(int64_t n) {
    char text[32];
    if (n >= 1 << 20)
        std::snprintf(text, sizeof text, "%.1f MB", double(n) / (1 << 20));
    else
        std::snprintf(text, sizeof text, "%.1f KB", double(n) / 1024);
    return text;
}

} // namespace

PlayerView::PlayerView(const BootOptions &options, bool terminal) : _options(options), _terminal(terminal) {
    std::signal(SIGINT, [](int) { interrupted = 1; });
    // The sink below takes over the printing; the console's own stderr output would break into the
    // status line.
    LogConsole::SetStderr(false);
    _sink = LogConsole::AddSink([this](const LogEntry &entry) {
        if (_options.logJson) {
            JsonValue line = JsonValue::NewObject();
            line.Set("level", ToString(entry.level));
            line.Set("message", entry.message);
            if (!entry.context.empty()) line.Set("context", entry.context);
            std::printf("%s\n", line.ToJson().c_str());
        } else if (!_terminal || (entry.level != LogLevel::Info && !entry.message.starts_with("===>"))) {
            // On a terminal the player sees the screen, not the log: problems only (the catalog
            // stage's "===>" download counts are logged as errors to stand out, not as problems).
            ClearStatus();
            const char *prefix = entry.level == LogLevel::Info      ? ""
                                 : entry.level == LogLevel::Warning ? "warning: "
                                                                    : "error: ";
            std::printf("%s%s\n", prefix, entry.message.c_str());
        }
        std::fflush(stdout);
    });
}

PlayerView::~PlayerView() { LogConsole::RemoveSink(_sink); }

void PlayerView::Line(const std::string &text) {
    ClearStatus();
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

// Returns to the first column and erases the line. Clearing the flag also lifts the redraw limit,
// so the status comes back on the next draw instead of after the pause.
void PlayerView::ClearStatus() {
    if (_terminal && _statusShown) std::printf("\r\033[K");
    _statusShown = false;
}

// Prints nothing: the reason is kept until main has torn the game down and hands it to Finish, so
// it comes out after the teardown's log lines.
std::optional<int> PlayerView::End(int status, std::string reason) {
    _reason = std::move(reason);
    return status;
}

int PlayerView::Finish(int status, const std::string &reason) {
    ClearStatus();
    std::fprintf(status == 0 ? stdout : stderr, "%s\n", reason.c_str());
    std::fflush(stdout);
    return status;
}

// The counter goes up only when a folder was given, and it makes the files sort in the order
// taken: 01-splash.png, then 02-tip.png.
void PlayerView::Screenshot(const std::string &what) {
    if (_options.screenshots.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(_options.screenshots, ec);
    char name[16];
    std::snprintf(name, sizeof name, "%02d-", ++_shots);
    auto path = std::filesystem::path(_options.screenshots) / (name + what + ".png");
    UIRenderer::RenderScreen().SavePng(path.string());
}

std::optional<int> PlayerView::AfterFrame(float dt) {
    if (interrupted && !_launched) return End(1, "stopped before the game launched");
    if (_launched) {
        // The frame that set _launched went through the boot path, so counting starts with the one
        // after it, and --frames 1 ends in that frame.
        ++_gameFrames;
        _gameSeconds += dt;
        if (_gameFrames == 1) Screenshot("game");
        const UIComponent *window = TopWindow();
        if (window && _window.empty()) {
            // The first window a player would see, as text and as a picture.
            _window = window->Name();
            Line("window " + _window + ":\n" + WindowText(*window));
            Screenshot(_window);
        }
        const bool done = interrupted || (_options.frames && _gameFrames >= *_options.frames) ||
                          (_options.seconds && _gameSeconds >= *_options.seconds);
        if (!done) {
            if (_terminal && window && !_options.logJson) ShowWindow(*window);
            return std::nullopt;
        }
        if (window)
            Line("window " + window->Name() + " after " + std::to_string(_gameFrames) + " frames:\n" +
                 WindowText(*window));
        if (interrupted) return End(0, "stopped by the player");
        if (_options.frames) return End(0, "launched; ran " + std::to_string(_gameFrames) + " frames of the game");
        return End(0, "launched; ran the game for " + std::to_string(_gameSeconds) + " s");
    }
    // The splash covers the boot UI for its first seconds: a dialog is asked, and a screen taken,
    // once the player can see it.
    const bool splash = Engine::FindBehaviour<SplashPanel>() != nullptr;
    if (splash && _shots == 0) Screenshot("splash");
    if (!splash && HotUpdateCheckVersion::VersionCheck == VersionCheckType::StopVersion) {
        Screenshot("stop");
        return End(2, "this app version (" + _options.appVersion + ") may not start any more; update it from " +
                          HotUpdateCheckVersion::appVersionItemUrl);
    }
    if (!splash)
        if (auto status = Dialogs()) return status;
    if (auto *ui = BootUI(); ui && ui->tipText->Text() != _tip) {
        _tip = ui->tipText->Text();
        if (!_terminal) Line("tip: " + _tip);
    }
    // A tip set under the splash is remembered in _tip but not in _shotTip, so its picture is
    // taken in the first uncovered frame, and once per change.
    if (!splash && _tip != _shotTip) {
        _shotTip = _tip;
        Screenshot("tip");
    }
    if (_terminal) ShowProgress();
    // Copied while StaticMain is there, so the launch can still be followed in a frame where no
    // StaticMain is found.
    if (StaticMain *main = Engine::FindBehaviour<StaticMain>(); main && main->LaunchOperation().IsValid())
        _launch = main->LaunchOperation();
    if (_launch.IsValid() && _launch.IsDone()) {
        if (_launch.Status() != OperationStatus::Succeeded) return End(1, "loading Launch failed: " + _launch.Error());
        _launched = true;
        Line("launched the game's Launch scene");
    }
    // Real time, not the sum of dt, because an uncapped frame may take far less time than the dt
    // it reports.
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
    if (waited > _options.bootTimeout)
        return End(1, "the game did not launch within " + std::to_string(int(_options.bootTimeout)) + " s");
    return std::nullopt;
}

void PlayerView::ShowProgress() {
    auto *ui = BootUI();
    if (!ui) return;
    auto now = std::chrono::steady_clock::now();
    if (_statusShown && now - _lastDraw < std::chrono::milliseconds(100)) return;
    const double seconds = std::chrono::duration<double>(now - _lastDraw).count();
    std::string text = _tip;
    const int64_t total = ui->_needDownloadSize;
    if (total > 0 && ui->ProgressBar->Visible()) {
        // The lower bound of 1 keeps a zero maximum from being divided by. Value 50 of 100 gives
        // 0.5: 15 of 30 marks, and 5.0 MB when the total is 10 MB.
        const double value = ui->ProgressBar->Value() / std::max(1.0, ui->ProgressBar->Max());
        const int64_t bytes = int64_t(value * double(total));
        // Smooths the rate, 70% old and 30% new: at 1000000 bytes/s, 200000 more bytes in 0.1 s
        // measure 2000000 and give 1300000. The first draw, and one after a wipe, only records the
        // bytes.
        if (_statusShown && seconds > 0) _speed = 0.7 * _speed + 0.3 * double(bytes - _lastBytes) / seconds;
        _lastBytes = bytes;
        const int width = 30, filled = int(value * width);
        text += "  [" + std::string(size_t(filled), '#') + std::string(size_t(width - filled), '.') + "] " +
                Bytes(bytes) + " / " + Bytes(total);
        if (_speed > 0) {
            text += "  " + Bytes(int64_t(_speed)) + "/s";
            text += "  " + std::to_string(int(double(total - bytes) / _speed)) + " s left";
        }
    }
    std::printf("\r\033[K%s", text.c_str());
    std::fflush(stdout);
    _statusShown = true;
    _lastDraw = now;
}

void PlayerView::ShowWindow(const UIComponent &window) {
    auto now = std::chrono::steady_clock::now();
    if (_statusShown && now - _lastDraw < std::chrono::milliseconds(250)) return;
    // The window on one line that follows the game, cut to the terminal's width less room for the
    // "^C" a terminal echoes (a wrapped line would stay on screen).
    std::string text = window.Name() + ":";
    std::istringstream lines(WindowText(window));
    for (std::string line; std::getline(lines, line);) {
        const size_t start = line.find_first_not_of(' ');
        // Joins the indented text lines, dropping blank ones: window Bag with the lines Gold 10
        // and Level 3 becomes Bag: Gold 10 | Level 3.
        if (start != std::string::npos) text += (text.back() == ':' ? " " : " | ") + line.substr(start);
    }
    winsize size{};
    const size_t columns = ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 3 ? size.ws_col - 3u : 77;
    size_t shown = 0, cut = 0;
    // Counts one column per UTF-8 code point: bytes of the form 10xxxxxx continue the one before,
    // so the inner loop takes them along and the cut never falls inside a code point.
    while (cut < text.size() && shown < columns) {
        ++shown;
        do ++cut;
        while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80);
    }
    text.resize(cut);
    std::printf("\r\033[K%s", text.c_str());
    std::fflush(stdout);
    _statusShown = true;
    _lastDraw = now;
}

std::optional<int> PlayerView::Dialogs() {
    auto *ui = BootUI();
    if (!ui) return std::nullopt;
    struct Dialog {
        UIComponent *component;
        const char *what;
        UIText *message;
        const char *click;
        bool retry;
    };
    // Checked in this order, and the first visible one is answered, so at most one per frame. Only
    // the error dialog counts as a retry; for the app update, yes presses cancel, which enters the
    // game without updating.
    const Dialog dialogs[] = {
        {ui->ErrorDialog, "error", ui->errorDialogMsg, "Main/ErrorDialog/btn", true},
        {ui->DownloadDialog, "download", ui->downloadMsg, "Main/DownloadDialog/btn", false},
        {ui->UpdateAppDialog, "new-version", ui->updateAppDialogMsg, "Main/UpdateAppDialog/cancel_btn", false},
    };
    for (const auto &d : dialogs)
        if (d.component && d.component->Visible())
            return Answer(d.what, d.message ? d.message->Text() : "", d.click, d.retry);
    return std::nullopt;
}

std::optional<int> PlayerView::Answer(const std::string &what, const std::string &message, const char *clickPath,
                                      bool retry) {
    Screenshot(what);
    const std::string question = what == "error"      ? "retry?"
                                 : what == "download" ? "download over mobile data?"
                                                      : "enter the game without updating the app?";
    if (_options.yes) {
        // With --retries 2 the first two error dialogs are retried and the third ends the run; the
        // other dialogs never use up a retry.
        if (retry && _retriesUsed >= _options.retries)
            return End(1, message + " (gave up after " + std::to_string(_retriesUsed) + " retries)");
        if (retry) ++_retriesUsed;
        Line(message + " -- " + question + " yes (--yes)");
    } else if (_terminal) {
        ClearStatus();
        std::printf("%s\n%s [y/N] ", message.c_str(), question.c_str());
        std::fflush(stdout);
        std::string reply;
        // Reading blocks the frame loop until the player answers. End of input, an empty line and
        // anything but y, Y or yes decline.
        if (!std::getline(std::cin, reply) || (reply != "y" && reply != "Y" && reply != "yes"))
            return End(1, message + " -- declined");
    } else {
        return End(1, message + " -- declined: no terminal to ask and no --yes");
    }
    // Goes through the button as a tap would, so the dialog's own handler acts; returning no
    // status lets the boot go on.
    UIInput::ClickPath(clickPath);
    return std::nullopt;
}

} // namespace zemra
