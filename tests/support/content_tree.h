// A small content folder and group description for the catalog and builder tests: UI package
// files, a sprite on its atlas, a scene addressed "Launch", shared local assets and on-demand
// pack 1, and a data asset addressed "GameLoadConfig". WriteSampleContent fills `folder` and returns the description
// JSON.
#pragma once

#include "zemra/platform/engine/data_asset.h"

#include <filesystem>
#include <string>

namespace zemra::test {

// The data asset class of the sample's "GameLoadConfig" (registered when this library loads).
struct SampleLoadConfig : DataAsset {
    std::string Name, SceneLabel;
};

std::string WriteSampleContent(const std::filesystem::path &folder);
// An RGBA PNG of the given size whose pixel (x, y) is (x, y, 7, 255).
std::string MakePng(int width, int height);
// A TrueType file holding only a "name" table with the family (Windows UTF-16BE record).
std::string MakeFont(const std::string &family);

} // namespace zemra::test
