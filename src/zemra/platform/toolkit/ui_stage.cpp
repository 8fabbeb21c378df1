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

struct State {
    std::vector<std::pair<int, std::function<void()>>> listeners;
    int nextId = 1;
    int width = 0, height = 0; // last reported
    bool firstDone = false;    // the first listener ever added was given its first report
    int firstAddedFrame = -1;
};

State &S() {
    static State state;
    static const bool registered = ResetRegistry::Register("UIStage", [] { state = State{}; });
    (void)registered;
    return state;
}

const bool pumped = (Engine::RegisterCompletionPump("UI toolkit", [] { UIStage::Pump(); }), true);

void Report() {
    auto listeners = S().listeners; // a listener may add or remove listeners
    for (auto &[id, listener] : listeners) {
        auto &now = S().listeners;
        if (std::none_of(now.begin(), now.end(), [id = id](const auto &l) { return l.first == id; })) continue;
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
    auto &s = S();
    if (!s.firstDone && s.firstAddedFrame < 0) s.firstAddedFrame = Time::FrameCount();
    int id = s.nextId++;
    s.listeners.emplace_back(id, std::move(listener));
    return id;
}

void UIStage::RemoveResizeListener(int id) {
    auto &l = S().listeners;
    l.erase(std::remove_if(l.begin(), l.end(), [id](const auto &e) { return e.first == id; }), l.end());
}

void UIStage::Pump() {
    detail::FreeDisposedUIObjects();
    UIRoot::Inst()->ApplyScreen();
    auto &s = S();
    const int w = Screen::Width(), h = Screen::Height();
    bool first = !s.firstDone && s.firstAddedFrame >= 0 && Time::FrameCount() > s.firstAddedFrame;
    bool changed = w != s.width || h != s.height;
    if (!s.listeners.empty() && (first || (s.firstDone && changed))) {
        s.firstDone = true;
        s.width = w;
        s.height = h;
        Report();
    } else if (s.listeners.empty()) {
        s.width = w;
        s.height = h;
    }
    UIProgressBar::StepTweens(Time::DeltaTime());
}

} // namespace zemra
