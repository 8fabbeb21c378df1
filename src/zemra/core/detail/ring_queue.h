// A FIFO over one growable ring buffer, for the scheduler's queues and the idle store of pooled
// requests: pushing and popping allocate nothing once the buffer has grown to the peak length
// (std::deque allocates and frees a block every few dozen elements). Main thread only.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace zemra::detail {

template <typename T> class RingQueue {
public:
    bool empty() const { return _count == 0; }
    size_t size() const { return _count; }

    T &front() { return _items[_head]; }
    // Element i from the front (0 = oldest).
    T &at(size_t i) { return _items[(_head + i) % _items.size()]; }

    void push_back(T item) {
        if (_count == _items.size()) Grow();
        _items[(_head + _count) % _items.size()] = std::move(item);
        ++_count;
    }

    T pop_front() {
        T item = std::move(_items[_head]);
        _items[_head] = T{};
        _head = (_head + 1) % _items.size();
        --_count;
        return item;
    }

    void clear() {
        while (!empty()) pop_front();
        _head = 0;
    }

private:
    void Grow() {
        std::vector<T> items(_items.empty() ? 8 : _items.size() * 2);
        for (size_t i = 0; i < _count; ++i) items[i] = std::move(at(i));
        _items = std::move(items);
        _head = 0;
    }

    std::vector<T> _items;
    size_t _head = 0;
    size_t _count = 0;
};

} // namespace zemra::detail
