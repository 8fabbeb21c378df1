// The reader of props files: a config table (signed-byte version, Int32 total number of props,
// big-endian) whose records come in blocks, each an Int16 props type and an Int16 number of props
// (both unsigned), then per prop an Int32 id and the prop's own fields. PropsManager drives it.
#pragma once

#include "zemra/data/config_loader.h"
#include "zemra/gameplay/props_item.h"

#include <cstdint>

namespace zemra {

class PropsConfigLoader : public ConfigLoader<PropsItem> {
public:
    int32_t ReadType() { return Reader.ReadUInt16(); }
    int32_t ReadPropsCount() { return Reader.ReadUInt16(); }
    using ConfigLoader<PropsItem>::CheckItemCount;
};

} // namespace zemra
