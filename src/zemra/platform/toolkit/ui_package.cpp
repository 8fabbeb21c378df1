/*
 * Keeps the added packages in one registry and builds objects from their items. AddPackage parses
 * the description before registering anything and gives the package a table with one entry per
 * resource. MakeObject finds the package and item, fills the needed entries through the package's
 * loader, then passes the item to UIBuilder. GetResource and GetTexture use the same table, so an
 * asset loaded once is reused.
 */
#include "zemra/platform/toolkit/ui_package.h"

#include "zemra/base/reset_registry.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/catalog/asset_kinds.h"
#include "zemra/platform/catalog/texture.h"
#include "zemra/platform/engine/files.h"
#include "zemra/platform/engine/resources.h"
#include "zemra/platform/toolkit/detail/ui_builder.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace zemra {

// State shared by all packages. The reset hook replaces it whole, so packages, depth and counters
// are cleared together.
struct UIPackageRegistry {
    // Held by pointer, so the addresses handed to callers stay valid when the vector grows or
    // closes a gap.
    std::vector<std::unique_ptr<UIPackage>> packages;
    int depth = 0, objects = 0, graphics = 0;

    static UIPackageRegistry &Get() {
        static UIPackageRegistry registry;
        static const bool registered =
            ResetRegistry::Register("UI packages", [] { registry = UIPackageRegistry{}; });
        (void)registered;
        return registry;
    }
    static UIPackage *Add(std::unique_ptr<UIPackage> package) {
        Get().packages.push_back(std::move(package));
        return Get().packages.back().get();
    }
};

namespace {

std::string Where(const std::string &package, const std::string &item) {
    return "UI package '" + package + "'" + (item.empty() ? "" : ", item '" + item + "'");
}

// Resources of built-in packages sit beside the description: "<package>_<name><ext>".
UIResource LoadBuiltinResource(const std::string &package, const std::string &name, const std::string &ext,
                               const std::string &type) {
    // Package "Main", resource "bg" and extension ".png" give "Main_bg.png".
    std::string file = package + "_" + name + ext;
    std::ifstream in(Resources::Folder() + "/" + file, std::ios::binary);
    // The empty answer has no object, which Load reports as a resource that could not be loaded.
    if (!in) return {};
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string owned = bytes.str();
    AssetDecodeContext ctx{file, owned, nullptr, &owned};
    std::string error;
    auto asset = DecodeAsset(type, ctx, &error);
    if (asset) asset->SetName(file);
    return {asset, DestroyMethod::Destroy};
}

} // namespace

// The table is sized from the member, since the parameter has been moved from by then; this needs
// _description to be declared before _loaded. Index i means the same resource in both.
UIPackage::UIPackage(UIPackageDescription description, std::string prefix, ResourceLoader loader)
    : _description(std::move(description)), _prefix(std::move(prefix)), _loader(std::move(loader)),
      _loaded(_description.resources.size()) {}

UIPackage *UIPackage::AddPackage(std::string_view descriptionBytes, std::string assetNamePrefix, ResourceLoader loader) {
    UIPackageDescription description = UIPackageDescription::Parse(descriptionBytes);
    // The name is known only after parsing, so the duplicate check comes second. For a duplicate,
    // the new description, prefix and loader are dropped.
    if (UIPackage *there = GetByName(description.name)) return there;
    return UIPackageRegistry::Add(std::unique_ptr<UIPackage>(
        new UIPackage(std::move(description), std::move(assetNamePrefix), std::move(loader))));
}

UIPackage *UIPackage::AddPackage(const std::string &name) {
    if (UIPackage *there = GetByName(name)) return there;
    auto bytes = Resources::LoadBytes(name + "_fui");
    if (!bytes) throw ZemraException("UI package '" + name + "' is not in the built-in resources");
    UIPackageDescription description = UIPackageDescription::Parse(*bytes);
    // Under a different name the package would be registered where GetByName(name) cannot find it.
    if (description.name != name)
        throw ZemraException("UI package '" + name + "': the description names the package '" + description.name + "'");
    // The name is captured by copy because the loader is kept in the package and outlives this
    // call.
    auto loader = [name](const std::string &res, const std::string &ext, const std::string &type) {
        return LoadBuiltinResource(name, res, ext, type);
    };
    return UIPackageRegistry::Add(std::unique_ptr<UIPackage>(new UIPackage(std::move(description), "", loader)));
}

UIPackage *UIPackage::GetByName(const std::string &name) {
    for (auto &p : UIPackageRegistry::Get().packages) {
        if (p->Name() == name) return p.get();
    }
    return nullptr;
}

void UIPackage::RemovePackage(const std::string &name) {
    auto &packages = UIPackageRegistry::Get().packages;
    auto it = std::find_if(packages.begin(), packages.end(), [&](const auto &p) { return p->Name() == name; });
    if (it == packages.end()) return;
    // Objects keep their items and textures through shared ownership; only the registry lets go.
    auto removed = std::move(*it);
    // The package itself is destroyed on return, after it has left the list. Raw UIPackage
    // pointers to it are invalid from then on.
    packages.erase(it);
}

// A snapshot: later additions do not show up in it, and each pointer lasts only until its package
// is removed or the registry is reset.
std::vector<UIPackage *> UIPackage::Packages() {
    std::vector<UIPackage *> all;
    for (auto &p : UIPackageRegistry::Get().packages) all.push_back(p.get());
    return all;
}

std::shared_ptr<const UIPackageItem> UIPackage::GetItem(const std::string &itemName) const {
    for (const auto &item : _description.items) {
        if (item->name == itemName) return item;
    }
    return nullptr;
}

std::shared_ptr<const UIPackageItem> UIPackage::GetItem(const std::string &packageName, const std::string &itemName) {
    UIPackage *p = GetByName(packageName);
    return p ? p->GetItem(itemName) : nullptr;
}

UIObject *UIPackage::CreateObject(const std::string &packageName, const std::string &itemName) {
    return MakeObject(packageName, itemName, nullptr);
}

UIComponent *UIPackage::CreateObject(const std::string &packageName, const std::string &itemName,
                                     const UIComponentFactory &factory) {
    // The builder refuses a class for an item that is not a component.
    return static_cast<UIComponent *>(MakeObject(packageName, itemName, &factory));
}

UIObject *UIPackage::MakeObject(const std::string &packageName, const std::string &itemName,
                                const UIComponentFactory *factory) {
    UIPackage *p = GetByName(packageName);
    if (!p) throw ZemraException("UI package '" + packageName + "' is not added");
    auto item = p->GetItem(itemName);
    if (!item) throw ZemraException(Where(packageName, itemName) + ": no such item");
    // Resources load before the factory or the builder runs, so a failure throws while there is no
    // half-built object to undo.
    p->LoadItemAsset(*item);
    std::unique_ptr<UIComponent> made;
    // A null or empty factory leaves the instance null, and the builder is then given no
    // ready-made root.
    if (factory && *factory) {
        made = (*factory)();
        if (!made) throw ZemraException(Where(packageName, itemName) + ": the class factory made nothing");
    }
    return detail::UIBuilder::Create(*item, std::move(made));
}

// Answers the resource count for an unknown name. Callers compare it with _loaded.size(), which is
// the same number.
size_t UIPackage::ResourceIndex(const std::string &name) const {
    const auto &resources = _description.resources;
    for (size_t i = 0; i < resources.size(); ++i) {
        if (resources[i].name == name) return i;
    }
    return resources.size();
}

const UIPackage::Loaded &UIPackage::Load(size_t index, const std::string &itemName) {
    Loaded &l = _loaded[index];
    // Only a success is cached. An entry that was tried without getting an object asks the loader
    // again, so a later call can still succeed.
    if (l.tried && l.resource.object) return l;
    const UIResourceDescription &d = _description.resources[index];
    l.tried = true;
    if (_loader) l.resource = _loader(d.name, d.ext, d.type);
    // A package without a loader ends here too, because the object stays null.
    if (!l.resource.object)
        throw ZemraException(Where(Name(), itemName) + ": resource '" + d.name + d.ext + "' (" + d.type +
                             ") could not be loaded");
    // Only a Texture2D gets a wrapper, which also carries the loader's destroy method. For other
    // assets the texture stays null.
    if (auto texture = std::dynamic_pointer_cast<const Texture2D>(l.resource.object))
        l.texture = std::make_shared<UITexture>(texture, l.resource.destroyMethod);
    return l;
}

void UIPackage::LoadItemAsset(const UIPackageItem &item) {
    // The first failure throws and ends the loop; entries loaded before it stay in the table.
    for (size_t index : item.resources) Load(index, item.name);
}

std::shared_ptr<Asset> UIPackage::GetResource(const std::string &resourceName) {
    size_t index = ResourceIndex(resourceName);
    if (index == _loaded.size()) return nullptr;
    try {
        // The item name is empty because no item is involved. The error that Load throws for a
        // failed resource becomes null here.
        return Load(index, "").resource.object;
    } catch (const ZemraException &) {
        return nullptr;
    }
}

std::shared_ptr<UITexture> UIPackage::GetTexture(const std::string &resourceName) {
    size_t index = ResourceIndex(resourceName);
    // GetResource does the loading and turns a failure into null, so the entry read below is
    // filled.
    if (index == _loaded.size() || !GetResource(resourceName)) return nullptr;
    // Still null for a resource that is not a texture. Callers share this one wrapper rather than
    // each getting their own.
    return _loaded[index].texture;
}

int UIPackage::ConstructingDepth() { return UIPackageRegistry::Get().depth; }
// Each call needs a matching LeaveConstruction, also when construction throws, because the depth
// is a plain counter without limits.
void UIPackage::EnterConstruction() { ++UIPackageRegistry::Get().depth; }
void UIPackage::LeaveConstruction() { --UIPackageRegistry::Get().depth; }
int UIPackage::ObjectsCreated() { return UIPackageRegistry::Get().objects; }
int UIPackage::GraphicsCreated() { return UIPackageRegistry::Get().graphics; }

void UIPackage::ResetCreatedCounters() {
    auto &r = UIPackageRegistry::Get();
    // The depth is left alone, so a reset during a construction does not upset the nesting.
    r.objects = r.graphics = 0;
}

void UIPackage::CountCreated(bool graphic) {
    auto &r = UIPackageRegistry::Get();
    // Graphics are counted among the objects as well: one graphic and one other object give 2
    // objects and 1 graphic.
    ++r.objects;
    if (graphic) ++r.graphics;
}

} // namespace zemra
