// CatalogSystem: loads of assets and scenes, with the bundles they need counted per operation.
#include "zemra/platform/catalog/catalog_system.h"

#include "zemra/platform/catalog/asset_kinds.h"
#include "zemra/platform/catalog/detail/catalog_operation.h"
#include "zemra/platform/catalog/detail/loaded_bundles.h"
#include "zemra/platform/catalog/scene_asset.h"
#include "zemra/platform/engine/engine.h"

#include <unordered_map>
#include <unordered_set>

namespace zemra {
namespace {

using Op = std::shared_ptr<detail::CatalogOperation>;
using Bundles = std::unordered_map<const ResourceLocation *, std::shared_ptr<AssetBundle>>;

// The bundles an operation holds, released with it.
struct Held {
    std::vector<std::pair<std::string, std::string>> bundles; // name, hash
    // Empties the list after giving the bundles back, so a failed load can call this itself and a
    // later onReleased call finds nothing to release twice.
    void ReleaseAll() {
        for (const auto &[name, hash] : bundles) detail::LoadedBundles::Release(name, hash);
        bundles.clear();
    }
};

// Acquires every distinct bundle the locations need, then calls `ready` with them (or fails the
// operation). An operation released meanwhile gives back what arrives after.
void AcquireBundles(const Op &op, const std::vector<LocationPtr> &locations,
                    std::function<void(const Bundles &)> ready) {
    auto held = std::make_shared<Held>();
    op->onReleased = [held] { held->ReleaseAll(); };
    std::vector<LocationPtr> needed;
    // Distinct means distinct location objects, compared by address. Bundles is keyed by the same
    // addresses, which is how AssetOf finds its entry.
    std::unordered_set<const ResourceLocation *> seen;
    for (const auto &loc : locations) {
        if (loc->IsBundle() && seen.insert(loc.get()).second) needed.push_back(loc);
        for (const auto &dep : loc->Dependencies())
            if (dep->IsBundle() && seen.insert(dep.get()).second) needed.push_back(dep);
    }
    struct Progress {
        Bundles bundles;
        size_t remaining = 0;
        std::string firstError;
    };
    auto progress = std::make_shared<Progress>();
    // Set to the full count before the first Acquire, so a callback that runs at once inside the
    // loop cannot reach zero while other bundles are still to be asked for.
    progress->remaining = needed.size();
    // Here ready runs before this function returns, and AssetOf then reports the location that has
    // no bundle.
    if (needed.empty()) return ready(progress->bundles);
    std::weak_ptr<detail::CatalogOperation> weak = op;
    for (const auto &loc : needed) {
        detail::LoadedBundles::Acquire(loc, [=](std::shared_ptr<AssetBundle> bundle, const std::string &error) {
            auto op = weak.lock();
            if (bundle) {
                // The callback copies ready, which the loads build around op, so the operation can
                // outlive its last release; refCount is what tells whether it is still wanted.
                if (op && op->refCount > 0)
                    held->bundles.emplace_back(loc->Data()->bundleName, loc->Data()->hash);
                else
                    detail::LoadedBundles::Release(loc->Data()->bundleName, loc->Data()->hash);
                progress->bundles[loc.get()] = bundle;
            } else if (progress->firstError.empty()) {
                progress->firstError = error;
            }
            // The count drops on every arrival, failed or not. With three bundles of which the
            // second fails, it goes 3, 2, 1, 0; only at 0 are the first and third given back and
            // the operation failed with the second's error. Failing earlier would let the third
            // join a list that was already emptied.
            if (--progress->remaining > 0 || !op || op->refCount <= 0) return;
            if (!progress->firstError.empty()) {
                held->ReleaseAll();
                op->Fail(progress->firstError);
                return;
            }
            ready(progress->bundles);
        });
    }
}

// The asset of one location from its holding bundle (the first dependency), or the bundle itself.
std::shared_ptr<Asset> AssetOf(const ResourceLocation &loc, const Bundles &bundles, std::string *error) {
    // Callers must pass the same shared location they gave to AcquireBundles; the address of a
    // copy is not in the map, and at would throw.
    if (loc.IsBundle()) return bundles.at(&loc);
    if (!loc.HasDependencies() || !loc.Dependencies()[0]->IsBundle()) {
        *error = "Location " + loc.PrimaryKey() + " has no bundle";
        return nullptr;
    }
    return bundles.at(loc.Dependencies()[0].get())->LoadAsset(loc.InternalId(), error);
}

// Gives an operation that has already failed, so an unknown key reaches the caller through the
// handle like other load errors, with no bundle acquired.
Op FailedOperation(const std::string &name, const std::string &key, std::optional<std::type_index> type) {
    auto op = detail::NewOperation(name);
    op->Fail(detail::InvalidKeyError(key, type));
    return op;
}

} // namespace

// Uses only the first match. Locate goes through the locators in load order, so for a key found in
// two catalogs the one loaded earlier wins.
OperationHandle CatalogSystem::LoadAsset(const std::string &key, std::optional<std::type_index> type) {
    std::vector<LocationPtr> locations;
    if (!Locate(key, type, locations)) return OperationHandle(FailedOperation(key, key, type));
    auto op = detail::NewOperation(key);
    LocationPtr location = locations.front();
    AcquireBundles(op, {location}, [op, location](const Bundles &bundles) {
        std::string error;
        auto asset = AssetOf(*location, bundles, &error);
        if (!asset) return op->Fail(error);
        op->asset = std::move(asset);
        op->Succeed();
    });
    return OperationHandle(op);
}

OperationHandle CatalogSystem::LoadAssets(const std::string &key, std::optional<std::type_index> type) {
    std::vector<LocationPtr> locations;
    if (!Locate(key, type, locations)) return OperationHandle(FailedOperation(key, key, type));
    auto op = detail::NewOperation(key);
    AcquireBundles(op, locations, [op, locations](const Bundles &bundles) {
        // Gathered aside and moved into the operation only when every location has loaded; a
        // failure at the third of five leaves op->assets without the first two.
        std::vector<std::shared_ptr<Asset>> assets;
        for (const auto &loc : locations) {
            std::string error;
            auto asset = AssetOf(*loc, bundles, &error);
            if (!asset) return op->Fail(error);
            assets.push_back(std::move(asset));
        }
        op->assets = std::move(assets);
        op->Succeed();
    });
    return OperationHandle(op);
}

OperationHandle CatalogSystem::LoadScene(const std::string &key, LoadSceneMode mode, bool, int) {
    std::vector<LocationPtr> locations;
    std::type_index sceneType = typeid(SceneAsset);
    if (!Locate(key, sceneType, locations)) return OperationHandle(FailedOperation(key, key, sceneType));
    auto op = detail::NewOperation(key);
    LocationPtr location = locations.front();
    AcquireBundles(op, {location}, [op, location, mode](const Bundles &bundles) {
        std::string error;
        auto scene = std::dynamic_pointer_cast<SceneAsset>(AssetOf(*location, bundles, &error));
        // The error is empty when an asset was loaded but is of another class, since the cast
        // gives null without a message; a failed load keeps its own text.
        if (!scene) return op->Fail(error.empty() ? "Location " + location->PrimaryKey() + " is not a scene" : error);
        std::shared_ptr<SceneOperation> load;
        // A throw from the scene loader becomes a failed operation. onReleased is still the one
        // set by AcquireBundles here, so the bundles remain tied to the operation's release.
        try {
            load = SceneManager::LoadScene(scene->Description(), mode);
        } catch (const std::exception &e) {
            return op->Fail(e.what());
        }
        op->asset = scene;
        std::weak_ptr<detail::CatalogOperation> weak = op;
        // Taken out before onReleased is replaced below; otherwise the step that gives back the
        // held bundles would be lost.
        auto releaseBundles = std::move(op->onReleased);
        // Releasing the handle unloads the scene once it is loaded, then gives back its bundles.
        auto state = std::make_shared<Scene>();
        op->onReleased = [state, load, releaseBundles] {
            // A load that is still running gives an invalid scene here, so only the bundles go
            // back now and the completion handler below unloads the scene when it arrives.
            Scene loaded = load->IsDone() ? load->GetScene() : Scene{};
            if (loaded.IsValid() && loaded.IsLoaded()) SceneManager::UnloadScene(loaded);
            if (releaseBundles) releaseBundles();
        };
        // Holds the operation weakly because its onReleased keeps load alive; a strong capture
        // would let the two keep each other alive.
        load->OnCompleted([weak](SceneOperation &done) {
            auto op = weak.lock();
            if (!op || op->refCount <= 0) {
                if (done.GetScene().IsValid() && done.GetScene().IsLoaded()) SceneManager::UnloadScene(done.GetScene());
                return;
            }
            op->scene = done.GetScene();
            op->Succeed();
        });
    });
    return OperationHandle(op);
}

void CatalogSystem::SetCompletionDelayFrames(int frames) { detail::SetCompletionDelayFrames(frames); }
int CatalogSystem::CompletionDelayFrames() { return detail::CompletionDelayFrames(); }

bool CatalogSystem::IsBundleLoaded(const std::string &bundleName) {
    return detail::LoadedBundles::IsLoaded(bundleName);
}

size_t CatalogSystem::LoadedBundleCount() { return detail::LoadedBundles::Count(); }

namespace {
// The catalog's completion pump: handlers of finished operations run here, in phase 2 of a frame.
const bool kPumpRegistered = [] {
    // Runs during static initialization; the constant exists only so that this call has something
    // to initialize.
    Engine::RegisterCompletionPump("catalog", [] { detail::DispatchCompletions(); });
    return true;
}();
} // namespace

} // namespace zemra
