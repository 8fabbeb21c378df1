// Text assets, data assets and scenes built into the package, loaded by name from its resources
// folder (Application::StreamingAssetsPath() + "/resources" unless the host sets another). A missing
// asset loads as nothing, as the boot expects; an empty or unsafe name throws ZemraException. Main
// thread only; the lookup rules are below.
#pragma once

#include "zemra/platform/engine/data_asset.h"
#include "zemra/platform/engine/scene_description.h"

#include <memory>
#include <optional>
#include <string>

namespace zemra {

// A name may hold sub-folders ("UI/Boot") and has no extension: a text asset is the first of
// <name>.txt, <name>.json, <name>.bytes that exists; a data asset is <name>.asset, a data-asset
// document (data_asset.h); a scene is <name>.scene, a scene description document (the format of
// the catalogs' scenes, scene_description.h). Misuse throws "Resources: empty asset name" /
// "Resources: unsafe asset name '<name>'" ("../x", "/etc/x"). A file that exists but cannot be read
// or decoded is logged as an error naming the file, and the load returns nothing. Every load reads
// the file again and returns a fresh object.
class Resources {
public:
    static std::string Folder();
    // "" restores the default.
    static void SetFolder(std::string folder);

    // The text of a text asset; a leading UTF-8 byte-order mark is dropped.
    static std::optional<std::string> LoadText(const std::string &name);
    // The unchanged bytes of a text asset (for binary content such as UI package descriptions).
    static std::optional<std::string> LoadBytes(const std::string &name);

    static std::shared_ptr<DataAsset> LoadDataAsset(const std::string &name);
    // Null when the asset is missing, broken, or of a class that is not a T.
    template <typename T> static std::shared_ptr<T> LoadData(const std::string &name) {
        return std::dynamic_pointer_cast<T>(LoadDataAsset(name));
    }

    // The description of a built-in scene (the first scene the player loads ships this way).
    static std::optional<SceneDescription> LoadScene(const std::string &name);
};

} // namespace zemra
