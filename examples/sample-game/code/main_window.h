// The sample game's main window (the component "MainWnd" of the UI package "Main"): the coins as a
// big number with a unit suffix, the income per second, the upgrade button with its red dot (lit
// by the UpgradeAffordable condition while the next upgrade can be paid), the bag and the booster.
// Shown by the game module with the IdleGame as userdata; Refresh() redraws it from the game.
#pragma once

#include "idle_game.h"

#include "zemra/notify/notify_condition.h"
#include "zemra/notify/notify_node.h"
#include "zemra/platform/toolkit/ui_button.h"
#include "zemra/ui/toolkit/window_base.h"

#include <memory>

namespace sample_game {

constexpr int32_t UpgradeAffordableCondition = 1;

// True while the next upgrade can be paid.
class UpgradeAffordable : public zemra::NotifyCondition {
public:
    explicit UpgradeAffordable(const IdleGame &game) : NotifyCondition(UpgradeAffordableCondition), _game(game) {}

protected:
    bool Evaluate() override { return _game.CanUpgrade(); }

private:
    const IdleGame &_game;
};

class MainWnd : public zemra::Window {
public:
    void Refresh();

protected:
    void OnInit() override;
    void OnShow(const std::any &userdata) override;
    void OnClose(const std::any &userdata) override;

private:
    IdleGame *_game = nullptr;
    zemra::UIText *_coins = nullptr, *_income = nullptr, *_level = nullptr, *_items = nullptr, *_effect = nullptr;
    zemra::UIButton *_upgrade = nullptr, *_boost = nullptr;
    std::unique_ptr<zemra::NotifyNode> _upgradeDot;
};

} // namespace sample_game
