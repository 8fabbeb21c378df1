// A binary min-heap of nodes that know their own position: any node can be removed or moved after
// its key changed in O(log n). Used by the timer; it does not own its nodes (raw pointers) and is
// not thread-safe. The node and key-cache rules are below.
#pragma once

#include "zemra/runtime/heap_node.h"

#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace zemra {
namespace detail {

template <typename T, typename = void> struct HeapSlot {
    T *node = nullptr;
    HeapSlot() = default;
    explicit HeapSlot(T *n) : node(n) {}
    static bool Less(const HeapSlot &a, const HeapSlot &b) { return a.node->LessThan(*b.node); }
};

template <typename T> struct HeapSlot<T, std::void_t<decltype(std::declval<const T &>().HeapKey())>> {
    decltype(std::declval<const T &>().HeapKey()) key{};
    T *node = nullptr;
    HeapSlot() = default;
    explicit HeapSlot(T *n) : key(n->HeapKey()), node(n) {}
    static bool Less(const HeapSlot &a, const HeapSlot &b) { return T::HeapKeyLess(a.key, b.key); }
};

} // namespace detail

// A binary min-heap of HeapNode-derived nodes that know their own position, so any node can be
// removed or moved after its key changed in O(log n); Top and Contains are O(1). The heap does not
// own its nodes (raw, non-owning pointers). It recognises a node by its Index and by the slot
// holding it, so a node of another heap or one never pushed is simply "not contained".
// Declare the node type `final` so that LessThan calls are resolved statically. A node type may
// also offer `HeapKey()` and a static `HeapKeyLess(a, b)` agreeing with LessThan: the heap then
// keeps each key beside its pointer (read at Push and Update, so change a key only through
// Update) and compares without touching the nodes. Not thread-safe.
template <typename T> class Heap {
    static_assert(std::is_base_of_v<HeapNode, T>, "Heap<T> holds HeapNode types");
    using Slot = detail::HeapSlot<T>;

public:
    static constexpr int DefaultCapacity = 4;

    explicit Heap(int capacity = DefaultCapacity)
        : _capacity(capacity > 0 ? capacity : DefaultCapacity), _nodes(static_cast<size_t>(_capacity)) {}

    int Count() const { return _size; }
    int Capacity() const { return _capacity; }
    bool Empty() const { return _size == 0; }

    // The node at a heap position, or null outside 0..Count-1.
    T *Get(int index) const { return index >= 0 && index < _size ? _nodes[index].node : nullptr; }
    T *Top() const { return _size > 0 ? _nodes[0].node : nullptr; }

    bool Contains(const T *node) const {
        return node != nullptr && node->Index >= 0 && node->Index < _size && _nodes[node->Index].node == node;
    }

    void Push(T *node) {
        if (++_size > _capacity) {
            _capacity *= 2;
            _nodes.resize(static_cast<size_t>(_capacity));
        }
        SiftUp(Slot(node), _size - 1);
    }

    // Removes and returns the top node (its Index becomes -1), or null for an empty heap.
    T *Pop() {
        if (_size == 0) return nullptr;
        T *top = _nodes[0].node;
        top->Index = -1;
        _nodes[0] = Slot();
        if (--_size > 0) {
            Slot last = _nodes[_size];
            _nodes[_size] = Slot();
            SiftDown(last, 0);
        }
        return top;
    }

    // Removes a contained node (its Index becomes -1); false when the node is not in this heap.
    bool Remove(T *node) {
        if (!Contains(node)) return false;
        int hole = node->Index;
        --_size;
        Slot last = _nodes[_size];
        _nodes[hole] = last;
        last.node->Index = hole;
        _nodes[_size] = Slot();
        Update(last.node);
        node->Index = -1;
        return true;
    }

    // Moves a contained node to its place after its key changed; false when it is not in this heap.
    bool Update(T *node) {
        if (!Contains(node)) return false;
        int i = node->Index;
        Slot slot(node);
        if (i > 0 && Slot::Less(slot, _nodes[(i - 1) / 2])) {
            SiftUp(slot, i);
        } else {
            SiftDown(slot, i);
        }
        return true;
    }

    // Empties the heap; the nodes' Index values are left as they were.
    void Clear() {
        for (int i = 0; i < _size; ++i) _nodes[i] = Slot();
        _size = 0;
    }

private:
    void Place(const Slot &slot, int i) {
        _nodes[i] = slot;
        slot.node->Index = i;
    }

    void SiftUp(Slot slot, int i) {
        while (i > 0) {
            int parent = (i - 1) / 2;
            if (!Slot::Less(slot, _nodes[parent])) break;
            Place(_nodes[parent], i);
            i = parent;
        }
        Place(slot, i);
    }

    // The left child is weighed against the node first and the right child against the winner: with
    // a tie rule that is not transitive (the timer's), comparing the children first can pick another.
    void SiftDown(Slot slot, int i) {
        for (int left = 2 * i + 1; left < _size; left = 2 * i + 1) {
            const Slot *candidate = Slot::Less(_nodes[left], slot) ? &_nodes[left] : &slot;
            if (left + 1 < _size && Slot::Less(_nodes[left + 1], *candidate)) candidate = &_nodes[left + 1];
            if (candidate == &slot) break;
            int child = static_cast<int>(candidate - _nodes.data());
            Place(*candidate, i);
            i = child;
        }
        Place(slot, i);
    }

    int _size = 0;
    int _capacity;
    std::vector<Slot> _nodes;
};

} // namespace zemra
