// UIProgressBar: a value between 0 and Max() drawn as a filled share of its width. TweenValue moves
// the value there over a duration of frame time (scaled), stepped by the toolkit once a frame; a
// new tween, SetValue or Dispose ends the running one where it is. Main thread only.
#pragma once

#include "zemra/platform/toolkit/ui_object.h"

#include <optional>

namespace zemra {

class UIProgressBar : public UIObject {
public:
    const char *Kind() const override { return "progress"; }

    double Value() const { return _value; }
    // Ends a running tween.
    void SetValue(double value);
    double Max() const { return _max; }
    void SetMax(double max) { _max = max; }
    // The drawn share, clamped to 0..1 (0 when Max() is not positive).
    double Ratio() const;

    // Moves from the current value to `value` over `seconds`; 0 or less sets it at once.
    void TweenValue(double value, float seconds);
    bool IsTweening() const { return _tweenSeconds > 0; }
    // Where the running tween ends (the value when none runs).
    double TweenTarget() const { return IsTweening() ? _tweenTo : _value; }

    std::optional<Color> Track() const { return _track; }
    void SetTrack(std::optional<Color> track) { _track = track; }
    Color BarColor() const { return _bar; }
    void SetBarColor(Color color) { _bar = color; }

    void Dispose() override;

    // Advances every running tween by `dt` seconds (the toolkit's frame pump).
    static void StepTweens(float dt);

private:
    friend class UIObject;
    UIProgressBar() = default;
    void StopTween();

    double _value = 0, _max = 100, _tweenFrom = 0, _tweenTo = 0;
    float _tweenSeconds = 0, _tweenElapsed = 0;
    std::optional<Color> _track = Color{0.9f, 0.9f, 0.9f, 1};
    Color _bar{0.2f, 0.6f, 1, 1};
};

} // namespace zemra
