/*
 * Keeps the playing animations in a slot vector threaded as a doubly linked list, and steps the
 * due ones on each Update. An animation's TimerIndex is its slot, and its NextIndex and PrevIndex
 * are its neighbours' slots, so starting and stopping need no search. Freed slots are reused,
 * which is why the pass follows the links and not the vector. _currentUpdateIndex holds the next
 * slot of a running pass, and StopAnimation and StopAllAnimations adjust it so that callbacks may
 * change the list.
 */
#include "zemra/assets/frame_animation_manager.h"

#include "zemra/assets/frame_animation.h"
#include "zemra/base/reset_registry.h"
#include "zemra/core/zemra_exception.h"

#include <cmath>
#include <limits>
#include <memory>

namespace zemra {

namespace {

// Both statics are set up on first use, so the reset hook is registered once, whichever function
// asks first. The hook stops the animations before the manager goes, or they would keep slot
// numbers of a dead list.
std::unique_ptr<FrameAnimationManager> &Slot() {
    static std::unique_ptr<FrameAnimationManager> instance;
    static const bool registered = ResetRegistry::Register("FrameAnimationManager.Instance", [] {
        if (instance) instance->StopAllAnimations();
        instance.reset();
    });
    (void)registered;
    return instance;
}

} // namespace

FrameAnimationManager::FrameAnimationManager() {
    _frameAnimations.reserve(32);
    _freeIndices.reserve(32);
}

FrameAnimationManager &FrameAnimationManager::Instance() {
    auto &slot = Slot();
    if (!slot) slot.reset(new FrameAnimationManager());
    return *slot;
}

bool FrameAnimationManager::HasInstance() { return Slot() != nullptr; }

void FrameAnimationManager::Destroy() {
    auto &slot = Slot();
    if (!slot) return;
    // Playing animations must not keep slots of a manager that is gone.
    slot->StopAllAnimations();
    slot.reset();
}

void FrameAnimationManager::Schedule(FrameAnimation &animation) const {
    // FrameInterval / Speed, truncated, at least 1; a speed of 0 (or an interval past the counter)
    // puts the next step out of reach, holding the frame.
    double ratio = static_cast<double>(animation.FrameInterval()) / static_cast<double>(animation.Speed());
    // Interval 2 at speed 0.5 gives 4 frames, 3 at speed 2 gives 1, and 2 at speed 4 truncates to
    // 0 and is raised to 1. 0 / 0 is not a number and counts as 1.
    double step = std::isnan(ratio) ? 1.0 : std::trunc(ratio);
    if (step < 1) step = 1;
    double next = static_cast<double>(_totalFrameCount) + step;
    constexpr double limit = std::numeric_limits<int32_t>::max();
    // Clamped while still a double, since converting a value outside int32_t is undefined.
    animation.NextFrameIndex = static_cast<int32_t>(next > limit ? limit : next);
}

// A new animation goes to the tail, whatever slot it gets: with A, B, C in slots 0, 1, 2, stopping
// B and starting D gives D slot 1 and the order 0, 2, 1. One started during Update is due a later
// frame at the earliest, so it does not step in that pass.
void FrameAnimationManager::StartAnimation(FrameAnimation &animation) {
    if (!animation.IsPlaying()) {
        int32_t slot;
        if (_freeIndices.empty()) {
            slot = static_cast<int32_t>(_frameAnimations.size());
            _frameAnimations.push_back(&animation);
        } else {
            slot = _freeIndices.back();
            _freeIndices.pop_back();
            _frameAnimations[slot] = &animation;
        }
        animation.TimerIndex = slot;
        animation.NextIndex = -1;
        animation.PrevIndex = _tailIndex;
        if (_tailIndex != -1)
            _frameAnimations[_tailIndex]->NextIndex = slot;
        else
            _headIndex = slot;
        _tailIndex = slot;
    }
    // An animation that already plays keeps its place in the list and only has its interval
    // restarted.
    Schedule(animation);
}

void FrameAnimationManager::StopAnimation(FrameAnimation &animation) {
    if (!animation.IsPlaying()) return;
    int32_t slot = animation.TimerIndex;
    if (slot < 0 || static_cast<size_t>(slot) >= _frameAnimations.size() || _frameAnimations[slot] != &animation)
        throw ZemraException("不应该出现：请勿修改TimerIndex");
    // Read before the fields are cleared below, as the neighbours are joined through them.
    int32_t prev = animation.PrevIndex, next = animation.NextIndex;
    _frameAnimations[slot] = nullptr;
    _freeIndices.push_back(slot);
    animation.TimerIndex = -1;
    animation.NextIndex = -1;
    animation.PrevIndex = -1;
    if (prev != -1)
        _frameAnimations[prev]->NextIndex = next;
    else
        _headIndex = next;
    if (next != -1)
        _frameAnimations[next]->PrevIndex = prev;
    else
        _tailIndex = prev;
    // If A's step stops B, the next in line, the pass goes on with C. If A stops itself, the
    // remembered slot is already B and stays.
    if (_currentUpdateIndex == slot) _currentUpdateIndex = next;
}

void FrameAnimationManager::StopAllAnimations() {
    for (FrameAnimation *animation : _frameAnimations) {
        if (!animation) continue;
        animation->TimerIndex = -1;
        animation->NextIndex = -1;
        animation->PrevIndex = -1;
    }
    _frameAnimations.clear();
    _freeIndices.clear();
    // Ends a pass that is under way, since its slots no longer exist.
    _currentUpdateIndex = -1;
    _headIndex = -1;
    _tailIndex = -1;
    _totalFrameCount = 0;
}

void FrameAnimationManager::Update() {
    ++_totalFrameCount;
    int32_t index = _headIndex;
    // Clears the remembered slot however the pass ends, also when a callback throws.
    struct EndPass {
        int32_t &current;
        ~EndPass() { current = -1; }
    } endPass{_currentUpdateIndex};
    while (index != -1) {
        FrameAnimation *animation = _frameAnimations[index];
        if (!animation || animation->TimerIndex != index) throw ZemraException("不应该出现：请勿修改TimerIndex");
        // Remembered before the step: StopAnimation moves it on when it stops that very one.
        _currentUpdateIndex = animation->NextIndex;
        if (_totalFrameCount >= animation->NextFrameIndex) {
            // Scheduled before the step, because FrameUpdate may stop or destroy the animation;
            // the pointer is not used after it.
            Schedule(*animation);
            animation->FrameUpdate();
        }
        index = _currentUpdateIndex;
    }
}

// Every vacated slot is in the free list once, so 5 slots with 2 free means 3 playing.
int FrameAnimationManager::PlayingCount() const {
    return static_cast<int>(_frameAnimations.size() - _freeIndices.size());
}

} // namespace zemra
