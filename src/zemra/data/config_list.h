// A config table kept in file order and looked up by position, counted from 0 or, with
// indexStartFromOne, from 1. A position out of range throws ZemraException
// "ConfigList（table）指定索引（i）超出范围（start~end）". Load adds to what is there.
#pragma once

#include "zemra/data/config_loader.h"

namespace zemra {

template <typename T> class ConfigList : public ConfigLoader<T> {
public:
    explicit ConfigList(bool indexStartFromOne = false) : _startIndex(indexStartFromOne ? 1 : 0) {}

    void Load(std::vector<uint8_t> data) {
        this->LoadItems(std::move(data),
                        [this](std::shared_ptr<T> item, int32_t, int32_t) { _items.push_back(std::move(item)); });
    }
    void Unload() { _items.clear(); }

    T &GetItem(int32_t index) const {
        if (!this->IndexInRange(index, _startIndex, _items.size()))
            this->ThrowBadIndex("ConfigList", index, _startIndex, _items.size());
        return *_items[static_cast<size_t>(index - _startIndex)];
    }

    const std::vector<std::shared_ptr<T>> &Items() const { return _items; }

private:
    std::vector<std::shared_ptr<T>> _items;
    int32_t _startIndex;
};

} // namespace zemra
