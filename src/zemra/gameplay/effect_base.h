// The base of the game's effects (buffs, debuffs, auras) on an owner of type T: a lifetime in
// seconds that Update(dt) counts down unless Infinite, and hooks for the game. The effect type is
// the pooled-object type its ObjectPool stamps on it, so EffectContainer<T> holds one per type.
// Main thread only.
#pragma once

#include "zemra/runtime/object_base.h"

namespace zemra {

template <typename T> class EffectBase : public ObjectBase {
public:
    bool Infinite = false;
    float LifeTime = 0; // seconds left
    T Owner{};          // set when added to a container
    bool WaitRemoved = false;

    // True once the lifetime ran out (until it is extended or reset).
    bool Dead() const { return _dead; }

    void Destroy() { OnDestroy(); }
    // Only for deltaTime > 0; revives an effect whose lifetime ran out.
    void AddLifeTime(float deltaTime) {
        if (!(deltaTime > 0)) return;
        LifeTime += deltaTime;
        OnAddLifeTime(deltaTime);
        WaitRemoved = false;
        _dead = false;
    }
    void ResetLifeTime(float time) {
        LifeTime = time;
        OnResetLifeTime(time);
        WaitRemoved = false;
        _dead = false;
    }

    void Recycle() override {
        WaitRemoved = false;
        _dead = false;
    }
    virtual void OnAdd() {}
    virtual void OnRemove() {}
    virtual void OnAddLifeTime(float addTime) { (void)addTime; }
    virtual void OnResetLifeTime(float time) { (void)time; }
    virtual void OnDestroy() {}
    // Counts the lifetime down; at 0 or below the effect is dead and waits for removal.
    virtual void Update(float dt) {
        if (WaitRemoved || _dead || Infinite) return;
        LifeTime -= dt;
        if (LifeTime <= 0) {
            WaitRemoved = true;
            _dead = true;
        }
    }

private:
    bool _dead = false;
};

} // namespace zemra
