/*
 * Holds the resize listeners and the last seen screen size, and reports to the listeners from the
 * frame pump. Pump compares the sizes and has Report call either every listener or just those
 * still waiting. The root is fitted before the reports, so a listener reads the new scale and
 * size.
 */
#include "zemra/platform/toolkit/ui_stage.h"

#include "zemra/base/reset_registry.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/screen.h"
#include "zemra/platform/engine/time.h"
#include "zemra/platform/toolkit/detail/ui_objects.h"
#include "zemra/platform/toolkit/ui_progress_bar.h"
#include "zemra/platform/toolkit/ui_root.h"

#include <algorithm>
#include <vector>

namespace zemra {
namespace {

struct Listener {
    int id;
    std::function<void()> fn;
    int addedFrame;
    bool reported = false; // had its first report
};

struct State {
    std::vector<Listener> listeners;
    int nextId = 1;
    int width = -1, height = -1; // last seen
};

State &TheState() {
    static State state;
    static const bool registered = ResetRegistry::Register("UIStage", [] { state = State{}; });
    (void)registered;
    return state;
}

const bool pumped = (Engine::RegisterCompletionPump("UI toolkit", [] { UIStage::Pump(); }), true);

// Every listener when `all`, else only those still waiting for their first report.
void Report(bool all) {
    const int frame = Time::FrameCount();
    std::vector<std::pair<int, std::function<void()>>> due; // a listener may add or remove listeners
    for (auto &l : TheState().listeners) {
        // A listener added in frame 10 waits while the count is still 10 and gets its first report
        // from frame 11 on, unless a size change reports it sooner.
        if (!all && (l.reported || frame <= l.addedFrame)) continue;
        // Marked before the call, so a listener that throws has still had its first report.
        l.reported = true;
        due.emplace_back(l.id, l.fn);
    }
    for (auto &[id, listener] : due) {
        auto &now = TheState().listeners;
        // Looked up again by id, because a listener called earlier in this round may have removed
        // this one.
        if (std::none_of(now.begin(), now.end(), [id = id](const auto &l) { return l.id == id; })) continue;
        try {
            listener();
        } catch (...) {
            LogConsole::Exception(std::current_exception(), "stage resize listener");
        }
    }
}

} // namespace

int UIStage::AddResizeListener(std::function<void()> listener) {
    (void)pumped;
    auto &s = TheState();
    int id = s.nextId++;
    s.listeners.push_back(Listener{id, std::move(listener), Time::FrameCount()});
    return id;
}

void UIStage::RemoveResizeListener(int id) {
    auto &l = TheState().listeners;
    l.erase(std::remove_if(l.begin(), l.end(), [id](const auto &e) { return e.id == id; }), l.end());
}

void UIStage::Pump() {
    detail::FreeDisposedUIObjects();
    UIRoot::Inst()->ApplyScreen();
    auto &s = TheState();
    const int w = Screen::Width(), h = Screen::Height();
    // The stored width is -1 until the first pump and again after a reset, so that pass counts as
    // no change and listeners are reached through their first report.
    const bool changed = s.width >= 0 && (w != s.width || h != s.height);
    s.width = w;
    s.height = h;
    Report(changed);
    UIProgressBar::StepTweens(Time::DeltaTime());
}

} // namespace zemra
