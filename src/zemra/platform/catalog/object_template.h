// Scene-object templates (".prefab"). A template is a JSON tree of scene
// objects {"name", "active"?, "behaviours": [{"type": "<registered behaviour type>", "fields":
// {...}}], "children": [...]}; a field is a plain JSON value or an asset reference {"$asset":
// "<key>", "kind"?: "<asset kind>"}. The catalog only reads and checks the shape (depth at most 64, at most 100000
// nodes); the engine's scene loader instantiates it and resolves behaviour types, so types loaded later still work.
#pragma once

#include "zemra/platform/catalog/asset.h"

#include "zemra/platform/formats/json_value.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

namespace zemra {

struct TemplateField {
    std::string name;
    JsonValue value;                         // the plain value (null for a reference)
    std::optional<AssetReference> reference; // set for an asset reference
};

struct TemplateBehaviour {
    std::string type;
    std::vector<TemplateField> fields; // in file order
    const TemplateField *Find(const std::string &name) const;
};

struct TemplateNode {
    std::string name;
    bool active = true;
    std::vector<TemplateBehaviour> behaviours;
    std::vector<TemplateNode> children;
};

// {"$asset": key, "kind"?: kind} → the reference; anything else → nullopt.
std::optional<AssetReference> ReadAssetReference(const nlohmann::json &value);

class ObjectTemplate : public Asset {
public:
    explicit ObjectTemplate(TemplateNode root) : _root(std::move(root)) {}
    const TemplateNode &Root() const { return _root; }

    static std::shared_ptr<Asset> Decode(const AssetDecodeContext &ctx, std::string *error);

private:
    TemplateNode _root;
};

} // namespace zemra
