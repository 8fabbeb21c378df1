/*
 * Shows the game's state and passes button clicks back to it. OnInit finds the controls once,
 * OnShow receives the game and OnClose lets go of it, so _game is null while the window is closed.
 * Refresh redraws everything from the game and keeps no copy of the values.
 */
#include "main_window.h"

#include "zemra/data/big_number_helper.h"
#include "zemra/gameplay/props_manager.h"
#include "zemra/ui/toolkit/window_factory.h"

#include <cmath>
#include <stdexcept>

namespace sample_game {

using namespace zemra;

ZEMRA_UI_WINDOW(MainWnd, "Normal", "MainWnd", "Main");

namespace {

template <typename T> T *Child(const UIComponent &window, const std::string &path) {
    // The cast gives null both for a missing child and for one of another type, so either stops
    // OnInit with the path in the message.
    auto *child = dynamic_cast<T *>(window.Find(path));
    if (!child) throw std::runtime_error("MainWnd: the package has no " + path);
    return child;
}

} // namespace

void MainWnd::OnInit() {
    _coins = Child<UIText>(*this, "coins");
    _income = Child<UIText>(*this, "income");
    _level = Child<UIText>(*this, "level");
    _upgrade = Child<UIButton>(*this, "upgradeBtn");
    _items = Child<UIText>(*this, "bag/items");
    _boost = Child<UIButton>(*this, "bag/boostBtn");
    _effect = Child<UIText>(*this, "bag/effect");
    _upgrade->AddClickListener([this] {
        // Upgrade returns false when the coins do not suffice, and then nothing is redrawn.
        if (_game && _game->Upgrade()) Refresh();
    });
    _boost->AddClickListener([this] {
        if (_game && _game->UseBooster()) Refresh();
    });
}

void MainWnd::OnShow(const std::any &userdata) {
    // The cast needs exactly an IdleGame pointer in the userdata; any other type throws
    // std::bad_any_cast.
    _game = std::any_cast<IdleGame *>(userdata);
    _upgradeDot = std::make_unique<NotifyNode>(Find("upgradeDot"), UpgradeAffordableCondition);
    Refresh();
}

void MainWnd::OnClose(const std::any &) {
    _upgradeDot.reset();
    _game = nullptr;
}

void MainWnd::Refresh() {
    // The game's Changed callback may call this after the window was closed.
    if (!_game) return;
    _coins->SetVar("coins", CoinsText(_game->Coins()))->FlushVars();
    _income->SetVar("income", BigNumberHelper::ToStringD3(BigNumber(_game->IncomePerSecond())))->FlushVars();
    _level->SetVar("level", std::to_string(_game->Level()))
        ->SetVar("workers", std::to_string(_game->Workers()))
        ->FlushVars();
    if (const UpgradeConfig *next = _game->NextUpgrade())
        _upgrade->SetVar("next", std::to_string(next->level))->SetVar("cost", BigNumberHelper::ToStringD3(next->cost));
    else
        _upgrade->SetText("The forge is fully upgraded");
    _upgrade->FlushVars();
    std::string items;
    // Props with a count of zero are left out of the list.
    for (int32_t id : {GemId, BoosterId})
        if (int32_t count = _game->Count(id)) items += PropsManager::GetName(id) + " x" + std::to_string(count) + "\n";
    _items->SetVar("items", items.empty() ? "empty" : items)->FlushVars();
    const float left = _game->BoostSecondsLeft();
    // Rounding up keeps the display from reading 0 while the booster still runs: 0.3 seconds left
    // shows as 1.
    _effect
        ->SetVar("effect", left > 0 ? "Booster: income doubled, " + std::to_string(int(std::ceil(left))) + " s left"
                                    : "No booster running")
        ->FlushVars();
}

} // namespace sample_game
