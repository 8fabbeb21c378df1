// One numeric attribute (attack, speed...) of a gameplay character: a base value and two layers of
// bonuses, recomputed in single precision when Value() is read after a change, and clamped to its
// range (default -900000 to 900000). An optional effect hears each time the value becomes stale.
// Pooled through SingleAttributePool. The formula is above the class. Main thread only.
#pragma once

#include "zemra/gameplay/attribute_bonus.h"
#include "zemra/gameplay/i_attribute_effect.h"
#include "zemra/runtime/i_poolable.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace zemra {

// Value, with b and f in float:
//   b = (base value + base layer Value) * (1 + max(base layer Multiplier, -1))
//   f = (final layer Value + b) * (1 + max(final layer Multiplier, -1))
// then clamped to [min, max] (NaN passes unchanged). A layer's fractions never take its part
// below zero. The range is applied at the next recomputation; RemoveAllBonus() sets the value to
// the base value directly, without clamping.
class SingleAttribute : public IPoolable {
public:
    int32_t Type = 0;

    float Value() {
        if (_needUpdateValue) RefreshValue();
        return _value;
    }
    const std::shared_ptr<IAttributeEffect> &AttributeEffect() const { return _attributeEffect; }
    void SetMaxValue(float maxValue) { _maxValue = maxValue; }
    void SetMinValue(float minValue) { _minValue = minValue; }

    void SetBaseValue(float baseValue) {
        _baseValue = baseValue;
        OnNeedUpdateValue();
    }
    // Replaces the effect without telling it anything.
    void SetEffect(std::shared_ptr<IAttributeEffect> attributeEffect) { _attributeEffect = std::move(attributeEffect); }
    // True when the value is stale afterwards: after an add, or when it already was.
    bool AddBonus(const BonusData &bonus);
    bool RemoveBonus(const BonusData &bonus);
    // In the layer of the bonus's current Final flag.
    bool UpdateBonus(const BonusData &bonus);
    void RemoveAllBonus();
    // Copies both layers, the base value, the cached value and the stale flag; the other keeps its
    // type, effect and range.
    void CloneTo(SingleAttribute &otherSingleAttribute) const;

    // Empties both layers and drops the effect; type, values and range stay as they were.
    void Recycle() override;
    void Reuse() override {}
    bool Recycled() const override { return _recycled; }
    void SetRecycled(bool recycled) override { _recycled = recycled; }

private:
    friend class AttributeContainer;

    AttributeBonus &LayerOf(const BonusData &bonus) { return bonus.Final ? _finalBonus : _baseBonus; }
    void OnNeedUpdateValue() {
        _needUpdateValue = true;
        if (_attributeEffect) _attributeEffect->OnAttributeValueChange(Type, *this);
    }
    void RefreshValue() {
        _needUpdateValue = false;
        float b = _baseValue + _baseBonus.Value();
        b = b * (1 + std::max(_baseBonus.Multiplier(), -1.0f));
        float f = (_finalBonus.Value() + b) * (1 + std::max(_finalBonus.Multiplier(), -1.0f));
        _value = f < _minValue ? _minValue : f > _maxValue ? _maxValue : f;
    }

    AttributeBonus _baseBonus;
    AttributeBonus _finalBonus;
    std::shared_ptr<IAttributeEffect> _attributeEffect;
    float _baseValue = 0;
    float _maxValue = 900000;
    float _minValue = -900000;
    bool _needUpdateValue = false;
    float _value = 0;
    bool _recycled = false;
};

} // namespace zemra
