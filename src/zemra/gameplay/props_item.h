// The base of the game's props (currencies, materials, equipment): an id, a props type and a name,
// plus the prop's own fields, which Load reads from its configuration record. PropsManager creates
// one object per prop through the creator registered for its id or type. Main thread only.
#pragma once

#include "zemra/data/i_config_item.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zemra {

class PropsContent;

enum class PropsRegisterType : int32_t { ByType = 0, ById = 1 };

// Metadata a game's props class may carry: the props id or props type it is created for.
struct PropsAttribute {
    constexpr PropsAttribute(int32_t propsIdOrType, PropsRegisterType registerType)
        : RegisterType(registerType), Value(propsIdOrType) {}
    PropsRegisterType RegisterType;
    int32_t Value;
};

class PropsItem : public IConfigItem, public std::enable_shared_from_this<PropsItem> {
public:
    int32_t Id() const override { return _id; }
    void SetId(int32_t id) { _id = id; }
    int32_t Type() const { return _type; }
    void SetType(int32_t type) { _type = type; }
    const std::string &Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    // A content of `count` of this prop, with one entry (this id, count). The item must be owned
    // by a shared_ptr (PropsManager's are).
    virtual std::shared_ptr<PropsContent> GetContent(int32_t count);
    // Reads the prop's own fields; the id before them is read by the manager.
    void Load(BufferReader &reader) override = 0;

private:
    int32_t _id = 0;
    int32_t _type = 0;
    std::string _name;
};

} // namespace zemra
