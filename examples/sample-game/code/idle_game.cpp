/*
 * Runs the economy as one loop: a timer calls Pay, which adds a slice of the income attribute to
 * the coins, and upgrades spend those coins on workers that raise the same attribute. Workers and
 * boosters never touch the coins themselves; they add a bonus on arrival and remove that same
 * bonus on leaving. Changes are announced through Notify, which does nothing until Changed is set.
 * Save writes coins, level, bag and boost time, while Restore rebuilds the workers from the level.
 */
#include "idle_game.h"

#include "zemra/data/archive_helper.h"
#include "zemra/data/big_number_helper.h"
#include "zemra/data/big_number_helper.h"
#include "zemra/ecs/base_component.h"
#include "zemra/ecs/component_pool.h"
#include "zemra/gameplay/props_manager.h"

#include <algorithm>

namespace sample_game {

using namespace zemra;

namespace {

constexpr int WorkerComponentType = 1;
constexpr int HammerComponentType = 2;
constexpr int IncomeBoostEffectType = 1;
constexpr float BaseIncome = 1;

// What a worker earns: its income is a bonus of the game's income attribute while it is in the
// world.
class WorkerComponent : public BaseComponent {
public:
    // Points into the owning game and must be set before the component enters the world, since
    // OnEnter dereferences it.
    AttributeContainer *attributes = nullptr;
    BonusData bonus;

    void OnEnter() override { attributes->AddBonus(IncomeAttribute, bonus); }
    void OnRemove() override { attributes->RemoveBonus(IncomeAttribute, bonus); }
};

// The worker's hammer, struck once a frame: the per-frame work of the world.
class HammerComponent : public BaseComponent {
public:
    int64_t strokes = 0;

    // The flag alone is not enough: the type must also be in the world's update order, which the
    // IdleGame constructor sees to.
    void OnAdd() override { NeedUpdate = true; }
    void OnUpdate() override { ++strokes; }
    // An instance that is handed out again starts counting from zero.
    void OnDestroy() override { strokes = 0; }
};

} // namespace

std::string CoinsText(const BigNumber &coins) {
    const float value = float(coins);
    // For 10.8 the product is about 108, so tenths is 108 and the text is "10.8". For 10.04 tenths
    // is 100, which has no tenth to show, so the value goes to the general format below, as do
    // negative values and those from 100 up.
    if (value >= 0 && value < 100) {
        // The nudge undoes float error just below a tenth (10.8 is 10.7999...).
        const int tenths = int(value * 10 + 0.001f);
        if (tenths % 10 != 0) return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    }
    return BigNumberHelper::ToStringD3(coins);
}

void IncomeBoost::OnAdd() {
    // Kept in a member so that OnDestroy removes exactly the bonus added here, even if multiplier
    // changes in between.
    _bonus = BonusData(0, multiplier, true);
    Owner->_attributes.AddBonus(IncomeAttribute, _bonus);
    Owner->Notify();
}

void IncomeBoost::OnDestroy() {
    Owner->_attributes.RemoveBonus(IncomeAttribute, _bonus);
    Owner->Notify();
}

IdleGame::IdleGame(Timer &timer, std::vector<uint8_t> upgradeTable, std::vector<uint8_t> propsTable) : _timer(timer) {
    _upgrades.Load(std::move(upgradeTable));
    // The creator has to be set before Load, so that the table's rows become SampleProp objects;
    // the booster code later asks for them by that type.
    PropsManager::SetDefaultPropsItemCreator([] { return std::make_shared<SampleProp>(); });
    PropsManager::Load(std::move(propsTable));

    // Coins per second can outgrow the attribute's default range.
    _attributes.AddAttribute(IncomeAttribute, BaseIncome)->SetMaxValue(3.0e38f);

    auto components = std::make_shared<ComponentPool>();
    components->Register<WorkerComponent>(WorkerComponentType).Register<HammerComponent>(HammerComponentType);
    _world = EntityManager::Create("SampleGame", components);
    // Only the hammers are updated each frame; a type that updates must be in the order.
    _world->ComponentManager().AddComponentUpdateOrder(HammerComponentType);

    _bag = PropsManager::GetProps(BagId)->GetContent(1);
    _bag->Contents.clear(); // the bag holds what is put in it, not itself
    AddProps(BoosterId, 2);

    _effectPool.Register<IncomeBoost>(IncomeBoostEffectType);
    // IncomeBoost reaches the attributes through Owner, so this must be set before an effect is
    // added.
    _effects.Owner = this;
}

IdleGame::~IdleGame() {
    Changed = nullptr; // whoever listened may be gone already
    // The timer belongs to the caller and outlives the game, and its callbacks capture this. The
    // effects and the world go next, while _attributes still exists, because their teardown
    // removes bonuses from it.
    _timer.StopTimer(_payTimer);
    _timer.StopTimer(_saveTimer);
    _effects.RemoveAllEffects();
    _world->Destroy();
    _bag->Release();
}

void IdleGame::Start() {
    // Stopping the old timers first means a second Start does not pay twice.
    _timer.StopTimer(_payTimer);
    _timer.StopTimer(_saveTimer);
    _payTimer = _timer.StartTimer([this] { Pay(); }, TickSeconds, -1);
    _saveTimer = _timer.StartTimer([this] { SaveToArchive(); }, SaveSeconds, -1);
}

void IdleGame::Update(float dt) {
    _effects.Update(dt);
    _world->Update();
}

void IdleGame::Pay() {
    // Income is per second, so each tick pays its share: an income of 1 gives 0.2 coins a tick and
    // 1 coin after five ticks.
    _coins = _coins + BigNumber(IncomePerSecond() * TickSeconds);
    Notify();
}

const UpgradeConfig *IdleGame::NextUpgrade() const {
    // Levels count from 0, so a new game looks for item 1. The pointer leads into the table and is
    // not owned by the caller.
    return _upgrades.HasItem(_level + 1) ? &_upgrades.GetItem(_level + 1) : nullptr;
}

bool IdleGame::CanUpgrade() const {
    const UpgradeConfig *next = NextUpgrade();
    return next && _coins >= next->cost;
}

bool IdleGame::Upgrade() {
    if (!CanUpgrade()) return false;
    // The reference is to the table's item, so it still means the bought upgrade after _level has
    // moved on.
    const UpgradeConfig &next = *NextUpgrade();
    _coins = _coins - next.cost;
    _level = next.level;
    HireWorker(next.income);
    AddProps(GemId, 1);
    Notify();
    return true;
}

void IdleGame::HireWorker(float income) {
    auto entity = _world->CreateEntity(true);
    auto worker = _world->CreateComponent<WorkerComponent>(WorkerComponentType);
    // Both fields are filled in before AddComponent, because OnEnter reads them to add the bonus.
    worker->attributes = &_attributes;
    worker->bonus = BonusData(income, 0, false);
    entity->AddComponent(worker);
    entity->AddComponent(_world->CreateComponent<HammerComponent>(HammerComponentType));
    _workers.push_back(entity->Id());
}

int32_t IdleGame::Count(int32_t propsId) const {
    for (const PropsInfo &info : _bag->Contents)
        if (info.Id == propsId) return info.Count;
    return 0;
}

void IdleGame::AddProps(int32_t propsId, int32_t count) {
    auto &contents = _bag->Contents;
    auto found = std::find_if(contents.begin(), contents.end(), [&](const PropsInfo &p) { return p.Id == propsId; });
    // A prop not yet in the bag starts at zero, so one path serves adding and taking. With one
    // booster left, adding -1 brings the count to 0 and the entry is erased; the bag keeps no
    // entry at zero or below.
    if (found == contents.end()) found = contents.insert(contents.end(), PropsInfo{propsId, 0});
    found->Count += count;
    if (found->Count <= 0) contents.erase(found);
    Notify();
}

bool IdleGame::UseBooster() {
    // Both checks come before the booster is taken, so a refused use costs nothing.
    if (Count(BoosterId) <= 0 || _effects.HasEffect(IncomeBoostEffectType)) return false;
    AddProps(BoosterId, -1);
    StartBoost(PropsManager::GetProps<SampleProp>(BoosterId)->seconds);
    return true;
}

void IdleGame::StartBoost(float seconds) {
    auto boost = _effectPool.Get<IncomeBoost>();
    // The multiplier comes from the props table for a restored boost too; the save holds only the
    // seconds left.
    boost->multiplier = PropsManager::GetProps<SampleProp>(BoosterId)->multiplier;
    boost->ResetLifeTime(seconds);
    _effects.AddEffect(boost);
}

float IdleGame::BoostSecondsLeft() const {
    auto boost = _effects.GetEffect(IncomeBoostEffectType);
    return boost && !boost->Dead() ? boost->LifeTime : 0;
}

JsonValue IdleGame::Save() const {
    JsonValue save = JsonValue::NewObject();
    save.Set("coins", BigNumberHelper::ToJson(_coins));
    save.Set("level", _level);
    JsonValue bag = JsonValue::NewArray();
    for (int32_t n : _bag->Serialize().value_or(std::vector<int32_t>{})) bag.Append(n);
    save.Set("bag", bag);
    save.Set("boost", BoostSecondsLeft());
    return save;
}

bool IdleGame::Restore(const JsonValue &save) {
    BigNumber coins;
    int32_t level = 0;
    std::vector<int32_t> bag;
    float boost = 0;
    try {
        // Everything is read into locals and checked before the game is touched, so a refused save
        // leaves it as it was. At throws for a missing field, which makes coins, level and bag
        // required, while boost may be absent.
        coins = BigNumberHelper::ToBigNumber(save.At("coins"));
        level = save.At("level").ToInt32();
        for (const JsonValue &n : save.At("bag").Elements()) bag.push_back(n.ToInt32());
        if (const JsonValue *b = save.Find("boost")) boost = b->ToFloat();
        if (level < 0 || (level > 0 && !_upgrades.HasItem(level))) return false;
        if (bag.size() < 2 || bag.size() % 2 != 0 || bag[0] != BagId) return false;
        // The list is flat pairs of id and count. The first pair is the bag itself, so the
        // contents start at index 2; a list of six numbers holds two props.
        for (size_t i = 2; i < bag.size(); i += 2) {
            PropsManager::GetProps(bag[i]); // known props only
            if (bag[i + 1] <= 0) return false;
        }
    } catch (const std::exception &) {
        return false;
    }
    // Destroying the entities takes the old workers' income away; without it the workers hired
    // below would add to theirs.
    for (EntityId id : _workers) _world->DestroyEntity(id);
    _workers.clear();
    _effects.RemoveAllEffects();
    _coins = coins;
    _level = level;
    for (int32_t l = 1; l <= level; ++l) HireWorker(_upgrades.GetItem(l).income);
    _bag->Contents.clear();
    for (size_t i = 2; i < bag.size(); i += 2) _bag->AddContent(bag[i], bag[i + 1]);
    if (boost > 0) StartBoost(boost);
    Notify();
    return true;
}

void IdleGame::SaveToArchive() const { ArchiveHelper::WriteArchive(SaveKey, Save().ToJson()); }

bool IdleGame::LoadFromArchive() {
    const std::string text = ArchiveHelper::ReadArchive(SaveKey);
    // A missing save, text that does not parse and a save refused by Restore all end in false,
    // with the game still in its starting state.
    if (text.empty()) return false;
    auto save = JsonValue::TryParse(text);
    return save && save->IsObject() && Restore(*save);
}

} // namespace sample_game
