// A lookup aid beside a map keyed by int: small non-negative keys (event types, object types are
// mostly enumerations) find their value by indexing a vector instead of hashing, which costs a
// division per lookup. The map stays the owner; the index holds plain pointers to the values it
// owns and must be told of every insert and clear. Keys outside [0, Limit) are left to the map.
#pragma once

#include <cstddef>
#include <vector>

namespace zemra::detail {

template <typename V> class DenseIndex {
public:
    static constexpr int Limit = 1024;

    static bool Covers(int key) { return key >= 0 && key < Limit; }
    // The value of a covered key, or null.
    V *Find(int key) const {
        auto slot = static_cast<size_t>(key);
        return slot < _slots.size() ? _slots[slot] : nullptr;
    }
    void Set(int key, V *value) {
        if (!Covers(key)) return;
        auto slot = static_cast<size_t>(key);
        if (slot >= _slots.size()) _slots.resize(slot + 1, nullptr);
        _slots[slot] = value;
    }
    void Clear() { _slots.clear(); }

private:
    std::vector<V *> _slots;
};

} // namespace zemra::detail
