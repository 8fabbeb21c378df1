// A sprite-sequence animation as content: the data asset "FrameAnimationAsset" ({"class":
// "FrameAnimationAsset", "fields": {"FrameInterval": 2, "Frames": ["FX/boom_0.sprite", ...],
// "Loop": true, "Speed": 1}}). Frames are sprite keys, resolved through AssetManager by LoadFrames()
// once the game has loaded them; a frame that is not loaded fails the whole call, naming it, and
// nothing is kept. Main thread only.
#pragma once

#include "zemra/platform/catalog/sprite.h"
#include "zemra/platform/engine/data_asset.h"

#include <memory>
#include <string>
#include <vector>

namespace zemra {

enum class WrapModeType : int32_t {
    Positive = 0, // first to last
    Reverse = 1,  // last to first
    PingPong = 2, // back and forth
};

std::string ToString(WrapModeType type);

struct FrameAnimationAsset : DataAsset {
    // Manager frames per animation frame.
    int32_t FrameInterval = 2;
    // Sprite keys, in order.
    std::vector<std::string> Frames;
    bool Loop = false;
    float Speed = 1;

    // Resolves every frame with AssetManager (one reference each, kept until ReleaseFrames()).
    // Throws ZemraException "FrameAnimationAsset '<name>': frame <i> '<key>' is not loaded" and
    // keeps no reference when one is missing. Nothing when the frames are resolved already.
    void LoadFrames();
    void ReleaseFrames();
    bool FramesLoaded() const { return _framesLoaded; }
    // The resolved sprites (empty until LoadFrames()).
    const std::vector<std::shared_ptr<Sprite>> &Sprites() const { return _sprites; }

private:
    std::vector<std::shared_ptr<Sprite>> _sprites;
    bool _framesLoaded = false;
};

} // namespace zemra
