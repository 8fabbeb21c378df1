/*
 * Moves bar values linearly through one shared list of raw pointers: TweenValue adds a bar and
 * StopTween removes it, so Dispose stops the tween first and leaves no pointer behind.
 */
#include "zemra/platform/toolkit/ui_progress_bar.h"

#include "zemra/base/reset_registry.h"

#include <algorithm>
#include <vector>

namespace zemra {
namespace {

std::vector<UIProgressBar *> &Tweening() {
    static std::vector<UIProgressBar *> bars;
    static const bool registered = ResetRegistry::Register("UI progress tweens", [] { bars.clear(); });
    (void)registered;
    return bars;
}

} // namespace

void UIProgressBar::SetValue(double value) {
    StopTween();
    _value = value;
}

double UIProgressBar::Ratio() const {
    // Written as a negation so that a NaN maximum also gives 0.
    if (!(_max > 0)) return 0;
    return std::clamp(_value / _max, 0.0, 1.0);
}

void UIProgressBar::TweenValue(double value, float seconds) {
    if (!(seconds > 0) || IsDisposed()) {
        SetValue(value);
        return;
    }
    // Tested before _tweenSeconds changes below, so restarting a running tween does not list the
    // bar twice.
    if (!IsTweening()) Tweening().push_back(this);
    _tweenFrom = _value;
    _tweenTo = value;
    _tweenSeconds = seconds;
    _tweenElapsed = 0;
}

void UIProgressBar::StopTween() {
    if (!IsTweening()) return;
    _tweenSeconds = 0;
    auto &bars = Tweening();
    bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
}

void UIProgressBar::Dispose() {
    StopTween();
    UIObject::Dispose();
}

void UIProgressBar::StepTweens(float dt) {
    auto bars = Tweening(); // a finished tween leaves the list
    for (UIProgressBar *bar : bars) {
        bar->_tweenElapsed += dt;
        if (bar->_tweenElapsed >= bar->_tweenSeconds) {
            bar->_value = bar->_tweenTo;
            bar->StopTween();
            continue;
        }
        double t = bar->_tweenElapsed / bar->_tweenSeconds;
        // From 20 to 80 over 2 seconds, 0.5 seconds in: t is 0.25 and the value 35.
        bar->_value = bar->_tweenFrom + (bar->_tweenTo - bar->_tweenFrom) * t;
    }
}

} // namespace zemra
