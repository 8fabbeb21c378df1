// A growable array for hot paths: unchecked indexing, swap-with-last removal (order is not kept),
// geometric growth from 4 and no storage until the first Add. The indexer does no range check:
// callers keep 0 <= index < Count(). Removed and cleared slots are reset to T{} so they release
// what they held. Walk it by index or with a range-for over the items. Not thread-safe.
#pragma once

#include "zemra/core/zemra_exception.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace zemra {

template <typename T> class FastList {
public:
    static constexpr int DefaultCapacity = 4;
    using Predicate = std::function<bool(const T &)>;

    FastList() = default;
    explicit FastList(int capacity) {
        if (capacity > 0) _items.resize(static_cast<size_t>(capacity));
    }

    int Count() const { return _size; }
    int Capacity() const { return static_cast<int>(_items.size()); }
    // Reallocates to exactly `capacity` slots; a value not above Count() changes nothing.
    void SetCapacity(int capacity) {
        if (_size >= capacity) return;
        std::vector<T> items(static_cast<size_t>(capacity));
        std::move(_items.begin(), _items.begin() + _size, items.begin());
        _items = std::move(items);
    }

    T &operator[](int index) { return _items[static_cast<size_t>(index)]; }
    const T &operator[](int index) const { return _items[static_cast<size_t>(index)]; }

    void Add(T item) {
        if (_size >= Capacity()) Grow(_size + 1);
        _items[static_cast<size_t>(_size++)] = std::move(item);
    }

    bool Exists(const Predicate &match) const { return FindIndex(0, match) != -1; }
    // The first matching item, else T{}.
    T Find(const Predicate &match) const {
        int i = FindIndex(0, match);
        return i == -1 ? T{} : _items[static_cast<size_t>(i)];
    }
    int FindIndex(int startIndex, const Predicate &match) const {
        return FindIndex(startIndex, _size - startIndex, match);
    }
    int FindIndex(int startIndex, int count, const Predicate &match) const {
        for (int i = startIndex, end = startIndex + count; i < end; ++i) {
            if (match(_items[static_cast<size_t>(i)])) return i;
        }
        return -1;
    }

    int IndexOf(const T &item) const { return IndexOf(item, 0, _size); }
    int IndexOf(const T &item, int index) const { return IndexOf(item, index, _size - index); }
    int IndexOf(const T &item, int index, int count) const {
        for (int i = index, end = index + count; i < end; ++i) {
            if (_items[static_cast<size_t>(i)] == item) return i;
        }
        return -1;
    }
    bool Contains(const T &item) const { return _size > 0 && IndexOf(item) != -1; }

    // Moves the last item into the hole; nothing for an index outside the items.
    void RemoveAt(int index) {
        if (index < 0 || index >= _size) return;
        --_size;
        if (index != _size) _items[static_cast<size_t>(index)] = std::move(_items[static_cast<size_t>(_size)]);
        _items[static_cast<size_t>(_size)] = T{};
    }
    void RemoveLast() {
        if (_size == 0) return;
        _items[static_cast<size_t>(--_size)] = T{};
    }
    bool Remove(const T &item) {
        int i = IndexOf(item);
        if (i == -1) return false;
        RemoveAt(i);
        return true;
    }

    // Keeps the capacity.
    void Clear() {
        for (int i = 0; i < _size; ++i) _items[static_cast<size_t>(i)] = T{};
        _size = 0;
    }

    // Copies the items in order into `array` from `arrayIndex`. A destination without room for
    // them throws ZemraException and is left untouched.
    template <typename Array> void CopyTo(Array &array, int arrayIndex = 0) const {
        if (arrayIndex < 0 || std::size(array) < static_cast<size_t>(arrayIndex) + static_cast<size_t>(_size)) {
            throw ZemraException("FastList.CopyTo: the destination has no room for " + std::to_string(_size) +
                                 " items at index " + std::to_string(arrayIndex));
        }
        std::copy(begin(), end(), std::begin(array) + arrayIndex);
    }

    T *begin() { return _items.data(); }
    T *end() { return _items.data() + _size; }
    const T *begin() const { return _items.data(); }
    const T *end() const { return _items.data() + _size; }

private:
    void Grow(int needed) {
        int capacity = _items.empty() ? DefaultCapacity : Capacity() * 2;
        SetCapacity(std::max(capacity, needed));
    }

    std::vector<T> _items;
    int _size = 0;
};

} // namespace zemra
