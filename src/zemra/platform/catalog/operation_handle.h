// Handles of catalog operations (initialize, catalog loads, location lookups, downloads, asset and
// scene loads): counted references to one operation whose completion handlers run once, on a later
// frame. Failures report through Status() and Error(), never by throwing. Main thread only; the
// counting and handler rules are below.
#pragma once

#include "zemra/platform/catalog/asset.h"
#include "zemra/platform/catalog/data_asset_content.h"
#include "zemra/platform/catalog/resource_location.h"
#include "zemra/platform/engine/scene_manager.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zemra {

enum class OperationStatus { None = 0, Succeeded = 1, Failed = 2 };
std::string ToString(OperationStatus status);

struct DownloadStatus {
    int64_t totalBytes = 0;
    int64_t downloadedBytes = 0;
    bool isDone = false;
    // downloaded / total, 1 when done or nothing is to download.
    float Percent() const;
};

namespace detail {
struct CatalogOperation;
}

// Acquire adds a reference, Release drops one; at 0 the operation's content is unloaded (its bundles
// released, its scene unloaded) and every handle to it becomes invalid. Releasing an invalid handle
// logs an error and does nothing. Handlers run in the catalog's completion pump (never inside the
// call that started the operation or added the handler), after the status is final; a handler added
// to a done operation still runs.
class OperationHandle {
public:
    using Completed = std::function<void(OperationHandle &)>;

    OperationHandle() = default;
    explicit OperationHandle(std::shared_ptr<detail::CatalogOperation> operation);

    bool IsValid() const;
    OperationStatus Status() const;
    bool IsDone() const;
    float PercentComplete() const;
    const std::string &DebugName() const;
    // Empty unless the operation failed.
    const std::string &Error() const;
    DownloadStatus GetDownloadStatus() const;

    // Returns an id for RemoveCompleted; ignored (returns 0) on an invalid handle.
    int AddCompleted(Completed handler);
    void RemoveCompleted(int id);

    void Acquire();
    void Release();
    int ReferenceCount() const;

    // Results (empty on an invalid, running or failed operation).
    std::shared_ptr<Asset> Result() const;
    // For records of the engine's data assets (T derived from DataAsset) the record itself.
    template <typename T> std::shared_ptr<T> ResultAs() const {
        if constexpr (std::is_base_of_v<DataAsset, T>) {
            auto content = std::dynamic_pointer_cast<DataAssetContent>(Result());
            return content ? content->As<T>() : nullptr;
        } else {
            return std::dynamic_pointer_cast<T>(Result());
        }
    }
    const std::vector<std::shared_ptr<Asset>> &Results() const;
    const std::vector<LocationPtr> &Locations() const;
    // The loaded scene of a scene load; invalid otherwise.
    Scene SceneResult() const;
    // The answer of a catalog update check.
    bool UpdateAvailable() const;

    friend bool operator==(const OperationHandle &a, const OperationHandle &b) { return a._op == b._op; }
    const std::shared_ptr<detail::CatalogOperation> &Operation() const { return _op; }

private:
    std::shared_ptr<detail::CatalogOperation> _op;
};

} // namespace zemra
