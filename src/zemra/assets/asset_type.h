// AssetType: the indices of the asset manager's preset type list. Load configurations store them
// as plain integers and AssetManager::GetAssetType turns them back into the catalog's kind types;
// types registered later with RegisterAssetLoader continue at 16.
#pragma once

#include <cstdint>
#include <string>

namespace zemra {

enum class AssetType : int32_t {
    Scene = 0,
    AssetBundle = 1,
    TextAsset = 2,
    Texture = 3,
    Texture2D = 4,
    Texture3D = 5,
    AudioClip = 6,
    AnimationClip = 7,
    Font = 8,
    Mesh = 9,
    Sprite = 10,
    Material = 11,
    Shader = 12,
    SceneObject = 13,
    DataAsset = 14,
    AnimationController = 15,
};

constexpr int32_t PresetAssetTypeCount = 16;

std::string ToString(AssetType type);

} // namespace zemra
