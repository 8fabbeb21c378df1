// A hash set that walks its members in slot order: members are appended, a removed member leaves a
// hole, and the next member added takes the most recently opened hole. This keeps the walk order
// of the manager's tag and global-event sets predictable (insertion order until a removal) while
// add, remove and lookup stay constant-time. Main thread only.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zemra::detail {

template <typename K> class SlotSet {
public:
    // False when the key is already a member.
    bool Add(const K &key) {
        auto [it, added] = _index.try_emplace(key, 0);
        if (!added) return false;
        if (_holes.empty()) {
            it->second = _slots.size();
            _slots.push_back({key, true});
        } else {
            it->second = _holes.back();
            _holes.pop_back();
            _slots[it->second] = {key, true};
        }
        return true;
    }
    // False when the key is not a member.
    bool Remove(const K &key) {
        auto it = _index.find(key);
        if (it == _index.end()) return false;
        _slots[it->second].second = false;
        _holes.push_back(it->second);
        _index.erase(it);
        return true;
    }
    bool Contains(const K &key) const { return _index.count(key) != 0; }
    size_t Count() const { return _index.size(); }
    bool Empty() const { return _index.empty(); }
    void Clear() {
        _slots.clear();
        _holes.clear();
        _index.clear();
    }
    // Calls f(key) for every member in slot order; f must not change the set.
    template <typename F> void ForEach(F &&f) const {
        for (const auto &[key, used] : _slots)
            if (used) f(key);
    }
    std::vector<K> Members() const {
        std::vector<K> out;
        out.reserve(Count());
        ForEach([&](const K &key) { out.push_back(key); });
        return out;
    }

private:
    std::vector<std::pair<K, bool>> _slots;
    std::vector<size_t> _holes;
    std::unordered_map<K, size_t> _index;
};

} // namespace zemra::detail
