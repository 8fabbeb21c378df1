// The sample game's config tables: the upgrade costs ("Config/Upgrades.bytes", a ConfigMap by
// level) and the props ("Config/Props.bytes", a props file). tables/write_tables.cpp writes both
// from the CSV files beside it; the field order here is the order it writes.
#pragma once

#include "zemra/data/big_number.h"
#include "zemra/data/buffer_reader.h"
#include "zemra/data/i_config_item.h"
#include "zemra/gameplay/props_item.h"

#include <string>

namespace sample_game {

// The props the game knows by id.
constexpr int32_t GemId = 1;
constexpr int32_t BoosterId = 101;
constexpr int32_t BagId = 900;

// One upgrade: Int32 level, Float cost mantissa, Int32 cost exponent, Float income per second.
struct UpgradeConfig : zemra::IConfigItem {
    int32_t level = 0;
    zemra::BigNumber cost;
    float income = 0;

    int32_t Id() const override { return level; }
    void Load(zemra::BufferReader &reader) override {
        level = reader.ReadInt32();
        const float f = reader.ReadFloat();
        cost = zemra::BigNumber(f, reader.ReadInt32());
        income = reader.ReadFloat();
    }
};

// Every prop: String name, Float seconds and Float multiplier (used by boosters).
class SampleProp : public zemra::PropsItem {
public:
    float seconds = 0;
    float multiplier = 0;

    void Load(zemra::BufferReader &reader) override {
        SetName(reader.ReadString());
        seconds = reader.ReadFloat();
        multiplier = reader.ReadFloat();
    }
};

} // namespace sample_game
