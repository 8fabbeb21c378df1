#include "ui/toolkit/ui_content.h"

#include "support/content_tree.h"
#include "support/web_steps.h"
#include "ui-package-builder/ui_package_builder.h"
#include "ui/toolkit/toolkit_windows.h"
#include "zemra/assets/asset_manager.h"
#include "zemra/platform/catalog/catalog_paths.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zemra::test {

namespace fs = std::filesystem;

namespace {
// The labels equal the folder strings that tests pass to LoadPackage. The "extra" group has none,
// because its assets are requested by key.
const char *kDescription = R"({
    "groups": [
        {"name": "shop", "include": ["UI/Shop/*"], "remote": true, "labels": ["UI/Shop"]},
        {"name": "broken", "include": ["UI/Broken/*"], "remote": true, "labels": ["UI/Broken"]},
        {"name": "empty", "include": ["UI/Empty/*"], "remote": true, "labels": ["UI/Empty"]},
        {"name": "extra", "include": ["Extra/*"], "remote": true}
    ]
})";
} // namespace

UIContent::UIContent() {
    fs::path content = dir / "content", resources = dir / "resources";
    fs::create_directories(resources);
    WriteFile(resources / "atlas0.png", MakePng(8, 8));
    UIPackageBuilder::Build(ShopPackageJson(true), resources, content / "UI" / "Shop");
    fs::create_directories(content / "UI" / "Broken");
    WriteFile(content / "UI" / "Broken" / "Broken_fui.bytes",
              R"({"name":"Broken","items":[{"name":"B","kind":"component","children":[{"kind":"component","item":"Gone"}]}]})");
    WriteFile(content / "UI" / "Broken" / "note.txt", "not a package");
    fs::create_directories(content / "UI" / "Empty");
    WriteFile(content / "UI" / "Empty" / "readme.txt", "no description here");
    fs::create_directories(content / "Extra");
    auto table = ShopBindingTable();
    WriteFile(content / "Extra" / "Bindings.bytes", std::string(table.begin(), table.end()));
    WriteFile(content / "Extra" / "coin.png", MakePng(4, 4));
    WriteFile(content / "Extra" / "gem.png", MakePng(2, 2));
    WriteFile(content / "Extra" / "title.ttf", MakeFont("Shop Title"));

    BuildAndUse(kDescription, &server);
}

} // namespace zemra::test
