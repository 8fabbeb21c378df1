// The requests filed under one key of the asset manager, by asset type (a request's Container).
// Kept in insertion order (a type removed and filed again goes to the end), so releases and
// reports walk a key's types in the order they were loaded. A key holds one to a few types, so a
// flat list beats a hash map here, and refiling a type reuses its slot capacity. Main thread only.
#pragma once

#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace zemra {

class AssetRequest;

class AssetRequestContainer {
public:
    using Entry = std::pair<std::type_index, std::shared_ptr<AssetRequest>>;

    // The request filed under the type, or null.
    AssetRequest *Find(std::type_index type) const {
        for (const auto &entry : _entries)
            if (entry.first == type) return entry.second.get();
        return nullptr;
    }
    // Files the request under the type, replacing what was there.
    void Set(std::type_index type, std::shared_ptr<AssetRequest> request) {
        for (auto &entry : _entries)
            if (entry.first == type) {
                entry.second = std::move(request);
                return;
            }
        _entries.emplace_back(type, std::move(request));
    }
    // Removes the type's entry; gives back the request it held (null when there was none).
    std::shared_ptr<AssetRequest> Remove(std::type_index type) {
        for (auto it = _entries.begin(); it != _entries.end(); ++it)
            if (it->first == type) {
                auto request = std::move(it->second);
                _entries.erase(it);
                return request;
            }
        return nullptr;
    }
    void Clear() { _entries.clear(); }

    bool Empty() const { return _entries.empty(); }
    size_t Count() const { return _entries.size(); }
    std::vector<Entry>::const_iterator begin() const { return _entries.begin(); }
    std::vector<Entry>::const_iterator end() const { return _entries.end(); }

private:
    std::vector<Entry> _entries;
};

} // namespace zemra
