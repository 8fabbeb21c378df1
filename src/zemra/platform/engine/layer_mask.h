// The engine's 32 object layers by number and name, and the bit masks cameras filter them with.
// Layer 0 is "Default" and layer 5 is "UI"; layers 8-31 are free for the game to name. Main thread
// only; a reset forgets the game's names.
#pragma once

#include <string>
#include <vector>

namespace zemra {

class LayerMask {
public:
    static constexpr int LayerCount = 32;
    static constexpr int FirstUserLayer = 8;

    // The layer's number, or -1 for a name no layer has.
    static int NameToLayer(const std::string &name);
    // The layer's name, "" for an unnamed or out-of-range layer.
    static std::string LayerToName(int layer);
    // Names one of the layers 8-31 ("" clears it). Another layer or a name already in use
    // throws ZemraException.
    static void SetLayerName(int layer, const std::string &name);
    // The mask with the bits of the named layers; unknown names add nothing.
    static int GetMask(const std::vector<std::string> &names);
};

} // namespace zemra
