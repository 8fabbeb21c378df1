// Animation clips (".anim", JSON {"frameRate": 30, "length"?: s, "curves": [{"path": "Arm",
// "property": "x", "keys": [[time, value], ...]}]}): key-frame curves sampled linearly. Keys must
// be in ascending time; the length defaults to the last key's time.
#pragma once

#include "zemra/platform/catalog/asset.h"

#include <vector>

namespace zemra {

struct AnimationCurve {
    std::string path, property;
    std::vector<std::pair<float, float>> keys; // (time, value), ascending time
    // Linear interpolation, clamped to the first and last key.
    float Evaluate(float time) const;
};

class AnimationClip : public Asset {
public:
    AnimationClip(float frameRate, float length, std::vector<AnimationCurve> curves)
        : _frameRate(frameRate), _length(length), _curves(std::move(curves)) {}
    float FrameRate() const { return _frameRate; }
    float Length() const { return _length; }
    const std::vector<AnimationCurve> &Curves() const { return _curves; }

    static std::shared_ptr<Asset> Decode(const AssetDecodeContext &ctx, std::string *error);

private:
    float _frameRate, _length;
    std::vector<AnimationCurve> _curves;
};

} // namespace zemra
