// The idle objects of a pool: a LIFO of shared handles whose push and pop stay small enough to be
// inlined (growth is out of line). A handle pushed and popped again at once then moves through
// registers of one width; through std::vector's out-of-line emplace_back it was stored as two
// words and read back as one, a store-forwarding stall that cost more than the pool saved.
// Used by Pool<T> only; not thread-safe.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace zemra::detail {

template <typename T> class IdleStack {
public:
    bool empty() const { return _size == 0; }
    size_t size() const { return _size; }

    void push_back(std::shared_ptr<T> &&obj) {
        if (_size == _slots.size()) [[unlikely]]
            Grow();
        // Through a local: swapping with obj itself (a by-value argument in memory, in an
        // out-of-line Recycle) wrote the slot as two words, and the next pop stalled reading it.
        std::shared_ptr<T> moved(std::move(obj));
        _slots[_size++].swap(moved); // the slot was empty: moved is left empty
    }
    std::shared_ptr<T> PopBack() { return std::move(_slots[--_size]); }
    // Drops every idle object.
    void clear() {
        for (size_t i = 0; i < _size; ++i) _slots[i].reset();
        _size = 0;
    }

    auto begin() const { return _slots.begin(); }
    auto end() const { return _slots.begin() + static_cast<std::ptrdiff_t>(_size); }

private:
    [[gnu::noinline]] void Grow() { _slots.resize(_slots.empty() ? 4 : _slots.size() * 2); }

    // Slots from _size on are empty handles.
    std::vector<std::shared_ptr<T>> _slots;
    size_t _size = 0;
};

} // namespace zemra::detail
