// The sample game's rules, apart from any window: coins earned on a timer at the income rate, the
// income an attribute whose bonuses come from the workers (entities) and a running booster (an
// effect), upgrades bought at the costs of the config table, props kept in a bag, and a save in the
// local archive. The module and the window drive it; tests drive it with their own timer.
#pragma once

#include "tables.h"

#include "zemra/data/big_number.h"
#include "zemra/data/config_map.h"
#include "zemra/ecs/entity_manager.h"
#include "zemra/gameplay/attribute_container.h"
#include "zemra/gameplay/effect_container.h"
#include "zemra/gameplay/props_content.h"
#include "zemra/platform/formats/json_value.h"
#include "zemra/runtime/object_pool.h"
#include "zemra/runtime/timer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sample_game {

class IdleGame;

constexpr int32_t IncomeAttribute = 1;

// Coins as the player reads them: a big number with a unit suffix ("4.5K"), and tenths below 100
// ("10.8"), so that the first seconds of income show.
std::string CoinsText(const zemra::BigNumber &coins);

// A running booster: multiplies the income while its lifetime lasts.
class IncomeBoost : public zemra::EffectBase<IdleGame *> {
public:
    float multiplier = 0;
    void OnAdd() override;
    void OnDestroy() override;

private:
    zemra::BonusData _bonus;
};

class IdleGame {
public:
    static constexpr float TickSeconds = 0.2f; // coins are paid five times a second
    static constexpr float SaveSeconds = 5.0f;
    static constexpr const char *SaveKey = "sample-game";
    static constexpr float StartCoins = 10; // a new player can pay the first upgrade at once

    // Reads both tables (a damaged table throws and nothing starts). The timer is the game's clock.
    IdleGame(zemra::Timer &timer, std::vector<uint8_t> upgradeTable, std::vector<uint8_t> propsTable);
    ~IdleGame();
    IdleGame(const IdleGame &) = delete;
    IdleGame &operator=(const IdleGame &) = delete;

    // Starts paying coins and saving.
    void Start();
    // Once a frame: the booster's lifetime and the workers.
    void Update(float dt);

    const zemra::BigNumber &Coins() const { return _coins; }
    float IncomePerSecond() { return _attributes.GetAttributeValue(IncomeAttribute); }
    int32_t Level() const { return _level; }
    // The next upgrade, null at the last level.
    const UpgradeConfig *NextUpgrade() const;
    bool CanUpgrade() const;
    // Pays the next upgrade and hires its worker; false when it cannot be paid.
    bool Upgrade();
    // A worker adds `income` per second for as long as its entity lives.
    void HireWorker(float income);
    size_t Workers() const { return _workers.size(); }
    zemra::EntityManager &World() { return *_world; }

    int32_t Count(int32_t propsId) const;
    void AddProps(int32_t propsId, int32_t count);
    // Takes a booster from the bag and starts it; false when the bag has none or one is running.
    bool UseBooster();
    // Seconds left of the running booster; 0 when none runs.
    float BoostSecondsLeft() const;

    // Called whenever coins, level, bag or booster changed.
    std::function<void()> Changed;

    zemra::JsonValue Save() const;
    // Restores a save made by Save(); false (nothing changed) for one it cannot read.
    bool Restore(const zemra::JsonValue &save);
    void SaveToArchive() const;
    // False when there is no save or it cannot be read (the game then starts anew).
    bool LoadFromArchive();

private:
    friend class IncomeBoost;
    void Pay();
    void StartBoost(float seconds);
    void Notify() {
        if (Changed) Changed();
    }

    zemra::Timer &_timer;
    zemra::ConfigMap<UpgradeConfig> _upgrades;
    zemra::AttributeContainer _attributes;
    std::shared_ptr<zemra::EntityManager> _world;
    std::vector<zemra::EntityId> _workers;
    std::shared_ptr<zemra::PropsContent> _bag;
    zemra::ObjectPool _effectPool;
    zemra::EffectContainer<IdleGame *> _effects;
    zemra::BigNumber _coins{StartCoins};
    int32_t _level = 0;
    zemra::TimerId _payTimer, _saveTimer;
};

} // namespace sample_game
