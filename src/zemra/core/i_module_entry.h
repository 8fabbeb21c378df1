// A module of the running game: a behaviour on a direct child of the GameEntry host's object,
// collected on the host's first frame and initialised once, in ascending Priority. Main thread only.
#pragma once

#include <cstdint>

namespace zemra {

class IModuleEntry {
public:
    virtual ~IModuleEntry() = default;
    virtual int32_t Priority() const = 0;
    virtual void SetPriority(int32_t priority) = 0;
    virtual void Init() = 0;
};

} // namespace zemra
