/*
 * Turns a JSON document into a typed object through a table of readers keyed by type name.
 * RegisterType fills the table, and Decode looks the name up, runs the reader and wraps the result
 * with its type, which As later compares before casting. Registrations must therefore exist before
 * a document of their type is decoded.
 */
#include "zemra/platform/catalog/data_asset.h"

#include "zemra/base/reset_registry.h"
#include "zemra/base/type_registry.h"

#include <unordered_map>

namespace zemra {
namespace {

struct Registration {
    std::type_index type;
    DataAsset::Deserializer read;
};

std::unordered_map<std::string, Registration> &Registrations() {
    static std::unordered_map<std::string, Registration> map;
    static const bool registered = ResetRegistry::Register("DataAsset types", [] { map.clear(); });
    (void)registered;
    return map;
}

} // namespace

void DataAsset::RegisterType(const std::string &typeName, std::type_index type, Deserializer read) {
    Registrations().insert_or_assign(typeName, Registration{type, std::move(read)});
}

std::shared_ptr<Asset> DataAsset::Decode(const AssetDecodeContext &ctx, std::string *error) {
    auto fail = [&](const std::string &why) {
        if (error) *error = "Bad DataAsset asset " + ctx.name + ": " + why;
        return nullptr;
    };
    auto doc = JsonValue::TryParse(ctx.bytes);
    if (!doc) return fail("malformed JSON");
    // Whatever the lookups or the registered reader throw ends as a decode error with a null
    // result, not as an exception for the caller.
    try {
        std::string typeName = doc->At("type").AsString();
        const JsonValue &value = doc->At("value");
        auto &regs = Registrations();
        auto it = regs.find(typeName);
        // Both registries must know the name; a reader alone is not enough.
        if (it == regs.end() || !TypeRegistry::FindByName(typeName))
            return fail("type " + typeName + " is not registered");
        auto object = it->second.read(value);
        if (!object) return fail("value of type " + typeName + " was rejected");
        // The constructor is private, so make_shared cannot be used here.
        auto asset = std::shared_ptr<DataAsset>(new DataAsset(typeName, value, it->second.type, std::move(object)));
        asset->SetName(ctx.name);
        return asset;
    } catch (const std::exception &e) {
        return fail(e.what());
    }
}

} // namespace zemra
