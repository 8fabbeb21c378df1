/*
 * Sends each bonus change to the layer its Final flag selects and, when that layer reports a
 * change, marks the value stale and notifies the effect.
 */
#include "zemra/gameplay/single_attribute.h"

namespace zemra {

bool SingleAttribute::AddBonus(const BonusData &bonus) {
    if (LayerOf(bonus).AddBonus(bonus)) OnNeedUpdateValue();
    return _needUpdateValue;
}

// Final must be the same as when the bonus was added, since only that layer is searched for the
// id.
bool SingleAttribute::RemoveBonus(const BonusData &bonus) {
    if (!LayerOf(bonus).RemoveBonus(bonus.Id)) return false;
    OnNeedUpdateValue();
    return true;
}

bool SingleAttribute::UpdateBonus(const BonusData &bonus) {
    if (!LayerOf(bonus).UpdateBonus(bonus)) return false;
    OnNeedUpdateValue();
    return true;
}

void SingleAttribute::RemoveAllBonus() {
    _baseBonus.RemoveAllBonus();
    _finalBonus.RemoveAllBonus();
    // Flag and value are settled before the effect is told, so its Value() call returns the base
    // value without recomputing.
    _needUpdateValue = false;
    _value = _baseValue;
    if (_attributeEffect) _attributeEffect->OnAttributeValueChange(Type, *this);
}

void SingleAttribute::CloneTo(SingleAttribute &otherSingleAttribute) const {
    _baseBonus.CloneTo(otherSingleAttribute._baseBonus);
    _finalBonus.CloneTo(otherSingleAttribute._finalBonus);
    otherSingleAttribute._baseValue = _baseValue;
    otherSingleAttribute._value = _value;
    otherSingleAttribute._needUpdateValue = _needUpdateValue;
}

void SingleAttribute::Recycle() {
    _baseBonus.RemoveAllBonus();
    _finalBonus.RemoveAllBonus();
    _attributeEffect.reset();
}

} // namespace zemra
