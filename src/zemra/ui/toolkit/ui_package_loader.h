// Loads one UI package from the asset catalog: every asset filed under the package's folder key
// through AssetManager, the description ("<path>/<name>_fui.bytes") added to the toolkit, and the
// toolkit's requests for the package's textures and sounds answered from the loaded assets, whose
// references are kept until the package is removed. UIPackageLoader keeps one loader per package
// name; a game's PackageLoaderBase builds on it. Main thread only.
#pragma once

#include "zemra/assets/asset_request.h"
#include "zemra/platform/toolkit/ui_package.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zemra {

class SinglePackageLoader {
public:
    // Starts loading at once; Completed is called once with the result (not when released first).
    SinglePackageLoader(std::string packageName, std::string assetPath);
    SinglePackageLoader(const SinglePackageLoader &) = delete;
    SinglePackageLoader &operator=(const SinglePackageLoader &) = delete;
    ~SinglePackageLoader();

    // The callers waiting for this package.
    std::function<void(bool)> Completed;
    bool IsLoading() const { return _isLoading; }
    // Gives back every asset reference; asked while loading, it happens when loading ends and the
    // waiting callers are not called.
    void Release();

    const std::string &AssetPrefix() const { return _assetPrefix; }
    const std::string &PackagePrefix() const { return _packagePrefix; }
    const std::string &PackageConfigAssetKey() const { return _packageConfigAssetKey; }
    // The key under which the toolkit's request for a resource is looked up.
    std::string ResourceKey(const std::string &name, const std::string &extension, const std::string &type) const;

private:
    void OnLocations(const std::vector<LocationPtr> &locations);
    void OnLoadAsset(AssetRequest &request);
    void Finish();
    UIResource LoadResource(const std::string &name, const std::string &extension, const std::string &type);

    std::string _packageName;
    std::string _assetPrefix, _packagePrefix, _packageConfigAssetKey;
    std::vector<std::shared_ptr<AssetRequest>> _allRequest;
    std::shared_ptr<AssetRequest> _configRequest;
    int32_t _remainLoadCount = 0;
    bool _isLoading = false, _hasErr = false, _needRelease = false;
    // Answers that arrive after the loader is gone are ignored.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

class UIPackageLoader {
public:
    // A package still loading gets `complete` chained to its callers; otherwise a new load starts
    // (replacing a finished loader of that name).
    static void LoadPackage(const std::string &packageName, const std::string &assetPath, std::function<void(bool)> complete);
    // Removes the package from the toolkit and releases its loader's assets.
    static void RemovePackage(const std::string &packageName, const std::string &assetPath);
    static SinglePackageLoader *Find(const std::string &packageName);
};

} // namespace zemra
