#include "zemra/platform/catalog/object_template.h"

#include "zemra/platform/catalog/detail/json_decode.h"

namespace zemra {
namespace {

constexpr int kMaxDepth = 64;
constexpr int kMaxNodes = 100000;

TemplateNode ReadNode(const nlohmann::json &j, int depth, int &nodes) {
    if (depth > kMaxDepth) detail::ThrowDecode("objects nested deeper than 64");
    if (++nodes > kMaxNodes) detail::ThrowDecode("more than 100000 objects");
    if (!j.is_object()) detail::ThrowDecode("an object must be a JSON object");
    TemplateNode node;
    node.name = j.at("name").get<std::string>();
    node.active = j.value("active", true);
    for (const auto &b : j.value("behaviours", nlohmann::json::array())) {
        TemplateBehaviour behaviour;
        behaviour.type = b.at("type").get<std::string>();
        if (behaviour.type.empty()) detail::ThrowDecode("behaviour of " + node.name + " without a type");
        const nlohmann::json fields = b.value("fields", nlohmann::json::object());
        for (const auto &[name, v] : fields.items()) {
            TemplateField field{name, nullptr, ReadAssetReference(v)};
            if (!field.reference) {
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

} // namespace

const TemplateField *TemplateBehaviour::Find(const std::string &name) const {
    for (const auto &f : fields)
        if (f.name == name) return &f;
    return nullptr;
}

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
        int nodes = 0;
        return std::make_shared<ObjectTemplate>(ReadNode(doc, 0, nodes));
    });
}

} // namespace zemra
