// Loads arbitrary bytes into every config table container, with item classes that read ids,
// group ids, strings, arrays and column headers. Loads may fail only with ZemraException; grouped
// tables must hold each stored row in one group, and a load that fails on split groups none.
#include "zemra/core/zemra_exception.h"
#include "zemra/data/config_group_list.h"
#include "zemra/data/config_group_map.h"
#include "zemra/data/config_header.h"
#include "zemra/data/config_list.h"
#include "zemra/data/config_map.h"
#include "zemra/data/config_map_list.h"

#include <cstdlib>
#include <string>
#include <type_traits>

using namespace zemra;

namespace {

class FuzzItem : public IConfigItem, public IConfigGroupItem {
public:
    int32_t Id() const override { return id; }
    int32_t GroupId() const override { return group; }
    void Load(BufferReader &reader) override {
        id = reader.ReadInt32();
        group = reader.ReadIntByType(ValueType::Int16);
        name = reader.ReadString();
        reader.ReadArray1(values);
        if (id & 1) {
            ConfigHeader header(reader);
            (void)header;
        }
    }
    int32_t id = 0, group = 0;
    std::string name;
    std::vector<int32_t> values;
};

template <typename Table, typename Use> void Try(const std::vector<uint8_t> &bytes, Use use) {
    Table table;
    try {
        table.Load(bytes);
        use(table);
    } catch (const ZemraException &) {
    }
}

// Every stored row sits in exactly one group (a map keeps the last row of an id), whether the load
// finished or not.
template <typename Table> void CheckGroups(const Table &table) {
    size_t rows = 0;
    for (const auto &[id, group] : table.Groups()) {
        if (static_cast<int32_t>(group.size()) != table.GetGroupItemCount(id)) std::abort();
        rows += group.size();
    }
    if constexpr (std::is_same_v<Table, ConfigGroupList<FuzzItem>>) {
        if (rows != table.Items().size()) std::abort();
    } else {
        for (const auto &[id, item] : table.Items())
            if (&table.GetItem(id) != item.get()) std::abort();
    }
}

template <typename Table> void TryGrouped(const std::vector<uint8_t> &bytes) {
    Table table;
    try {
        table.Load(bytes);
    } catch (const ZemraException &e) {
        // Split groups undo the whole load; truncated data keeps the rows read before it.
        if (std::string(e.what()).find("not adjacent") != std::string::npos &&
            (table.GroupCount() != 0 || !table.Items().empty()))
            std::abort();
    }
    CheckGroups(table);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    Try<ConfigList<FuzzItem>>(bytes, [](auto &t) {
        for (int32_t i = 0; i < static_cast<int32_t>(t.Items().size()); ++i) t.GetItem(i);
    });
    Try<ConfigMap<FuzzItem>>(bytes, [](auto &t) {
        for (const auto &[id, item] : t.Items())
            if (&t.GetItem(id) != item.get()) std::abort();
    });
    Try<ConfigMapList<FuzzItem>>(bytes, [](auto &t) {
        for (const auto &item : t.ListItems()) t.GetItemById(item->Id());
    });
    TryGrouped<ConfigGroupList<FuzzItem>>(bytes);
    TryGrouped<ConfigGroupMap<FuzzItem>>(bytes);
    return 0;
}
