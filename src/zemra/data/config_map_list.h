// A config table looked up both by position (from 0, or from 1 with indexStartFromOne) and by id.
// Every row stays in the list; the map keeps the last row of each id. Misses throw ZemraException
// "ConfigMapList（table）指定索引（i）超出范围（start~end）" or "ConfigMapList（table）配置数据（id）不存在".
#pragma once

#include "zemra/base/ordered_map.h"
#include "zemra/data/config_loader.h"

namespace zemra {

template <typename T> class ConfigMapList : public ConfigLoader<T> {
public:
    explicit ConfigMapList(bool indexStartFromOne = false) : _startIndex(indexStartFromOne ? 1 : 0) {}

    void Load(std::vector<uint8_t> data) {
        this->LoadItems(std::move(data), [this](std::shared_ptr<T> item, int32_t, int32_t) {
            _listItems.push_back(item);
            int32_t id = item->Id();
            _mapItems.Set(id, std::move(item));
        });
    }
    void Unload() {
        _listItems.clear();
        _mapItems.Clear();
    }

    bool HasItem(int32_t id) const { return _mapItems.Contains(id); }
    T &GetItemByIndex(int32_t index) const {
        if (!this->IndexInRange(index, _startIndex, _listItems.size()))
            this->ThrowBadIndex("ConfigMapList", index, _startIndex, _listItems.size());
        return *_listItems[static_cast<size_t>(index - _startIndex)];
    }
    T &GetItemById(int32_t id) const {
        const auto *item = _mapItems.Find(id);
        if (!item) this->ThrowMissingId("ConfigMapList", id);
        return **item;
    }

    const std::vector<std::shared_ptr<T>> &ListItems() const { return _listItems; }
    const OrderedMap<int32_t, std::shared_ptr<T>> &MapItems() const { return _mapItems; }

private:
    std::vector<std::shared_ptr<T>> _listItems;
    OrderedMap<int32_t, std::shared_ptr<T>> _mapItems;
    int32_t _startIndex;
};

} // namespace zemra
