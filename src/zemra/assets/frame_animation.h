// The behaviour that plays a FrameAnimationAsset on its object's SpriteRenderer, stepped in frames
// by FrameAnimationManager. Editor values: AnimationAsset (a template field "AnimationAsset" given
// as an asset reference is resolved through AssetManager at creation) and AutoPlay (play when
// enabled). Playing needs the asset's frames loaded (LoadFrames); the manager's bookkeeping
// fields are its own: do not write them. Main thread only.
#pragma once

#include "zemra/assets/frame_animation_asset.h"
#include "zemra/platform/catalog/asset.h"
#include "zemra/platform/catalog/sprite_renderer.h"
#include "zemra/platform/engine/behaviour.h"
#include "zemra/platform/engine/weak_handle.h"

#include <functional>
#include <memory>

namespace zemra {

class FrameAnimation : public Behaviour {
public:
    FrameAnimation() = default;
    FrameAnimation(const FrameAnimation &other);
    ~FrameAnimation() override;

    std::shared_ptr<FrameAnimationAsset> AnimationAsset;
    bool AutoPlay = false;
    bool Loop = false;
    // Once at the end without Loop; once per cycle with it.
    std::function<void(FrameAnimation &)> OnComplete;
    WrapModeType WrapMode = WrapModeType::Positive;
    // The manager's bookkeeping.
    int32_t NextFrameIndex = 0;
    int32_t TimerIndex = -1;
    int32_t NextIndex = -1;
    int32_t PrevIndex = -1;

    bool IsPlaying() const { return TimerIndex != -1; }
    float Speed() const { return AnimationAsset ? AnimationAsset->Speed : 1.0f; }
    int32_t FrameInterval() const { return AnimationAsset ? AnimationAsset->FrameInterval : 2; }
    // The frame shown (or last shown).
    int32_t FrameIndex() const { return _frameIndex; }
    bool IsReverse() const { return _isReverse; }

    // Sets the asset, loading its frames first: a frame that is not loaded throws and keeps the
    // asset the animation had.
    void SetAnimation(std::shared_ptr<FrameAnimationAsset> asset);
    // Play(asset's Loop, Positive).
    void Play();
    // Loads the asset's frames if needed (throws as SetAnimation does, nothing started) and shows
    // the first frame (the last one for Reverse). Playing again only reschedules.
    void Play(bool loop, WrapModeType wrapModeType);
    void Stop(bool resetToFirstFrame);
    // One animation frame; called by the manager.
    void FrameUpdate();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend struct FrameAnimationFields;

    void ShowFrame(int32_t index);
    void Complete();

    int32_t _frameCount = 0;
    int32_t _frameIndex = 0;
    bool _isReverse = false;
    WeakHandle<SpriteRenderer> _spriteRenderer;
    AssetReference _animationAssetReference;
};

} // namespace zemra
