// UIButton: a text field with a face that reacts to clicks. Its click action is set for one showing:
// each SetClickAction replaces the previous one, so a dialog shown twice and confirmed once runs
// its action once. The action runs before the click listeners. Main thread only.
#pragma once

#include "zemra/platform/toolkit/ui_text.h"

#include <functional>
#include <optional>

namespace zemra {

class UIButton : public UIText {
public:
    const char *Kind() const override { return "button"; }

    const std::string &Title() const { return Text(); }
    void SetTitle(std::string title) { SetText(std::move(title)); }
    // Replaces the action (null clears it).
    void SetClickAction(std::function<void()> action) { _action = std::move(action); }
    bool HasClickAction() const { return static_cast<bool>(_action); }

    std::optional<Color> Face() const { return _face; }
    void SetFace(std::optional<Color> face) { _face = face; }

protected:
    UIButton();
    friend class UIObject;
    void OnClick() override;

private:
    std::function<void()> _action;
    std::optional<Color> _face = Color{0.85f, 0.85f, 0.85f, 1};
};

} // namespace zemra
