/*
 * Plays an asset's sprites on the SpriteRenderer of the same object by moving one frame index.
 * Play loads the frames, joins FrameAnimationManager's list and shows the starting frame; the
 * manager then calls FrameUpdate, which advances the index and, at an end, stops, wraps or turns
 * round before reporting through Complete. TimerIndex doubles as the playing flag. The manager
 * holds a raw pointer, so the object has to leave the list before it goes away; OnDisable,
 * OnDestroy and the destructor see to that.
 */
#include "zemra/assets/frame_animation.h"

#include "zemra/assets/asset_manager.h"
#include "zemra/assets/frame_animation_manager.h"
#include "zemra/base/format.h"
#include "zemra/platform/engine/behaviour_types.h"
#include "zemra/platform/engine/scene_object.h"

namespace zemra {

// A friend of FrameAnimation, so that it can bind the private asset reference. It runs during
// static initialisation, through the constant below.
struct FrameAnimationFields {
    static bool Register() {
        BehaviourTypes::Register<FrameAnimation>("FrameAnimation")
            .Field("AnimationAsset", &FrameAnimation::_animationAssetReference)
            .Field("AutoPlay", &FrameAnimation::AutoPlay)
            .Field("Loop", &FrameAnimation::Loop)
            .Field("WrapMode", &FrameAnimation::WrapMode);
        return true;
    }
};

namespace {
const bool registered = FrameAnimationFields::Register();
} // namespace

// A copy is a new, stopped animation with the same settings.
FrameAnimation::FrameAnimation(const FrameAnimation &other)
    : Behaviour(other), AnimationAsset(other.AnimationAsset), AutoPlay(other.AutoPlay), Loop(other.Loop),
      OnComplete(other.OnComplete), WrapMode(other.WrapMode), _animationAssetReference(other._animationAssetReference) {
    (void)registered;
}

FrameAnimation::~FrameAnimation() {
    // A behaviour torn down before its creation callback never gets OnDestroy: leave the list anyway.
    if (IsPlaying() && FrameAnimationManager::HasInstance()) FrameAnimationManager::Instance().StopAnimation(*this);
}

// Only Play refreshes _frameCount. After a swap while playing, the old count holds until the next
// Play, and ShowFrame skips indices the new asset lacks.
void FrameAnimation::SetAnimation(std::shared_ptr<FrameAnimationAsset> asset) {
    if (asset) asset->LoadFrames();
    AnimationAsset = std::move(asset);
}

void FrameAnimation::Play() {
    if (!AnimationAsset) throw ZemraException(format("{0} has no animation asset to play", Describe()));
    Play(AnimationAsset->Loop, WrapModeType::Positive);
}

void FrameAnimation::Play(bool loop, WrapModeType wrapModeType) {
    if (!AnimationAsset) throw ZemraException(format("{0} has no animation asset to play", Describe()));
    // Loaded before the manager is told, so a missing frame throws with nothing scheduled and the
    // playback state unchanged.
    AnimationAsset->LoadFrames();
    FrameAnimationManager::Instance().StartAnimation(*this);
    Loop = loop;
    _isReverse = wrapModeType == WrapModeType::Reverse;
    WrapMode = wrapModeType;
    _frameCount = static_cast<int32_t>(AnimationAsset->Sprites().size());
    // With 5 frames, Reverse starts at 4 and the other modes at 0. With no frames, Reverse starts
    // at -1, which ShowFrame ignores.
    _frameIndex = wrapModeType == WrapModeType::Reverse ? _frameCount - 1 : 0;
    ShowFrame(_frameIndex);
}

void FrameAnimation::Stop(bool resetToFirstFrame) {
    // An animation that is not playing keeps its frame, even when a reset is asked for.
    if (!IsPlaying()) return;
    FrameAnimationManager::Instance().StopAnimation(*this);
    if (resetToFirstFrame && _frameCount > 0) {
        _frameIndex = 0;
        ShowFrame(0);
    }
}

// Without a renderer or an asset, or with an index out of range, the sprite already shown stays.
void FrameAnimation::ShowFrame(int32_t index) {
    SpriteRenderer *renderer = _spriteRenderer.Get();
    if (!renderer || !AnimationAsset) return;
    const auto &sprites = AnimationAsset->Sprites();
    if (index >= 0 && static_cast<size_t>(index) < sprites.size()) renderer->SetSprite(sprites[index]);
}

void FrameAnimation::Complete() {
    // A copy: the callback may destroy this behaviour, and its own function object with it.
    if (auto callback = OnComplete) callback(*this);
}

// A looping PingPong of 4 frames shows 0 1 2 3 2 1 0 1: each turn steps past the end frame so it
// is not shown twice, and each turn calls Complete. With a single frame the clamps keep the index
// at 0.
void FrameAnimation::FrameUpdate() {
    if (!_isReverse) {
        if (++_frameIndex < _frameCount) {
            ShowFrame(_frameIndex);
            return;
        }
        if (!Loop) {
            _frameIndex = std::max(_frameCount - 1, 0);
            // Stopped before the callback runs, so a callback that calls Play again is not undone
            // by this stop.
            Stop(false);
            Complete();
            return;
        }
        if (WrapMode == WrapModeType::PingPong) {
            _frameIndex = std::max(_frameCount - 2, 0);
            _isReverse = true;
        } else {
            _frameIndex = 0;
        }
    } else {
        if (--_frameIndex >= 0) {
            ShowFrame(_frameIndex);
            return;
        }
        if (!Loop) {
            _frameIndex = 0;
            Stop(false);
            Complete();
            return;
        }
        if (WrapMode == WrapModeType::PingPong) {
            _frameIndex = _frameCount > 0 ? std::min(1, _frameCount - 1) : 0;
            _isReverse = false;
        } else {
            _frameIndex = _frameCount - 1;
        }
    }
    ShowFrame(_frameIndex);
    // Kept last, because the callback may destroy this object and no member may be touched
    // afterwards.
    Complete();
}

void FrameAnimation::OnCreate() {
    _spriteRenderer = Object()->GetBehaviour<SpriteRenderer>();
    // An asset already set in code wins over the template's reference. The frames are not loaded
    // here; that waits for Play.
    if (!AnimationAsset && !_animationAssetReference.key.empty()) {
        auto asset = AssetManager::GetAsset<FrameAnimationAsset>(_animationAssetReference.key);
        if (!asset)
            throw ZemraException(format("{0}: '{1}' is not a FrameAnimationAsset", Describe(),
                                        _animationAssetReference.key));
        AnimationAsset = std::move(asset);
    }
}

void FrameAnimation::OnEnable() {
    // Without an asset AutoPlay does nothing, where Play would throw.
    if (AutoPlay && AnimationAsset) Play();
}

void FrameAnimation::OnDisable() { Stop(false); }

void FrameAnimation::OnDestroy() { Stop(false); }

} // namespace zemra
