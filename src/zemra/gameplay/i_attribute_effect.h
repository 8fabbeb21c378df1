// What the game attaches to an attribute to hear of its changes: OnAttributeValueChange runs each
// time the value becomes stale (the effect reads attribute.Value() for the new number). OnAdd is
// for the game's own use when it gives the effect an owner entity; the framework does not call it.
// Main thread only.
#pragma once

#include <cstdint>

namespace zemra {

class Entity;
class SingleAttribute;

class IAttributeEffect {
public:
    virtual ~IAttributeEffect() = default;
    virtual void OnAdd(Entity &owner) = 0;
    virtual void OnAttributeValueChange(int32_t attributeType, SingleAttribute &attribute) = 0;
};

// Metadata a game's effect class may carry: the attribute type it is made for.
struct AttributeEffectTypeAttribute {
    constexpr explicit AttributeEffectTypeAttribute(int32_t type) : Type(type) {}
    int32_t Type;
};

} // namespace zemra
