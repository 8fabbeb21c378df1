// Preference-backed values that write through: construction reads the stored value (the default
// when the key is absent or its text does not parse) and writes it back at once, so the key exists
// afterwards; every SetValue stores the new text immediately. Reads use the cached value.
// StringPlayerPreSaveData, IntPlayerPreSaveData, BoolPlayerPreSaveData, FloatPlayerPreSaveData.
// Main thread only.
#pragma once

#include "zemra/data/player_pref_helper.h"

#include <cstdint>
#include <string>

namespace zemra {

template <typename T> class PlayerPreSaveData {
public:
    explicit PlayerPreSaveData(std::string key, T defaultValue = T{}) : _key(std::move(key)) {
        _value = PlayerPrefHelper::Get(_key, defaultValue);
        PlayerPrefHelper::Set(_key, _value);
    }

    const T &Value() const { return _value; }
    void SetValue(T value) {
        _value = std::move(value);
        PlayerPrefHelper::Set(_key, _value);
    }
    const std::string &Key() const { return _key; }

private:
    std::string _key;
    T _value;
};

using StringPlayerPreSaveData = PlayerPreSaveData<std::string>;
using IntPlayerPreSaveData = PlayerPreSaveData<int32_t>;
using BoolPlayerPreSaveData = PlayerPreSaveData<bool>;
using FloatPlayerPreSaveData = PlayerPreSaveData<float>;

} // namespace zemra
