// The Linux player's side of the platform bridge, registered by zemra-boot before the boot scene
// loads: the player class's "currentActivity" is this process, and the maker's bridge "INIT" takes
// it. Linux has no native SDK behind the bridge, so INIT only checks that it was handed the
// current activity (anything else throws, as a wrong argument does on a device).
#pragma once

namespace zemra {

struct LinuxActivity {
    int pid = 0;
};

void RegisterLinuxBridge();

} // namespace zemra
