// A behaviour of the boot scene: on its first frame it hands the platform's current activity to
// the maker's native bridge ("INIT" of "com.zemra.Bridge"). A failing call (as on a machine with
// no bridge) is logged as an error and the boot goes on. Main thread only.
#pragma once

#include "zemra/platform/engine/behaviour.h"

namespace zemra {

class BridgeInitializer : public Behaviour {
public:
    static constexpr const char *BridgeClass = "com.zemra.Bridge";
    static constexpr const char *InitMethod = "INIT";

    void OnFirstFrame() override;
};

} // namespace zemra
