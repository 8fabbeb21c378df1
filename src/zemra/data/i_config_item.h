// What the game's config item classes implement: an id and a Load that reads the item's own fields
// from a reader positioned at its first byte (leaving it after its last byte); items of grouped
// tables also give their group id. Each item class has a default constructor. Main thread only.
#pragma once

#include "zemra/data/buffer_reader.h"

#include <cstdint>

namespace zemra {

class IConfigItem {
public:
    virtual ~IConfigItem() = default;
    virtual int32_t Id() const = 0;
    virtual void Load(BufferReader &reader) = 0;
};

class IConfigGroupItem {
public:
    virtual ~IConfigGroupItem() = default;
    virtual int32_t GroupId() const = 0;
};

} // namespace zemra
