// An insertion-ordered map with O(1) lookup, for dictionaries whose enumeration order is observable.
// An erased key inserted again goes to the end. Iterators and references stay valid until their
// element is erased (the elements live in a list).
#pragma once

#include <functional>
#include <initializer_list>
#include <list>
#include <unordered_map>
#include <utility>

namespace zemra {

template <typename K, typename V, typename Hash = std::hash<K>, typename Eq = std::equal_to<K>> class OrderedMap {
public:
    using value_type = std::pair<const K, V>;
    using iterator = typename std::list<value_type>::iterator;
    using const_iterator = typename std::list<value_type>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<value_type> items) {
        for (const auto &item : items) Set(item.first, item.second);
    }
    OrderedMap(const OrderedMap &other) { *this = other; }
    OrderedMap &operator=(const OrderedMap &other) {
        if (this != &other) {
            Clear();
            for (const auto &item : other) Set(item.first, item.second);
        }
        return *this;
    }
    OrderedMap(OrderedMap &&) noexcept = default;
    OrderedMap &operator=(OrderedMap &&) noexcept = default;

    size_t size() const { return _items.size(); }
    bool empty() const { return _items.empty(); }
    iterator begin() { return _items.begin(); }
    iterator end() { return _items.end(); }
    const_iterator begin() const { return _items.begin(); }
    const_iterator end() const { return _items.end(); }

    bool Contains(const K &key) const { return _index.count(key) != 0; }

    // Adds the key at the end; returns false (and changes nothing) when it is present.
    bool Add(const K &key, V value) {
        if (Contains(key)) return false;
        Append(key, std::move(value));
        return true;
    }

    // Replaces the value in place, or adds the key at the end.
    V &Set(const K &key, V value) {
        auto found = _index.find(key);
        if (found != _index.end()) return found->second->second = std::move(value);
        return Append(key, std::move(value));
    }

    V &operator[](const K &key) {
        auto found = _index.find(key);
        if (found != _index.end()) return found->second->second;
        return Append(key, V{});
    }

    V *Find(const K &key) {
        auto found = _index.find(key);
        return found == _index.end() ? nullptr : &found->second->second;
    }
    const V *Find(const K &key) const {
        auto found = _index.find(key);
        return found == _index.end() ? nullptr : &found->second->second;
    }

    iterator find(const K &key) {
        auto found = _index.find(key);
        return found == _index.end() ? _items.end() : found->second;
    }

    bool Remove(const K &key) {
        auto found = _index.find(key);
        if (found == _index.end()) return false;
        _items.erase(found->second);
        _index.erase(found);
        return true;
    }

    iterator erase(iterator it) {
        _index.erase(it->first);
        return _items.erase(it);
    }

    void Clear() {
        _items.clear();
        _index.clear();
    }

private:
    V &Append(const K &key, V value) {
        _items.emplace_back(key, std::move(value));
        auto last = std::prev(_items.end());
        _index.emplace(key, last);
        return last->second;
    }

    std::list<value_type> _items;
    std::unordered_map<K, iterator, Hash, Eq> _index;
};

} // namespace zemra
