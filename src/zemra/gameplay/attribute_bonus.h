// One layer of bonuses of an attribute (the base or the final layer): the bonuses by id and the
// running sums of their flat amounts and fractions, so adding, removing or changing a bonus costs
// one map operation and two additions. A bonus id the layer holds is refused again; removing or
// updating an id it does not hold returns false. Main thread only.
#pragma once

#include "zemra/gameplay/bonus_data.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace zemra {

class AttributeBonus {
public:
    AttributeBonus() = default;
    AttributeBonus(AttributeBonus &&) noexcept = default;
    AttributeBonus &operator=(AttributeBonus &&) noexcept = default;

    float Multiplier() const { return _multiplier; }
    float Value() const { return _value; }
    bool Empty() const { return !_bonuses || _bonuses->empty(); }

    bool AddBonus(const BonusData &bonus);
    bool RemoveBonus(int32_t bonusId);
    bool UpdateBonus(const BonusData &bonus);
    void RemoveAllBonus();
    // `bonus` gets a copy of this layer (its own bonuses are dropped).
    void CloneTo(AttributeBonus &bonus) const;

private:
    // The sums first: they are what a recomputation reads. The map is made by the first add, so an
    // attribute without bonuses stays small.
    float _multiplier = 0;
    float _value = 0;
    std::unique_ptr<std::unordered_map<int32_t, BonusData>> _bonuses;
};

} // namespace zemra
