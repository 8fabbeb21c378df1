// A config table looked up by item id; a later row with the same id replaces the earlier one (in
// its place). A missing id throws ZemraException "ConfigMap（table）配置数据（id）不存在"; HasItem
// answers without throwing. Load adds to what is there.
#pragma once

#include "zemra/base/ordered_map.h"
#include "zemra/data/config_loader.h"

namespace zemra {

template <typename T> class ConfigMap : public ConfigLoader<T> {
public:
    void Load(std::vector<uint8_t> data) {
        this->LoadItems(std::move(data), [this](std::shared_ptr<T> item, int32_t, int32_t) {
            int32_t id = item->Id();
            _items.Set(id, std::move(item));
        });
    }
    void Unload() { _items.Clear(); }

    bool HasItem(int32_t id) const { return _items.Contains(id); }
    T &GetItem(int32_t id) const {
        const auto *item = _items.Find(id);
        if (!item) this->ThrowMissingId("ConfigMap", id);
        return **item;
    }

    const OrderedMap<int32_t, std::shared_ptr<T>> &Items() const { return _items; }

private:
    OrderedMap<int32_t, std::shared_ptr<T>> _items;
};

} // namespace zemra
