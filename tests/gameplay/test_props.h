// The props classes of the props tests: each reads a String name and an Int32 price, the fields of
// tests/fixtures/props/sample_props.bytes.
#pragma once

#include "support/temp_dir.h"
#include "zemra/data/buffer_reader.h"
#include "zemra/gameplay/props_item.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zemra::test {

class PricedProps : public PropsItem {
public:
    void Load(BufferReader &reader) override {
        SetName(reader.ReadString());
        price = reader.ReadInt32();
    }
    int32_t price = 0;
};

class CurrencyProps : public PricedProps {};
class SpecialProps : public PricedProps {};

inline std::vector<uint8_t> SampleProps() {
    std::string bytes = ReadFile(std::filesystem::path(ZEMRA_FIXTURES_DIR) / "props" / "sample_props.bytes");
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

} // namespace zemra::test
