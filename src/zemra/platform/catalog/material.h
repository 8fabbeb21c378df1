// Materials (".mat", JSON {"shader": "Unlit", "properties": {"_Color": [1, 0, 0, 1], "_Alpha":
// 0.5, "_MainTex": {"$asset": "Tex/a.png", "kind": "Texture2D"}}}) and shaders (".shader", JSON
// {"name": "Unlit", "source": "..."}). Property values are numbers, vectors of up to 4 numbers or
// asset references; anything else is a decode error.
#pragma once

#include "zemra/platform/catalog/asset.h"

#include <map>
#include <variant>
#include <vector>

namespace zemra {

using MaterialProperty = std::variant<float, std::vector<float>, AssetReference>;

class Material : public Asset {
public:
    Material(std::string shader, std::map<std::string, MaterialProperty> properties)
        : _shader(std::move(shader)), _properties(std::move(properties)) {}
    const std::string &ShaderName() const { return _shader; }
    const std::map<std::string, MaterialProperty> &Properties() const { return _properties; }
    const MaterialProperty *Find(const std::string &name) const;

    static std::shared_ptr<Asset> Decode(const AssetDecodeContext &ctx, std::string *error);

private:
    std::string _shader;
    std::map<std::string, MaterialProperty> _properties;
};

class Shader : public Asset {
public:
    Shader(std::string shaderName, std::string source)
        : _shaderName(std::move(shaderName)), _source(std::move(source)) {}
    const std::string &ShaderName() const { return _shaderName; }
    const std::string &Source() const { return _source; }

    static std::shared_ptr<Asset> Decode(const AssetDecodeContext &ctx, std::string *error);

private:
    std::string _shaderName, _source;
};

} // namespace zemra
