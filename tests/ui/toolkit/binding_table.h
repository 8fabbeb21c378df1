// Writes window binding tables with BufferWriter for the toolkit window tests and benchmarks.
#pragma once

#include "zemra/base/ui_prop_registry.h"
#include "zemra/data/buffer_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zemra::test {

// For a node field, indices is a path of child indices. For an array field it starts with the
// element count, and each element's path follows behind its own length: {2, 1, 3, 2, 0, 1} holds
// the paths [3] and [0, 1].
struct BindingProp {
    std::string name;
    std::vector<uint8_t> indices;
};
struct BindingGroup {
    UIPropType type;
    std::vector<BindingProp> props;
};
struct BindingClass {
    std::string key;
    std::vector<BindingGroup> groups;
};

// Only the class count takes 16 bits; the counts of groups, props and indices are single bytes, so
// those lists must stay within 255 entries.
inline std::vector<uint8_t> WriteBindingTable(const std::vector<BindingClass> &classes) {
    BufferWriter writer;
    writer.WriteUInt16(static_cast<uint16_t>(classes.size()));
    for (const auto &c : classes) {
        writer.WriteString(c.key);
        writer.WriteUByte(static_cast<uint8_t>(c.groups.size()));
        for (const auto &g : c.groups) {
            writer.WriteUByte(static_cast<uint8_t>(g.type));
            writer.WriteUByte(static_cast<uint8_t>(g.props.size()));
            for (const auto &p : g.props) {
                writer.WriteString(p.name);
                writer.WriteUByte(static_cast<uint8_t>(p.indices.size()));
                for (uint8_t i : p.indices) writer.WriteUByte(i);
            }
        }
    }
    return writer.GetBytes();
}

} // namespace zemra::test
