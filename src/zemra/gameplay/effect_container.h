// The effects on one owner, at most one per effect type, each counted by how often its type was
// added. Update(dt) ticks them in the order they were added and removes the expired ones (OnRemove,
// then Destroy); RemoveEffect drops a type when its count reaches 0. Main thread only; what may
// change during an update is described above the class.
#pragma once

#include "zemra/gameplay/effect_base.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace zemra {

// During Update, an effect may add effects (a new type is ticked from the next update), remove
// effects (the entry stays, marked, until the sweep at the end of the update that reaches it, or
// of the next one when its entry was passed already) and remove all effects (each is destroyed at
// once and the update ends after the current effect).
template <typename T> class EffectContainer {
public:
    struct EffectInfo {
        int32_t ReferenceCount = 0;
        std::shared_ptr<EffectBase<T>> Effect;
    };

    T Owner{};

    // A type present already only counts once more; the new object is not kept.
    void AddEffect(std::shared_ptr<EffectBase<T>> effect) {
        if (EffectInfo *info = Find(effect->ObjectType())) {
            ++info->ReferenceCount;
            return;
        }
        effect->Owner = Owner;
        _effectMap.push_back({effect->ObjectType(), EffectInfo{1, effect}});
        effect->OnAdd();
    }

    // At count 0 the effect is destroyed without OnRemove (during an update, by the sweep with it).
    void RemoveEffect(int effectType) {
        EffectInfo *info = Find(effectType);
        if (!info) return;
        if (--info->ReferenceCount > 0) return;
        info->Effect->WaitRemoved = true;
        if (_updating) return;
        auto effect = std::move(info->Effect);
        Erase(effectType);
        effect->Destroy();
    }

    std::shared_ptr<EffectBase<T>> GetEffect(int effectType) const {
        const EffectInfo *info = Find(effectType);
        return info ? info->Effect : nullptr;
    }
    bool HasEffect(int effectType) const { return Find(effectType) != nullptr; }
    // The number of AddEffect calls of the type not yet removed; 0 when absent.
    int32_t ReferenceCount(int effectType) const {
        const EffectInfo *info = Find(effectType);
        return info ? info->ReferenceCount : 0;
    }
    size_t Count() const { return _effectMap.size(); }

    void RemoveAllEffects() {
        auto effects = std::move(_effectMap);
        _effectMap.clear();
        _needRemoveEffects.clear();
        for (auto &[type, info] : effects) info.Effect->Destroy();
    }
    void OwnerDead() { RemoveAllEffects(); }
    void Destroy() { RemoveAllEffects(); }

    void Update(float dt) {
        _updating = true;
        // The sweep runs however the update ends, so an effect is never removed twice.
        struct Sweep {
            EffectContainer &container;
            ~Sweep() { container.EndUpdate(); }
        } sweep{*this};
        // By index, re-reading the list: an effect's hooks may add entries or empty the container.
        size_t count = _effectMap.size();
        for (size_t i = 0; i < std::min(count, _effectMap.size()); ++i) {
            int type = _effectMap[i].first;
            std::shared_ptr<EffectBase<T>> effect = _effectMap[i].second.Effect;
            if (!effect->WaitRemoved) effect->Update(dt);
            if (!effect->WaitRemoved) continue;
            if (i >= _effectMap.size() || _effectMap[i].second.Effect != effect) continue; // removed with all
            effect->OnRemove();
            effect->Destroy();
            _needRemoveEffects.push_back(type);
        }
    }

private:
    void EndUpdate() {
        _updating = false;
        for (int type : _needRemoveEffects) Erase(type);
        _needRemoveEffects.clear();
    }
    EffectInfo *Find(int effectType) {
        for (auto &[type, info] : _effectMap)
            if (type == effectType) return &info;
        return nullptr;
    }
    const EffectInfo *Find(int effectType) const { return const_cast<EffectContainer *>(this)->Find(effectType); }
    void Erase(int effectType) {
        auto found = std::find_if(_effectMap.begin(), _effectMap.end(),
                                  [&](const auto &entry) { return entry.first == effectType; });
        if (found != _effectMap.end()) _effectMap.erase(found);
    }

    // An owner has few effects: a list in adding order, searched by type.
    std::vector<std::pair<int, EffectInfo>> _effectMap;
    std::vector<int> _needRemoveEffects;
    bool _updating = false;
};

} // namespace zemra
