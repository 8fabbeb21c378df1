// The base of the game's modules (the UI and notification modules among them): a behaviour whose
// priority is set by the content author; GameEntry calls Init() once, in priority order.
#pragma once

#include "zemra/core/i_module_entry.h"
#include "zemra/platform/engine/behaviour.h"

#include <cstdint>

namespace zemra {

class ModuleBase : public Behaviour, public IModuleEntry {
public:
    int32_t Priority() const override { return _priority; }
    void SetPriority(int32_t priority) override { _priority = priority; }
    void Init() override = 0;

protected:
    int32_t _priority = 0;
};

} // namespace zemra
