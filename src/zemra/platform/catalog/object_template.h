// Scene-object templates (".prefab"). A template is a JSON tree of scene objects {"name",
// "active"?, "position"?, "behaviours": [{"type": "<registered behaviour type>", "fields": {...}}],
// "children": [...]}; a field is a plain JSON value or an asset reference {"$asset": "<key>",
// "kind"?: "<asset kind>"}. Decoding only reads and checks the shape (depth at most 64, at most
// 100000 nodes); Instantiate builds live objects through the scene loader, which resolves behaviour
// types then, so types loaded later still work. Main thread only.
#pragma once

#include "zemra/platform/catalog/asset.h"
#include "zemra/platform/engine/math.h"

#include "zemra/platform/formats/json_value.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

namespace zemra {

class SceneObject;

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
    Vec3 position; // local
    std::vector<TemplateBehaviour> behaviours;
    std::vector<TemplateNode> children;
};

// {"$asset": key, "kind"?: kind} → the reference; anything else → nullopt.
std::optional<AssetReference> ReadAssetReference(const nlohmann::json &value);

class ObjectTemplate : public Asset {
public:
    // The file extension of object templates in content; addresses built from template ids end
    // with it.
    static constexpr const char *FileExtension = ".prefab";

    explicit ObjectTemplate(TemplateNode root) : _root(std::move(root)) {}
    const TemplateNode &Root() const { return _root; }

    // Builds the template's objects (names, active flags, positions, behaviours with their field
    // values) under `parent`, or at the root of the active scene, and returns the root; callbacks
    // run as SceneManager::Instantiate runs them. An unknown behaviour type or a bad field value
    // throws ZemraException naming the template, the object and the type or field, and builds
    // nothing. Asset references are not loaded here (the template holds only their keys): a field
    // that is a reference receives it as an AssetReference, so a behaviour declares such a field
    // as `AssetReference icon;` and loads the asset itself.
    SceneObject *Instantiate(SceneObject *parent = nullptr) const;

    static std::shared_ptr<Asset> Decode(const AssetDecodeContext &ctx, std::string *error);

private:
    TemplateNode _root;
};

} // namespace zemra
