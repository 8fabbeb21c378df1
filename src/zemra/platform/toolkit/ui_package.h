// UIPackage: the registry of added UI packages and the building of objects from their items. Called
// by the boot UI, the window resource pool and the package loaders. A bad description is refused
// whole (ZemraException naming package and item, nothing registered); objects made from a package
// that is later removed keep working until they are disposed. Main thread only.
#pragma once

#include "zemra/platform/catalog/asset.h"
#include "zemra/platform/toolkit/ui_component.h"
#include "zemra/platform/toolkit/ui_package_item.h"
#include "zemra/platform/toolkit/ui_texture.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zemra {

// What a resource loader answers: the engine object (null when it has none) and how the toolkit may
// destroy it (None: never).
struct UIResource {
    std::shared_ptr<Asset> object;
    DestroyMethod destroyMethod = DestroyMethod::None;
};

// Makes a new instance of a game class for an item (the window and header classes).
using UIComponentFactory = std::function<std::unique_ptr<UIComponent>()>;

// A package comes from description bytes (our JSON format, docs/formats.md) with a resource loader
// the toolkit asks for each texture or other asset an item uses when an object is first made from
// it, or from the application's built-in resources ("<name>_fui.bytes" and "<name>_<res><ext>").
// Adding a name that is already added returns the package there.
class UIPackage {
public:
    // (resource name, extension, type name such as "Texture2D") -> resource.
    using ResourceLoader = std::function<UIResource(const std::string &name, const std::string &ext,
                                                    const std::string &type)>;

    // `assetNamePrefix` is kept for the loader's use (AssetNamePrefix()).
    static UIPackage *AddPackage(std::string_view descriptionBytes, std::string assetNamePrefix, ResourceLoader loader);
    // A built-in package; throws ZemraException "UI package '<name>' is not in the built-in resources"
    // when "<name>_fui.bytes" is missing.
    static UIPackage *AddPackage(const std::string &name);
    static UIPackage *GetByName(const std::string &name);
    // No-op for a name that is not added.
    static void RemovePackage(const std::string &name);
    static std::vector<UIPackage *> Packages();

    // Items' shared part, valid as long as an object or caller holds it.
    static std::shared_ptr<const UIPackageItem> GetItem(const std::string &packageName, const std::string &itemName);

    // An object built from the item: a component tree, or a single object for items of another
    // kind. Throws ZemraException for an unknown package or item, or a resource that cannot be
    // loaded (naming the package, the item and the resource); nothing is left behind.
    static UIObject *CreateObject(const std::string &packageName, const std::string &itemName);
    // The item's root built as an instance of the factory's class (the item must be a component).
    static UIComponent *CreateObject(const std::string &packageName, const std::string &itemName,
                                     const UIComponentFactory &factory);
    template <typename T> static T *CreateObject(const std::string &packageName, const std::string &itemName) {
        static_assert(std::is_base_of_v<UIComponent, T>, "items build components of classes derived from UIComponent");
        return static_cast<T *>(
            CreateObject(packageName, itemName, [] { return std::unique_ptr<UIComponent>(new T()); }));
    }

    const std::string &Name() const { return _description.name; }
    const std::string &AssetNamePrefix() const { return _prefix; }
    const UIPackageDescription &Description() const { return _description; }
    std::shared_ptr<const UIPackageItem> GetItem(const std::string &itemName) const;

    // Asks the loader now for every resource the item uses (objects made later reuse them).
    // Throws like CreateObject when one cannot be loaded.
    void LoadItemAsset(const UIPackageItem &item);
    // The loaded resource of that name (loading it when needed); null when the loader has none.
    std::shared_ptr<Asset> GetResource(const std::string &resourceName);
    // A texture resource as the toolkit shows it, or null.
    std::shared_ptr<UITexture> GetTexture(const std::string &resourceName);

    // Construction bookkeeping, as filling an existing object from an item needs it: the depth of
    // nested constructions and the counts of objects and graphics made since the last reset.
    static int ConstructingDepth();
    static void EnterConstruction();
    static void LeaveConstruction();
    static int ObjectsCreated();
    static int GraphicsCreated();
    static void ResetCreatedCounters();

    // Used by the object builder.
    static void CountCreated(bool graphic);

private:
    UIPackage(UIPackageDescription description, std::string prefix, ResourceLoader loader);
    struct Loaded {
        bool tried = false;
        UIResource resource;
        std::shared_ptr<UITexture> texture;
    };
    friend struct UIPackageRegistry;
    static UIObject *MakeObject(const std::string &packageName, const std::string &itemName,
                                const UIComponentFactory *factory);
    size_t ResourceIndex(const std::string &name) const;
    const Loaded &Load(size_t index, const std::string &itemName);

    UIPackageDescription _description;
    std::string _prefix;
    ResourceLoader _loader;
    std::vector<Loaded> _loaded;
};

} // namespace zemra
