// The base of every node a Heap<T> holds: the node carries its own position so that the heap can
// remove or re-prioritise it in logarithmic time. A node belongs to at most one heap at a time;
// Index is meaningful only while it is in that heap (-1 once popped or removed).
#pragma once

namespace zemra {

class HeapNode {
public:
    virtual ~HeapNode() = default;

    // True when this node must come out of the heap before `other` (a node of the same heap).
    virtual bool LessThan(const HeapNode &other) const = 0;

    // Position in the heap; written only by the heap.
    int Index = 0;
};

} // namespace zemra
