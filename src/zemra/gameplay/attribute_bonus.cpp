/*
 * Keeps two running sums in step with a map of bonuses by id: each change to the map applies the
 * matching difference to the sums, so they can be read without walking the map.
 */
#include "zemra/gameplay/attribute_bonus.h"

namespace zemra {

bool AttributeBonus::AddBonus(const BonusData &bonus) {
    if (!_bonuses) _bonuses = std::make_unique<std::unordered_map<int32_t, BonusData>>();
    // emplace leaves an existing entry alone, so a duplicate id returns before the sums are
    // touched.
    if (!_bonuses->emplace(bonus.Id, bonus).second) return false;
    _multiplier += bonus.Multiplier;
    _value += bonus.Value;
    return true;
}

bool AttributeBonus::RemoveBonus(int32_t bonusId) {
    if (!_bonuses) return false;
    auto found = _bonuses->find(bonusId);
    if (found == _bonuses->end()) return false;
    _multiplier -= found->second.Multiplier;
    _value -= found->second.Value;
    _bonuses->erase(found);
    return true;
}

bool AttributeBonus::UpdateBonus(const BonusData &bonus) {
    if (!_bonuses) return false;
    auto found = _bonuses->find(bonus.Id);
    if (found == _bonuses->end()) return false;
    // Only the difference is added: going from Value 10 to 15 raises the sum by 5. The stored
    // bonus must be overwritten last, since its old amounts are needed here.
    _multiplier += bonus.Multiplier - found->second.Multiplier;
    _value += bonus.Value - found->second.Value;
    found->second = bonus;
    return true;
}

void AttributeBonus::RemoveAllBonus() {
    if (_bonuses) _bonuses->clear();
    _multiplier = 0;
    _value = 0;
}

void AttributeBonus::CloneTo(AttributeBonus &bonus) const {
    if (_bonuses)
        bonus._bonuses = std::make_unique<std::unordered_map<int32_t, BonusData>>(*_bonuses);
    else
        bonus._bonuses.reset();
    bonus._multiplier = _multiplier;
    bonus._value = _value;
}

} // namespace zemra
