// The nodes behind a Timer's ids and the pool that recycles them by slot. A node's slot in the
// pool is its Id.Index; handing a slot out again raises its version, so old ids stop matching.
// Nodes live as long as the pool (stable addresses, so the timer's heap can point at them) and are
// never freed one by one: once the pool has grown to the peak number of timers, nothing allocates.
// Recycling an unknown slot or a free node throws ZemraException. Used only by Timer and its tests.
#pragma once

#include "zemra/runtime/heap_node.h"
#include "zemra/runtime/timer_id.h"

#include <functional>
#include <memory>
#include <vector>

namespace zemra {

using TimerCallback = std::function<void()>;

class TimerNode final : public HeapNode {
public:
    // Expiries this close fire in start order.
    static constexpr float ExpireTimeTolerance = 0.00001f;

    bool LessThan(const HeapNode &other) const override {
        return HeapKeyLess(HeapKey(), static_cast<const TimerNode &>(other).HeapKey());
    }

    // The heap keeps these beside its pointers, so ordering does not touch the nodes.
    struct Key {
        float expireTime;
        int32_t orderIndex;
    };
    Key HeapKey() const { return {ExpireTime, OrderIndex}; }
    static bool HeapKeyLess(const Key &a, const Key &b) {
        float difference = a.expireTime - b.expireTime;
        if (difference <= ExpireTimeTolerance && difference >= -ExpireTimeTolerance) {
            return a.orderIndex < b.orderIndex;
        }
        return a.expireTime < b.expireTime;
    }

    TimerId Id;
    int32_t OrderIndex = 0;
    float Interval = 0;
    float ExpireTime = 0;
    // Firings left: 0 or 1 fire once, N > 1 fire N times, negative fires until stopped.
    int32_t Loop = 0;
    // Reschedule a repeating timer from the current clock (true) or from its previous expiry (false).
    bool LoopLastestTime = false;
    bool Pause = false;
    float PauseRemainingTime = 0;
    bool Recycled = false;
    TimerCallback Callback;
};

class TimerNodePool {
public:
    // Creates `capacity` free nodes; the first allocations take the highest slots.
    explicit TimerNodePool(int capacity);

    // A free node with its version raised, or a new node (version 1) appended to the pool.
    TimerNode &Allocate();
    // The node of a current id, or null for an unknown, stale or free one.
    TimerNode *Get(TimerId timerId) const {
        if (timerId.Index < 0 || timerId.Index >= _size) return nullptr;
        TimerNode *node = &At(timerId.Index);
        return node->Recycled || node->Id.Version != timerId.Version ? nullptr : node;
    }
    // Frees the slot of the id (the version is not checked): "定时器不存在" for a slot outside the
    // pool, "定时器已经被回收" for a free node.
    void Recycle(TimerId timerId);
    // Frees every node; versions stay, so ids from before never match again.
    void Clear();

    int Size() const { return _size; }

private:
    // Nodes live in fixed chunks: stable addresses, and neighbours share cache lines.
    static constexpr int ChunkBits = 8;
    static constexpr int ChunkSize = 1 << ChunkBits;

    TimerNode &At(int index) const { return _chunks[static_cast<size_t>(index >> ChunkBits)][index & (ChunkSize - 1)]; }
    TimerNode &Append();

    std::vector<std::unique_ptr<TimerNode[]>> _chunks;
    int _size = 0;
    std::vector<int32_t> _freeIndices;
};

} // namespace zemra
