/*
 * Decodes materials and shaders from JSON inside DecodeJson, so a reader lambda may throw, through
 * ThrowDecode or the JSON library's own at and get, and the caller still receives a null asset and
 * an error text.
 */
#include "zemra/platform/catalog/material.h"

#include "zemra/platform/catalog/detail/json_decode.h"
#include "zemra/platform/catalog/object_template.h"

namespace zemra {

const MaterialProperty *Material::Find(const std::string &name) const {
    auto it = _properties.find(name);
    return it == _properties.end() ? nullptr : &it->second;
}

std::shared_ptr<Asset> Material::Decode(const AssetDecodeContext &ctx, std::string *error) {
    return detail::DecodeJson(ctx, "Material", error, [&](const nlohmann::json &doc) -> std::shared_ptr<Asset> {
        std::string shader = doc.at("shader").get<std::string>();
        if (shader.empty()) detail::ThrowDecode("empty shader name");
        std::map<std::string, MaterialProperty> properties;
        // Kept in a named variable because items() refers to it for the whole loop. Without a
        // properties key the loop runs zero times.
        const nlohmann::json props = doc.value("properties", nlohmann::json::object());
        for (const auto &[name, v] : props.items()) {
            if (v.is_number()) {
                properties.emplace(name, v.get<float>());
            } else if (v.is_array() && !v.empty() && v.size() <= 4) {
                // A string among the one to four elements makes get throw, which fails the whole
                // material.
                properties.emplace(name, v.get<std::vector<float>>());
            } else if (auto ref = ReadAssetReference(v)) {
                properties.emplace(name, *ref);
            } else {
                // Also reached by an empty or longer array and by an $asset object whose key or
                // kind is malformed.
                detail::ThrowDecode("property " + name + " is not a number, vector or asset reference");
            }
        }
        return std::make_shared<Material>(shader, std::move(properties));
    });
}

std::shared_ptr<Asset> Shader::Decode(const AssetDecodeContext &ctx, std::string *error) {
    return detail::DecodeJson(ctx, "Shader", error, [&](const nlohmann::json &doc) -> std::shared_ptr<Asset> {
        std::string name = doc.at("name").get<std::string>();
        if (name.empty()) detail::ThrowDecode("empty shader name");
        return std::make_shared<Shader>(name, doc.at("source").get<std::string>());
    });
}

} // namespace zemra
