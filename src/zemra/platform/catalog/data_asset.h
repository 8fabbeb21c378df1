// Data assets (".asset"): a JSON document {"type": "<registered type name>", "value": {...}}.
// The value is read into a typed object by the deserializer registered for that type name (the
// type must also be known to the TypeRegistry, where hot-loaded code registers its types); As<T>()
// gives it back, or null for another type. An unknown type is a decode error, so a missing
// registration shows at load, not at first use. Registrations are process-wide and reset.
#pragma once

#include "zemra/base/type_name.h"
#include "zemra/platform/catalog/asset.h"

#include "zemra/platform/formats/json_value.h"

#include <typeindex>

namespace zemra {

class DataAsset : public Asset {
public:
    using Deserializer = std::function<std::shared_ptr<void>(const JsonValue &value)>;

    // Registers how to read values of T (named TypeName<T>()); a second registration replaces it.
    template <typename T> static void RegisterType(std::function<std::shared_ptr<T>(const JsonValue &)> read) {
        RegisterType(::zemra::TypeName<T>(), typeid(T),
                     [read = std::move(read)](const JsonValue &v) { return std::static_pointer_cast<void>(read(v)); });
    }
    static void RegisterType(const std::string &typeName, std::type_index type, Deserializer read);

    const std::string &TypeName() const { return _typeName; }
    const JsonValue &Value() const { return _value; }
    template <typename T> std::shared_ptr<T> As() const {
        return _type == std::type_index(typeid(T)) ? std::static_pointer_cast<T>(_object) : nullptr;
    }

    static std::shared_ptr<Asset> Decode(const AssetDecodeContext &ctx, std::string *error);

private:
    DataAsset(std::string typeName, JsonValue value, std::type_index type, std::shared_ptr<void> object)
        : _typeName(std::move(typeName)), _value(std::move(value)), _type(type), _object(std::move(object)) {}

    std::string _typeName;
    JsonValue _value;
    std::type_index _type;
    std::shared_ptr<void> _object;
};

} // namespace zemra
