// A grouped config table that also keeps every row in file order for lookups by position (from 0,
// or from 1 with indexStartFromOne); a miss throws ZemraException
// "ConfigGroupList（table）指定索引（i）超出范围（start~end）". Group rules as ConfigGroup.
#pragma once

#include "zemra/data/config_group.h"

namespace zemra {

template <typename T> class ConfigGroupList : public ConfigGroup<T> {
public:
    explicit ConfigGroupList(bool indexStartFromOne = false) : _startIndex(indexStartFromOne ? 1 : 0) {}

    void LoadItem(const std::shared_ptr<T> &item) override {
        ConfigGroup<T>::LoadItem(item);
        _items.push_back(item);
    }
    void Unload() override {
        ConfigGroup<T>::Unload();
        _items.clear();
    }

    T &GetItem(int32_t index) const {
        if (!this->IndexInRange(index, _startIndex, _items.size()))
            this->ThrowBadIndex("ConfigGroupList", index, _startIndex, _items.size());
        return *_items[static_cast<size_t>(index - _startIndex)];
    }

    const std::vector<std::shared_ptr<T>> &Items() const { return _items; }

protected:
    std::function<void()> SaveStorage() override {
        return [this, base = ConfigGroup<T>::SaveStorage(), saved = _items] {
            base();
            _items = saved;
        };
    }

private:
    std::vector<std::shared_ptr<T>> _items;
    int32_t _startIndex;
};

} // namespace zemra
