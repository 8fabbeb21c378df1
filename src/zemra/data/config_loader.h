// The base of every config table: reads the envelope (signed-byte version, Int32 item count, then
// the item records, big-endian) and hands each record to the item's Load. The loader keeps its own
// copy of the table bytes, so the caller's buffer may go away after Load. Tables are loaded and
// read on the main thread. Errors: the reader's range error for truncated data (items loaded before
// it stay), ZemraException naming the table for a negative item count.
#pragma once

#include "zemra/base/format.h"
#include "zemra/base/type_name.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/data/buffer_reader.h"
#include "zemra/data/i_config_item.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace zemra {

template <typename T> class ConfigLoader {
    static_assert(std::is_base_of_v<IConfigItem, T>, "config items implement IConfigItem");

public:
    virtual ~ConfigLoader() = default;

    // Always big-endian; over the bytes of the last Initialize.
    BufferReader Reader;

    int32_t Version() const { return _version; }
    int32_t ItemCount() const { return _itemCount; }

    // Reads the version and the item count; returns false (subclasses may report more).
    virtual bool Initialize(std::vector<uint8_t> data) {
        _data = std::move(data);
        Reader.SetBuffer(_data, false);
        _version = Reader.ReadSByte();
        _itemCount = Reader.ReadInt32();
        return false;
    }
    int32_t ReadId() { return Reader.ReadInt32(); }
    // Reads one item; containers that store as they read override it and call the base first.
    virtual void LoadItem(const std::shared_ptr<T> &item) { item->Load(Reader); }
    // Back to the first byte; the bytes stay.
    void Reset() { Reader.Reset(); }

    // The table's text form in messages: its class name.
    virtual std::string ToString() const { return TypeName(*this); }

protected:
    // Initialize, then create, load and `store` each item in file order, then Reset.
    template <typename Store> void LoadItems(std::vector<uint8_t> data, Store store) {
        // Only tables that create their items need a default constructor; a loader of an abstract
        // base (whose caller creates the items) does not.
        static_assert(std::is_default_constructible_v<T>, "config items of a table have a default constructor");
        Initialize(std::move(data));
        CheckItemCount();
        for (int32_t i = 0; i < _itemCount; ++i) {
            auto item = std::make_shared<T>();
            int32_t offset = Reader.Pos();
            LoadItem(item);
            store(std::move(item), i, offset);
        }
        Reset();
    }

    void CheckItemCount() const {
        if (_itemCount < 0)
            throw ZemraException(format("{0}: item count {1} at offset 1 is negative", ToString(), _itemCount));
    }

    // Position lookups share one message shape: "<Class>（table）指定索引（i）超出范围（start~end）".
    [[noreturn]] void ThrowBadIndex(const char *className, int32_t index, int32_t startIndex, size_t count) const {
        throw ZemraException(format("{0}（{1}）指定索引（{2}）超出范围（{3}~{4}）", className, ToString(), index,
                                    startIndex, static_cast<int64_t>(count) + startIndex));
    }
    [[noreturn]] void ThrowMissingId(const char *className, int32_t id) const {
        throw ZemraException(format("{0}（{1}）配置数据（{2}）不存在", className, ToString(), id));
    }
    static bool IndexInRange(int32_t index, int32_t startIndex, size_t count) {
        return index >= startIndex && static_cast<int64_t>(index) < static_cast<int64_t>(count) + startIndex;
    }

    int32_t _version = 0;
    int32_t _itemCount = 0;

private:
    std::vector<uint8_t> _data;
};

} // namespace zemra
