#include "zemra/platform/toolkit/ui_button.h"

namespace zemra {

UIButton::UIButton() {
    SetAlign(UIAlign::Center);
    SetVerticalAlign(UIVerticalAlign::Middle);
}

void UIButton::OnClick() {
    // A copy: the action may replace itself (the next showing of a dialog) while it runs.
    if (auto action = _action) action();
}

} // namespace zemra
