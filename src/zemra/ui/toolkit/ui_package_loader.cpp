/*
 * Turns a folder key into loaded assets and a toolkit package. The constructor asks the catalog
 * for locations, OnLocations starts a request for each one, and every answer lowers
 * _remainLoadCount; the one that brings it to zero runs Finish, where the toolkit is given the
 * description and the callers their result. The static functions share one map of loaders by
 * package name, so a request for a package that is still loading joins the load under way. The
 * asynchronous callbacks capture this with a weak copy of _alive and must test it before they
 * touch a member.
 */
#include "zemra/ui/toolkit/ui_package_loader.h"

#include "zemra/assets/asset_manager.h"
#include "zemra/base/reset_registry.h"
#include "zemra/base/type_name.h"
#include "zemra/core/logger.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/catalog/catalog_system.h"
#include "zemra/platform/catalog/text_asset.h"

#include <unordered_map>

namespace zemra {
namespace {

std::unordered_map<std::string, std::unique_ptr<SinglePackageLoader>> &Loaders() {
    static std::unordered_map<std::string, std::unique_ptr<SinglePackageLoader>> loaders;
    // A static initializer runs once, so the reset hook is registered on the first call only,
    // however often the map is asked for.
    static const bool registered = ResetRegistry::Register("UIPackageLoader", [] {
        auto old = std::move(loaders); // destructors must not see a half-cleared map
        loaders.clear();
    });
    (void)registered;
    return loaders;
}

// A package folder may hold ".fui" assets, which the asset manager loads only once told how.
void EnsureUIPackageAssetLoader() {
    try {
        AssetManager::RegisterAssetLoader<UIPackageAsset>();
    } catch (const ZemraException &) {
        // already registered
    }
}

} // namespace

// For the name "Shop" and path "ui/shop" the prefixes are "ui/shop/" and "ui/shop/Shop_", and the
// description's key is "ui/shop/Shop_fui.bytes". The initializers read _packageName because the
// parameter has been moved from, so that member must stay declared ahead of the prefixes.
SinglePackageLoader::SinglePackageLoader(std::string packageName, std::string assetPath)
    : _packageName(std::move(packageName)), _assetPrefix(assetPath + "/"),
      _packagePrefix(assetPath + "/" + _packageName + "_"), _packageConfigAssetKey(_packagePrefix + "fui.bytes") {
    _isLoading = true;
    EnsureUIPackageAssetLoader();
    OperationHandle handle = CatalogSystem::GetResourceLocations(assetPath, std::nullopt);
    std::weak_ptr<bool> alive = _alive;
    handle.AddCompleted([this, alive](OperationHandle &done) {
        if (alive.expired()) return;
        // Copied out before the handle is released, so the list does not depend on what the handle
        // keeps.
        auto locations = done.Locations();
        done.Release();
        OnLocations(locations);
    });
}

SinglePackageLoader::~SinglePackageLoader() {
    // Covers loaders dropped without Release, such as a replaced one. After Release the list is
    // empty, so no reference goes back twice.
    for (auto &request : _allRequest) request->DecRef();
}

void SinglePackageLoader::OnLocations(const std::vector<LocationPtr> &locations) {
    _hasErr = false;
    if (locations.empty()) {
        // Nothing is filed under the folder key: no asset would ever answer.
        Logger::Error("UI package " + _packageName + ": no assets under " + _assetPrefix);
        _hasErr = true;
        Finish();
        return;
    }
    std::weak_ptr<bool> alive = _alive;
    // The whole batch is counted before the first load starts. With three assets counted one at a
    // time, an immediate first answer would go from 1 to 0 and finish with two still to come.
    _remainLoadCount += static_cast<int32_t>(locations.size());
    for (const auto &location : locations) {
        std::shared_ptr<AssetRequest> request;
        try {
            request = AssetManager::LoadAsset(location->PrimaryKey(), location->ResourceType(), true);
        } catch (const std::exception &e) {
            Logger::Error("UI package " + _packageName + ": " + location->PrimaryKey() + ": " + e.what());
            _hasErr = true;
            // A load that could not start counts as answered; otherwise the count would never
            // reach zero and the callers would wait forever.
            if (--_remainLoadCount == 0) Finish();
            continue;
        }
        request->AddCompleted([this, alive](AssetRequest &done) {
            if (!alive.expired()) OnLoadAsset(done);
        });
    }
}

void SinglePackageLoader::OnLoadAsset(AssetRequest &request) {
    std::shared_ptr<AssetRequest> shared = request.shared_from_this();
    if (request.Succeed() && request.Result()) {
        // The load's own reference is the one kept (taking another would never be given back).
        _allRequest.push_back(shared);
        if (request.Key == _packageConfigAssetKey && std::dynamic_pointer_cast<TextAsset>(request.Result()))
            _configRequest = shared;
    } else {
        Logger::Error("UI package " + _packageName + ": " + request.Key + " did not load: " + request.Error());
        _hasErr = true;
        // A failed request is not put in _allRequest, so its reference has to be given back here.
        request.DecRef();
    }
    if (--_remainLoadCount == 0) Finish();
}

void SinglePackageLoader::Finish() {
    if (!_hasErr && !_needRelease && _configRequest) {
        auto text = _configRequest->ResultAs<TextAsset>();
        std::weak_ptr<bool> alive = _alive;
        try {
            // The toolkit may ask for resources long after Finish has returned, so the callback
            // tests _alive on each request and answers with an empty resource once the loader is
            // gone.
            UIPackage::AddPackage(text->Bytes(), "", [this, alive](const std::string &name, const std::string &ext,
                                                                   const std::string &type) {
                return alive.expired() ? UIResource{} : LoadResource(name, ext, type);
            });
        } catch (const ZemraException &e) {
            Logger::Error("UI package " + _packageName + ": " + e.what());
            _hasErr = true;
        }
    }
    // Must be cleared before the Release below, which would otherwise only set _needRelease and
    // keep the assets.
    _isLoading = false;
    if (_hasErr || _needRelease) Release();
    if (_needRelease) return;
    // Taken out of the member first because a callback may load the same package again, which
    // replaces and destroys this loader. Nothing here touches a member after the call.
    auto completed = std::move(Completed);
    Completed = nullptr;
    if (completed) completed(!_hasErr);
}

std::string SinglePackageLoader::ResourceKey(const std::string &name, const std::string &extension,
                                             const std::string &type) const {
    // With the prefixes "ui/shop/" and "ui/shop/Shop_", a "Texture2D" named "atlas0" with ".png"
    // gives "ui/shop/Shop_atlas0.png"; a type other than these two gives "ui/shop/atlas0.png".
    const bool own = type == "Texture2D" || type == "AudioClip";
    return (own ? _packagePrefix : _assetPrefix) + name + extension;
}

UIResource SinglePackageLoader::LoadResource(const std::string &name, const std::string &extension, const std::string &type) {
    const std::string key = ResourceKey(name, extension, type);
    // Key and type must both match, as one key can be loaded under several types.
    // DestroyMethod::None leaves the asset's lifetime to the reference held in _allRequest.
    for (const auto &request : _allRequest)
        if (request->Key == key && SimpleNameOf(request->Type) == type) return {request->Result(), DestroyMethod::None};
    return {};
}

void SinglePackageLoader::Release() {
    // Answers still on their way would add references after the list had been emptied, so Finish
    // repeats the call once the last one is in.
    if (_isLoading) {
        _needRelease = true;
        return;
    }
    // Emptied before the first DecRef, so a call that leads back here finds nothing left to give
    // back.
    auto requests = std::move(_allRequest);
    _allRequest.clear();
    _configRequest = nullptr;
    for (auto &request : requests) request->DecRef();
}

void UIPackageLoader::LoadPackage(const std::string &packageName, const std::string &assetPath,
                                  std::function<void(bool)> complete) {
    auto &loaders = Loaders();
    auto it = loaders.find(packageName);
    if (it != loaders.end() && it->second->IsLoading()) {
        auto &loader = *it->second;
        if (!loader.Completed) {
            loader.Completed = std::move(complete);
        } else if (complete) {
            // Callers are answered in the order they asked: a third one wraps the pair already
            // made from the first two. An empty callback is dropped, so next can be called without
            // a test.
            loader.Completed = [first = std::move(loader.Completed), next = std::move(complete)](bool ok) {
                first(ok);
                next(ok);
            };
        }
        return;
    }
    auto loader = std::make_unique<SinglePackageLoader>(packageName, assetPath);
    loader->Completed = std::move(complete);
    // A finished loader of the same name is replaced; its references go back.
    loaders[packageName] = std::move(loader);
}

void UIPackageLoader::RemovePackage(const std::string &packageName, const std::string &assetPath) {
    (void)assetPath;
    // The toolkit lets go of the package before the references behind its textures and sounds are
    // given back.
    if (UIPackage::GetByName(packageName)) UIPackage::RemovePackage(packageName);
    auto &loaders = Loaders();
    auto it = loaders.find(packageName);
    if (it == loaders.end()) return;
    it->second->Release();
    // Still loading: it releases when loading ends, so it stays until then.
    if (!it->second->IsLoading()) loaders.erase(it);
}

// The map keeps ownership: the pointer ends with RemovePackage, with a new load that replaces the
// loader, or with a reset.
SinglePackageLoader *UIPackageLoader::Find(const std::string &packageName) {
    auto &loaders = Loaders();
    auto it = loaders.find(packageName);
    return it == loaders.end() ? nullptr : it->second.get();
}

} // namespace zemra
