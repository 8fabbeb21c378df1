// Steps every playing FrameAnimation in one pass per game frame (the game calls
// FrameAnimationManager::Instance().Update() once a frame). Time is counted in frames: an
// animation steps every FrameInterval / Speed frames (at least 1; a speed of 0 holds the frame).
// The playing animations form a list through their slots, in start order; starting and stopping
// are constant-time and may happen during Update (an animation may stop itself or others).
// Lazily created singleton, main thread only; reset between tests.
#pragma once

#include <cstdint>
#include <vector>

namespace zemra {

class FrameAnimation;

class FrameAnimationManager {
public:
    static FrameAnimationManager &Instance();
    static bool HasInstance();
    // Forgets the singleton (its animations stop).
    static void Destroy();

    void StartAnimation(FrameAnimation &animation);
    void StopAnimation(FrameAnimation &animation);
    void StopAllAnimations();
    // One frame: every due animation steps. Throws ZemraException "不应该出现：请勿修改TimerIndex"
    // when an animation's slot was changed from outside.
    void Update();

    int32_t TotalFrameCount() const { return _totalFrameCount; }
    int PlayingCount() const;

private:
    FrameAnimationManager();
    void Schedule(FrameAnimation &animation) const;

    std::vector<FrameAnimation *> _frameAnimations;
    std::vector<int32_t> _freeIndices;
    int32_t _currentUpdateIndex = -1;
    int32_t _headIndex = -1;
    int32_t _tailIndex = -1;
    int32_t _totalFrameCount = 0;
};

} // namespace zemra
