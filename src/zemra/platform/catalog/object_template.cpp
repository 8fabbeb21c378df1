/*
 * Turns JSON into a tree of template nodes and, later, that tree into a description the scene
 * manager builds objects from. ReadNode and Describe recurse over the same shape: the first checks
 * form and limits, the second only converts. Reference fields stay keys throughout and are handed
 * on as $asset records, not loaded.
 */
#include "zemra/platform/catalog/object_template.h"

#include "zemra/platform/catalog/detail/json_decode.h"
#include "zemra/platform/engine/data_asset.h"
#include "zemra/platform/engine/scene_manager.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace zemra {
namespace {

constexpr int kMaxDepth = 64;
constexpr int kMaxNodes = 100000;

// One nodes counter is passed by reference through the whole tree, so its limit covers all objects
// together, while depth is counted per branch.
TemplateNode ReadNode(const nlohmann::json &j, int depth, int &nodes) {
    // The root has depth 0, so a node at depth 64 still passes and one at 65 fails. This also
    // bounds the recursion.
    if (depth > kMaxDepth) detail::ThrowDecode("objects nested deeper than 64");
    if (++nodes > kMaxNodes) detail::ThrowDecode("more than 100000 objects");
    if (!j.is_object()) detail::ThrowDecode("an object must be a JSON object");
    TemplateNode node;
    node.name = j.at("name").get<std::string>();
    node.active = j.value("active", true);
    if (j.contains("position")) {
        const auto &p = j["position"];
        if (!p.is_array() || p.size() != 3) detail::ThrowDecode("position of " + node.name + " is not 3 numbers");
        float c[3];
        for (size_t i = 0; i < 3; ++i) {
            if (!p[i].is_number()) detail::ThrowDecode("position of " + node.name + " is not 3 numbers");
            double d = p[i].get<double>();
            // Tested before the cast, because a double beyond float's range has no defined float
            // value: 1e39 fails against about 3.4e38. The negated comparison rejects NaN too.
            if (!(std::fabs(d) <= std::numeric_limits<float>::max()))
                detail::ThrowDecode("position of " + node.name + " is out of range");
            c[i] = static_cast<float>(d);
        }
        node.position = {c[0], c[1], c[2]};
    }
    for (const auto &b : j.value("behaviours", nlohmann::json::array())) {
        TemplateBehaviour behaviour;
        behaviour.type = b.at("type").get<std::string>();
        if (behaviour.type.empty()) detail::ThrowDecode("behaviour of " + node.name + " without a type");
        const nlohmann::json fields = b.value("fields", nlohmann::json::object());
        for (const auto &[name, v] : fields.items()) {
            TemplateField field{name, nullptr, ReadAssetReference(v)};
            if (!field.reference) {
                // An object with $asset that ReadAssetReference refused is an error here;
                // otherwise a mistyped reference would pass as plain data.
                if (v.is_object() && v.contains("$asset"))
                    detail::ThrowDecode("field " + name + " has a bad asset reference");
                field.value = JsonValue::Parse(v.dump());
            }
            behaviour.fields.push_back(std::move(field));
        }
        node.behaviours.push_back(std::move(behaviour));
    }
    for (const auto &c : j.value("children", nlohmann::json::array()))
        node.children.push_back(ReadNode(c, depth + 1, nodes));
    return node;
}

// References reach behaviour fields as records: {"$asset": key, "kind": kind}.
void RegisterReferenceRecord() {
    // The static makes this run once. Instantiate calls it before building, since the records
    // written by Describe need this mapping to become an AssetReference.
    static const auto registered = DataAssets::Register<AssetReference>("AssetReference")
                                       .Field("$asset", &AssetReference::key)
                                       .Field("kind", &AssetReference::kind);
    (void)registered;
}

ObjectDescription Describe(const TemplateNode &node) {
    ObjectDescription d;
    d.name = node.name;
    d.active = node.active;
    d.position = node.position;
    for (const auto &b : node.behaviours) {
        // The ordered type makes the text list the fields in the order the template holds them.
        nlohmann::ordered_json fields = nlohmann::ordered_json::object();
        for (const auto &f : b.fields) {
            if (f.reference) {
                auto &ref = fields[f.name] = {{"$asset", f.reference->key}};
                if (!f.reference->kind.empty()) ref["kind"] = f.reference->kind;
            } else {
                fields[f.name] = nlohmann::ordered_json::parse(f.value.ToJson());
            }
        }
        d.behaviours.push_back({b.type, true, fields.dump()});
    }
    for (const auto &c : node.children) d.children.push_back(Describe(c));
    return d;
}

} // namespace

SceneObject *ObjectTemplate::Instantiate(SceneObject *parent) const {
    RegisterReferenceRecord();
    // A template without an asset name is labelled with its root object's name.
    return SceneManager::Instantiate(Describe(_root), parent,
                                     "Template '" + (Name().empty() ? _root.name : Name()) + "'");
}

const TemplateField *TemplateBehaviour::Find(const std::string &name) const {
    for (const auto &f : fields)
        if (f.name == name) return &f;
    return nullptr;
}

// Answers nullopt both for values that are no reference and for broken ones, such as an empty key
// or a kind that is not a string; a caller that must tell them apart looks for $asset itself, as
// ReadNode does.
std::optional<AssetReference> ReadAssetReference(const nlohmann::json &value) {
    if (!value.is_object() || !value.contains("$asset")) return std::nullopt;
    const auto &key = value["$asset"];
    if (!key.is_string() || key.get_ref<const std::string &>().empty()) return std::nullopt;
    AssetReference ref{key.get<std::string>(), {}};
    if (value.contains("kind")) {
        if (!value["kind"].is_string()) return std::nullopt;
        ref.kind = value["kind"].get<std::string>();
    }
    return ref;
}

std::shared_ptr<Asset> ObjectTemplate::Decode(const AssetDecodeContext &ctx, std::string *error) {
    return detail::DecodeJson(ctx, "SceneObject", error, [&](const nlohmann::json &doc) -> std::shared_ptr<Asset> {
        // Starts at zero for each decode, so the object limit applies per template.
        int nodes = 0;
        return std::make_shared<ObjectTemplate>(ReadNode(doc, 0, nodes));
    });
}

} // namespace zemra
