/*
 * Holds the screen's values in one lazily created state and reports size changes later, not from
 * the setter. SetSize only stores the new size; the completion pump compares it with the last
 * reported one and calls the listeners when they differ. Safe area and orientation are optional
 * values, worked out from the current size on each read while they are unset.
 */
#include "zemra/platform/engine/screen.h"

#include "zemra/base/reset_registry.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/log_console.h"

#include <optional>
#include <utility>
#include <vector>

namespace zemra {
namespace {

struct ScreenState {
    int width = 1920, height = 1080;
    float dpi = 96;
    std::optional<Rect> safeArea;
    std::optional<ScreenOrientation> orientation;
    int reportedWidth = 1920, reportedHeight = 1080;
    std::vector<std::pair<int, Screen::ResizeListener>> listeners;
    int nextId = 1;
};

void DeliverResize();

ScreenState &State() {
    static ScreenState state;
    // The static initialiser runs once, on the first use of State(), so the reset action and the
    // pump are registered a single time. A reset assigns fresh values in place, so the object
    // behind the returned reference stays the same.
    static const bool registered = [] {
        ResetRegistry::Register("Screen", [] { state = ScreenState{}; });
        // Permanent, like every pump; it does nothing while the size is unchanged.
        Engine::RegisterCompletionPump("Screen resize", DeliverResize);
        return true;
    }();
    (void)registered;
    return state;
}

void DeliverResize() {
    auto &s = State();
    if (s.width == s.reportedWidth && s.height == s.reportedHeight) return;
    // Recorded before the listeners run, so a size set by one of them differs from the reported
    // size and stays pending.
    s.reportedWidth = s.width;
    s.reportedHeight = s.height;
    // Copy: a listener may add or remove listeners, or change the size again (reported next frame).
    auto listeners = s.listeners;
    // Fixed for the whole pass: later listeners get the same size even if an earlier one calls
    // SetSize. A listener removed during the pass is still called, since the loop walks the copy.
    int width = s.width, height = s.height;
    for (auto &[id, listener] : listeners) {
        try {
            listener(width, height);
        } catch (...) {
            LogConsole::Exception(std::current_exception(), "Screen resize");
        }
    }
}

} // namespace

std::string ToString(ScreenOrientation orientation) {
    switch (orientation) {
    case ScreenOrientation::Portrait:
        return "Portrait";
    case ScreenOrientation::PortraitUpsideDown:
        return "PortraitUpsideDown";
    case ScreenOrientation::LandscapeLeft:
        return "LandscapeLeft";
    case ScreenOrientation::LandscapeRight:
        return "LandscapeRight";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

int Screen::Width() { return State().width; }
int Screen::Height() { return State().height; }

void Screen::SetSize(int width, int height) {
    // Checked before either field is written, so a throw leaves the old size intact.
    if (width <= 0 || height <= 0) throw ZemraException("Screen size must be positive");
    auto &s = State();
    s.width = width;
    s.height = height;
}

float Screen::Dpi() { return State().dpi; }
void Screen::SetDpi(float dpi) { State().dpi = dpi; }

Rect Screen::SafeArea() {
    auto &s = State();
    return s.safeArea.value_or(Rect{0, 0, static_cast<float>(s.width), static_cast<float>(s.height)});
}
void Screen::SetSafeArea(Rect area) { State().safeArea = area; }

ScreenOrientation Screen::Orientation() {
    auto &s = State();
    if (s.orientation) return *s.orientation;
    // A square screen counts as Portrait, because the width must be strictly greater.
    return s.width > s.height ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
}
void Screen::SetOrientation(ScreenOrientation orientation) { State().orientation = orientation; }

int Screen::AddResizeListener(ResizeListener listener) {
    auto &s = State();
    // Ids count up from 1 and are not reused after a removal; a reset starts them at 1 again, so
    // ids from before it must be dropped.
    int id = s.nextId++;
    s.listeners.emplace_back(id, std::move(listener));
    return id;
}

void Screen::RemoveResizeListener(int id) {
    auto &listeners = State().listeners;
    std::erase_if(listeners, [id](const auto &entry) { return entry.first == id; });
}

bool Screen::ResizePending() {
    auto &s = State();
    return s.width != s.reportedWidth || s.height != s.reportedHeight;
}

} // namespace zemra
