// The attributes of one owner by attribute type. Attributes come from SingleAttributePool and go
// back to it when removed. Operations on a type the container does not hold do nothing, return
// false or return 0; adding a type twice throws ZemraException. Main thread only.
#pragma once

#include "zemra/base/ordered_map.h"
#include "zemra/gameplay/single_attribute.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace zemra {

class AttributeContainer {
public:
    using Callback = std::function<void(SingleAttribute &)>;

    AttributeContainer() = default;
    AttributeContainer(const AttributeContainer &) = delete;
    AttributeContainer &operator=(const AttributeContainer &) = delete;

    // The new attribute's value is stale, and its effect has been told.
    std::shared_ptr<SingleAttribute> AddAttribute(int32_t attributeType, float value,
                                                  std::shared_ptr<IAttributeEffect> attributeEffect = nullptr);
    // Removes the bonuses first (the effect sees the plain base value), then calls `callback`.
    void RemoveAttribute(int32_t attributeType, const Callback &callback = nullptr);
    void RemoveAllAttributes(const Callback &callback = nullptr);
    bool HasAttribute(int32_t attributeType) const { return _attributes.Contains(attributeType); }
    // Null when absent.
    std::shared_ptr<SingleAttribute> GetAttribute(int32_t attributeType) const;
    void AddBonus(int32_t attributeType, const BonusData &bonusData);
    void RemoveBonus(int32_t attributeType, const BonusData &bonusData);
    bool UpdateBonus(int32_t attributeType, const BonusData &bonusData);
    float GetAttributeValue(int32_t attributeType);
    bool SetAttributeBaseValue(int32_t attributeType, float baseValue);
    void CloneAttributeTo(int32_t attributeType, SingleAttribute &otherAttribute) const;
    // Replaces the effect without telling it anything.
    void SetAttributeEffect(int32_t attributeType, std::shared_ptr<IAttributeEffect> attributeEffect);

private:
    SingleAttribute *Find(int32_t attributeType) const {
        const auto *found = _attributes.Find(attributeType);
        return found ? found->get() : nullptr;
    }

    OrderedMap<int32_t, std::shared_ptr<SingleAttribute>> _attributes;
};

} // namespace zemra
