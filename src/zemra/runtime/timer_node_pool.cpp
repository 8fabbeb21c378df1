/*
 * Hands out slots last in, first out from a list of free indices and appends a node only when that
 * list is empty. A slot's version rises on allocation, not on recycling, so until then the
 * Recycled flag is what rejects its old id.
 */
#include "zemra/runtime/timer_node_pool.h"

#include "zemra/core/zemra_exception.h"

namespace zemra {

TimerNodePool::TimerNodePool(int capacity) {
    if (capacity < 0) capacity = 0;
    _freeIndices.reserve(static_cast<size_t>(capacity));
    for (int i = 0; i < capacity; ++i) {
        TimerNode &node = Append();
        // Version 0 becomes 1 on the first Allocate, matching a node appended there.
        node.Id = TimerId{i, 0};
        node.Recycled = true;
        _freeIndices.push_back(i);
    }
}

TimerNode &TimerNodePool::Append() {
    // A multiple of ChunkSize means all chunks are full: node 256 opens the second.
    if ((_size & (ChunkSize - 1)) == 0) _chunks.push_back(std::make_unique<TimerNode[]>(ChunkSize));
    return At(_size++);
}

TimerNode &TimerNodePool::Allocate() {
    if (!_freeIndices.empty()) {
        TimerNode &node = At(_freeIndices.back());
        _freeIndices.pop_back();
        // Free slots come back in firing order, scattered over the pool: fetch the next one now.
        if (!_freeIndices.empty()) __builtin_prefetch(&At(_freeIndices.back()), 1);
        node.Recycled = false;
        ++node.Id.Version;
        return node;
    }
    int index = _size;
    TimerNode &node = Append();
    node.Id = TimerId{index, 1};
    return node;
}

void TimerNodePool::Recycle(TimerId timerId) {
    if (timerId.Index < 0 || timerId.Index >= _size) throw ZemraException("定时器不存在");
    TimerNode &node = At(timerId.Index);
    if (node.Recycled) throw ZemraException("定时器已经被回收");
    node.Callback = nullptr;
    node.Recycled = true;
    _freeIndices.push_back(timerId.Index);
}

void TimerNodePool::Clear() {
    // Emptied first, since the loop lists every slot; one already free would otherwise be listed
    // twice and serve two timers.
    _freeIndices.clear();
    for (int i = 0; i < _size; ++i) {
        TimerNode &node = At(i);
        node.Recycled = true;
        node.Callback = nullptr;
        _freeIndices.push_back(i);
    }
}

} // namespace zemra
