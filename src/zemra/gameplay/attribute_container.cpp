/*
 * Maps attribute types to SingleAttribute objects borrowed from the shared SingleAttributePool.
 * Adding takes one from the pool, sets it up and stores it; removing shows it to an optional
 * callback and then gives it back. The remaining methods look the type up and forward to the
 * attribute, and a type that is not held is tolerated: setters do nothing, and queries return
 * null, false or 0.
 */
#include "zemra/gameplay/attribute_container.h"

#include "zemra/base/format.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/gameplay/single_attribute_pool.h"

namespace zemra {

std::shared_ptr<SingleAttribute> AttributeContainer::AddAttribute(int32_t attributeType, float value,
                                                                  std::shared_ptr<IAttributeEffect> attributeEffect) {
    // Checked before Allocate, so a refused duplicate takes nothing from the pool.
    if (_attributes.Contains(attributeType))
        throw ZemraException(format("AttributeContainer: attribute type {0} is already added", attributeType));
    auto attribute = SingleAttributePool::Instance()->Allocate();
    attribute->SetEffect(std::move(attributeEffect));
    attribute->Type = attributeType;
    _attributes.Add(attributeType, attribute);
    attribute->_baseValue = value;
    // Comes last, once the effect, type, map entry and base value are all in place for the
    // recomputation.
    attribute->OnNeedUpdateValue();
    return attribute;
}

void AttributeContainer::RemoveAttribute(int32_t attributeType, const Callback &callback) {
    auto found = _attributes.find(attributeType);
    if (found == _attributes.end()) return;
    // This copy keeps the attribute alive through the callback and the erase, even if the callback
    // changes the map.
    std::shared_ptr<SingleAttribute> attribute = found->second;
    attribute->RemoveAllBonus();
    if (callback) callback(*attribute);
    _attributes.Remove(attributeType); // by key: the callback may have changed the map
    SingleAttributePool::Instance()->Recycle(std::move(attribute));
}

void AttributeContainer::RemoveAllAttributes(const Callback &callback) {
    // Taken out first, so a callback that reaches the container sees it empty.
    auto attributes = std::move(_attributes);
    // A moved-from map is not relied on to be empty, so it is cleared explicitly. Attributes that
    // a callback adds during the loop land in this map and stay.
    _attributes.Clear();
    for (auto &[type, attribute] : attributes) {
        if (callback) callback(*attribute);
        SingleAttributePool::Instance()->Recycle(attribute);
    }
}

std::shared_ptr<SingleAttribute> AttributeContainer::GetAttribute(int32_t attributeType) const {
    const auto *found = _attributes.Find(attributeType);
    return found ? *found : nullptr;
}

void AttributeContainer::AddBonus(int32_t attributeType, const BonusData &bonusData) {
    if (auto *attribute = Find(attributeType)) attribute->AddBonus(bonusData);
}

void AttributeContainer::RemoveBonus(int32_t attributeType, const BonusData &bonusData) {
    if (auto *attribute = Find(attributeType)) attribute->RemoveBonus(bonusData);
}

bool AttributeContainer::UpdateBonus(int32_t attributeType, const BonusData &bonusData) {
    auto *attribute = Find(attributeType);
    // False means either that the type is not held or that the attribute itself refused the
    // update.
    return attribute && attribute->UpdateBonus(bonusData);
}

float AttributeContainer::GetAttributeValue(int32_t attributeType) {
    auto *attribute = Find(attributeType);
    // A missing type reads as 0, just like an attribute whose value is 0; GetAttribute tells the
    // two apart.
    return attribute ? attribute->Value() : 0;
}

bool AttributeContainer::SetAttributeBaseValue(int32_t attributeType, float baseValue) {
    auto *attribute = Find(attributeType);
    if (!attribute) return false;
    attribute->SetBaseValue(baseValue);
    return true;
}

void AttributeContainer::CloneAttributeTo(int32_t attributeType, SingleAttribute &otherAttribute) const {
    if (auto *attribute = Find(attributeType)) attribute->CloneTo(otherAttribute);
}

void AttributeContainer::SetAttributeEffect(int32_t attributeType, std::shared_ptr<IAttributeEffect> attributeEffect) {
    if (auto *attribute = Find(attributeType)) attribute->SetEffect(std::move(attributeEffect));
}

} // namespace zemra
