// An attribute effect for the attribute tests: records each change notification as
// "<attribute type>=<value read at that moment>", the value in its default float text.
#pragma once

#include "zemra/base/format.h"
#include "zemra/gameplay/i_attribute_effect.h"
#include "zemra/gameplay/single_attribute.h"

#include <string>
#include <vector>

namespace zemra::test {

class RecordingAttributeEffect : public IAttributeEffect {
public:
    void OnAdd(Entity &) override {}
    void OnAttributeValueChange(int32_t attributeType, SingleAttribute &attribute) override {
        seen.push_back(std::to_string(attributeType) + "=" + FloatText(attribute.Value()));
    }
    std::vector<std::string> seen;
};

} // namespace zemra::test
