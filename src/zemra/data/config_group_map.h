// A grouped config table that also maps item ids to rows (a later row with the same id replaces
// the earlier one); a missing id throws ZemraException "ConfigGroupMap（table）配置数据（id）不存在".
// Group rules as ConfigGroup.
#pragma once

#include "zemra/data/config_group.h"

namespace zemra {

template <typename T> class ConfigGroupMap : public ConfigGroup<T> {
public:
    void LoadItem(const std::shared_ptr<T> &item) override {
        ConfigGroup<T>::LoadItem(item);
        _items.Set(item->Id(), item);
    }
    void Unload() override {
        ConfigGroup<T>::Unload();
        _items.Clear();
    }

    bool HasItem(int32_t id) const { return _items.Contains(id); }
    T &GetItem(int32_t id) const {
        const auto *item = _items.Find(id);
        if (!item) this->ThrowMissingId("ConfigGroupMap", id);
        return **item;
    }

    const OrderedMap<int32_t, std::shared_ptr<T>> &Items() const { return _items; }

protected:
    std::function<void()> SaveStorage() override {
        return [this, base = ConfigGroup<T>::SaveStorage(), saved = _items] {
            base();
            _items = saved;
        };
    }

private:
    OrderedMap<int32_t, std::shared_ptr<T>> _items;
};

} // namespace zemra
