/*
 * Turns JSON text into a tree of scene descriptions and throws ZemraException at the first value
 * that does not fit. Parse handles the top level of the document, and Reader walks down the
 * objects, with ReadObject calling itself for children. The place in the document is passed down
 * as a growing path string, so that an error can name it. Unknown keys are ignored.
 */
#include "zemra/platform/engine/scene_description.h"

#include "zemra/core/zemra_exception.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <vector>

namespace zemra {
namespace {

using Json = nlohmann::ordered_json;

// Deeper trees than these are refused rather than walked recursively.
constexpr int MaxDepth = 256;
constexpr size_t MaxFieldDepth = 64;

// Without recursion, so that a hostile document cannot exhaust the stack here.
bool NestedDeeperThan(const Json &root, size_t limit) {
    // Depth counts containers, the root being 1: {"a": [5]} reaches 2, and the 5 is not counted.
    // With a limit of 64, the 65th nested container makes the answer true.
    std::vector<std::pair<const Json *, size_t>> stack{{&root, 1}};
    while (!stack.empty()) {
        auto [value, depth] = stack.back();
        stack.pop_back();
        if (!value->is_structured()) continue;
        if (depth > limit) return true;
        for (const auto &child : *value) stack.emplace_back(&child, depth + 1);
    }
    return false;
}

struct Reader {
    // A reference, so the string must outlive the reader; Parse keeps its reader for the one call.
    const std::string &source;

    [[noreturn]] void Fail(const std::string &path, const std::string &problem) const {
        throw ZemraException(source + ": " + (path.empty() ? "" : path + ": ") + problem);
    }

    // Returns null for a missing key, so that optional members keep their defaults, and throws for
    // a value of another kind. An explicit JSON null counts as another kind: "active": null is an
    // error, not a default. The pointer leads into the document.
    const Json *Member(const Json &object, const char *key, Json::value_t kind, const std::string &path) const {
        auto it = object.find(key);
        if (it == object.end()) return nullptr;
        if (it->type() != kind && !(kind == Json::value_t::number_float && it->is_number()))
            Fail(path + "." + key, std::string("expected ") + KindName(kind));
        return &*it;
    }

    static const char *KindName(Json::value_t kind) {
        switch (kind) {
        case Json::value_t::string:
            return "a string";
        case Json::value_t::boolean:
            return "true or false";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        default:
            return "a number";
        }
    }

    Vec3 ReadVec3(const Json &value, const std::string &path) const {
        if (!value.is_array() || value.size() != 3) Fail(path, "expected an array of 3 numbers");
        float c[3];
        for (size_t i = 0; i < 3; ++i) {
            if (!value[i].is_number()) Fail(path, "expected an array of 3 numbers");
            double d = value[i].get<double>();
            // Written as a negated <= so that NaN would fail too. A value such as 1e39 fits a
            // double but not a float, and converting it would be undefined behaviour.
            if (!(std::fabs(d) <= std::numeric_limits<float>::max())) Fail(path, "number out of range");
            c[i] = static_cast<float>(d);
        }
        return {c[0], c[1], c[2]};
    }

    ObjectDescription ReadObject(const Json &value, const std::string &path, int depth) const {
        // Top-level objects start at depth 1, so 256 levels are accepted and the 257th is refused
        // before it is read.
        if (depth > MaxDepth) Fail(path, "objects nested too deeply");
        if (!value.is_object()) Fail(path, "expected an object");
        ObjectDescription object;
        const Json *name = Member(value, "name", Json::value_t::string, path);
        if (!name) Fail(path, "missing \"name\"");
        object.name = name->get<std::string>();
        // The name is read first because later error paths include it, as in
        // objects[0](Canvas).children[2].
        std::string here = path + "(" + object.name + ")";
        if (auto *v = Member(value, "active", Json::value_t::boolean, here)) object.active = v->get<bool>();
        if (auto *v = Member(value, "persistent", Json::value_t::boolean, here)) object.persistent = v->get<bool>();
        if (auto *v = Member(value, "position", Json::value_t::array, here))
            object.position = ReadVec3(*v, here + ".position");
        if (auto *v = Member(value, "scale", Json::value_t::array, here)) object.scale = ReadVec3(*v, here + ".scale");
        if (auto *list = Member(value, "behaviours", Json::value_t::array, here)) {
            for (size_t i = 0; i < list->size(); ++i) {
                std::string at = here + ".behaviours[" + std::to_string(i) + "]";
                const Json &b = (*list)[i];
                if (!b.is_object()) Fail(at, "expected an object");
                BehaviourDescription behaviour;
                const Json *type = Member(b, "type", Json::value_t::string, at);
                if (!type) Fail(at, "missing \"type\"");
                behaviour.type = type->get<std::string>();
                if (auto *v = Member(b, "enabled", Json::value_t::boolean, at)) behaviour.enabled = v->get<bool>();
                if (auto *v = Member(b, "fields", Json::value_t::object, at)) {
                    // Checked before dump(), which recurses once per level.
                    if (NestedDeeperThan(*v, MaxFieldDepth)) Fail(at + ".fields", "values nested too deeply");
                    // An empty "fields" object becomes the text "{}", which differs from the empty
                    // string left by a missing key.
                    behaviour.fields = v->dump();
                }
                object.behaviours.push_back(std::move(behaviour));
            }
        }
        if (auto *list = Member(value, "children", Json::value_t::array, here)) {
            for (size_t i = 0; i < list->size(); ++i)
                object.children.push_back(
                    ReadObject((*list)[i], here + ".children[" + std::to_string(i) + "]", depth + 1));
        }
        return object;
    }
};

} // namespace

SceneDescription SceneDescription::Parse(std::string_view json, const std::string &sourceName) {
    Reader reader{sourceName};
    // The last argument turns parse exceptions off: malformed text comes back as a discarded
    // value, and the error can then carry the source name.
    Json document = Json::parse(json.begin(), json.end(), nullptr, false);
    if (document.is_discarded()) reader.Fail("", "not a JSON document");
    if (!document.is_object()) reader.Fail("", "expected an object");
    SceneDescription scene;
    const Json *name = reader.Member(document, "name", Json::value_t::string, "");
    if (!name) reader.Fail("", "missing \"name\"");
    scene.name = name->get<std::string>();
    if (auto *list = reader.Member(document, "objects", Json::value_t::array, "")) {
        for (size_t i = 0; i < list->size(); ++i)
            scene.objects.push_back(reader.ReadObject((*list)[i], "objects[" + std::to_string(i) + "]", 1));
    }
    return scene;
}

} // namespace zemra
