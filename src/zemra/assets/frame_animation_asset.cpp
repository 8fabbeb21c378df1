/*
 * Turns the asset's list of sprite keys into held sprites and gives them back. LoadFrames takes
 * one AssetManager reference per entry, and ReleaseFrames returns them by walking the same keys,
 * so Frames must not change between the two. _framesLoaded makes repeated calls of either
 * harmless, and is set even for an empty list.
 */
#include "zemra/assets/frame_animation_asset.h"

#include "zemra/assets/asset_manager.h"
#include "zemra/base/format.h"

namespace zemra {

namespace {

const auto registered = DataAssets::Register<FrameAnimationAsset>("FrameAnimationAsset")
                            .Field("FrameInterval", &FrameAnimationAsset::FrameInterval)
                            .Field("Frames", &FrameAnimationAsset::Frames)
                            .Field("Loop", &FrameAnimationAsset::Loop)
                            .Field("Speed", &FrameAnimationAsset::Speed);

} // namespace

std::string ToString(WrapModeType type) {
    switch (type) {
    case WrapModeType::Positive: return "Positive";
    case WrapModeType::Reverse: return "Reverse";
    case WrapModeType::PingPong: return "PingPong";
    }
    // Reached only by a value cast from outside the enum.
    return "Unknown";
}

void FrameAnimationAsset::LoadFrames() {
    if (_framesLoaded) return;
    // Collected in a local list first, so a failure leaves _sprites untouched.
    std::vector<std::shared_ptr<Sprite>> sprites;
    sprites.reserve(Frames.size());
    for (size_t i = 0; i < Frames.size(); ++i) {
        auto sprite = std::dynamic_pointer_cast<Sprite>(AssetManager::TryGetAsset(Frames[i], typeid(Sprite)));
        if (!sprite) {
            // The list's size is the number of references taken so far: if frame 2 is missing, the
            // keys of frames 0 and 1 are released before the throw.
            for (size_t j = 0; j < sprites.size(); ++j) AssetManager::Release<Sprite>(Frames[j]);
            throw ZemraException(format("FrameAnimationAsset '{0}': frame {1} '{2}' is not loaded", name, i, Frames[i]));
        }
        sprites.push_back(std::move(sprite));
    }
    _sprites = std::move(sprites);
    _framesLoaded = true;
}

void FrameAnimationAsset::ReleaseFrames() {
    if (!_framesLoaded) return;
    for (const auto &key : Frames) AssetManager::Release<Sprite>(key);
    _sprites.clear();
    _framesLoaded = false;
}

} // namespace zemra
