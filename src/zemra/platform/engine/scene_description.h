// What a scene holds before it is loaded: a tree of object descriptions with behaviours named by
// registered type and their field values. Plain values, built in code or parsed from JSON (outside
// bytes: Parse checks everything and throws ZemraException naming the place).
#pragma once

#include "zemra/platform/engine/math.h"

#include <string>
#include <string_view>
#include <vector>

namespace zemra {

// What a scene holds before it is loaded: a tree of scene objects whose behaviours are named by
// registered type (BehaviourTypes) with plain field values. Built in code by the host program (the
// boot scene) or parsed from a JSON document (content scenes shipped through the catalogs):
//   {"name": "Launch", "objects": [{"name": "GameEntry", "active": true, "persistent": false,
//     "position": [0, 0, 0], "scale": [1, 1, 1],
//     "behaviours": [{"type": "GameEntry", "enabled": true, "fields": {"TargetFPS": 60}}],
//     "children": [...]}]}
// Every key but "name" may be left out. Plain values; Parse throws ZemraException
// "<source>: <problem>" for a malformed document and never returns half a description.
struct BehaviourDescription {
    std::string type;
    bool enabled = true;
    // The field values as a JSON object text; empty for none.
    std::string fields;
};

struct ObjectDescription {
    std::string name;
    bool active = true;
    bool persistent = false;
    Vec3 position;
    Vec3 scale{1, 1, 1};
    std::vector<BehaviourDescription> behaviours;
    std::vector<ObjectDescription> children;
};

struct SceneDescription {
    std::string name;
    std::vector<ObjectDescription> objects;

    static SceneDescription Parse(std::string_view json, const std::string &sourceName);
};

} // namespace zemra
