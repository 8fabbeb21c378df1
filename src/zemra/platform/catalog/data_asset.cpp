#include "zemra/platform/catalog/data_asset.h"

#include "zemra/base/reset_registry.h"
#include "zemra/base/type_registry.h"
#include "zemra/platform/catalog/detail/json_decode.h"

#include <unordered_map>

namespace zemra {
namespace {

struct Registration {
    std::type_index type;
    DataAsset::Deserializer read;
};

std::unordered_map<std::string, Registration>& Registrations() {
    static std::unordered_map<std::string, Registration> map;
    static const bool registered = ResetRegistry::Register("DataAsset types", [] { map.clear(); });
    (void)registered;
    return map;
}

} // namespace

void DataAsset::RegisterType(const std::string& typeName, std::type_index type, Deserializer read) {
    Registrations().insert_or_assign(typeName, Registration{type, std::move(read)});
}

std::shared_ptr<Asset> DataAsset::Decode(const AssetDecodeContext& ctx, std::string* error) {
    return detail::DecodeJson(ctx, "DataAsset", error, [&](const nlohmann::json& doc) -> std::shared_ptr<Asset> {
        std::string typeName = doc.at("type").get<std::string>();
        const nlohmann::json& value = doc.at("value");
        auto& regs = Registrations();
        auto it = regs.find(typeName);
        if (it == regs.end() || !TypeRegistry::FindByName(typeName))
            detail::ThrowDecode("type " + typeName + " is not registered");
        auto object = it->second.read(value);
        if (!object) detail::ThrowDecode("value of type " + typeName + " was rejected");
        return std::shared_ptr<DataAsset>(new DataAsset(typeName, value, it->second.type, std::move(object)));
    });
}

} // namespace zemra
