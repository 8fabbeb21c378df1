// The third hot-update stage: makes the game's content reachable. It installs the redirect of
// catalog files and remote bundles (the package's bundleList.json names the shipped bundles),
// initializes the asset manager, and, when the first stage brought new files or an earlier
// bundle download did not finish, downloads the missing bundles outside on-demand packs after the
// user operation agrees. Started by the boot through InitializeAsync; failures end the request with
// Failed and a message. Main thread only; the full rules are below.
#pragma once

#include "zemra/boot/i_catalog_user_operation.h"
#include "zemra/boot/singleton_request.h"
#include "zemra/platform/tasks/task.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

// A bundle list that is not a JSON array of texts, and an asset manager whose catalogs do not
// load, fail the stage. While a bundle download runs, a mark file in the persistent folder says
// that the bundles may be incomplete; a start that finds it scans again even when the first stage
// had nothing new, and the mark goes once a download succeeds or nothing is left to download. The
// scan of the catalogs runs within one frame; pack bundles are filed with LoadOnDemandManager and
// never downloaded here. Progress reaches the user operation when its percent, rounded to two
// decimals (ties to even), grows, and 1 at the end.
namespace zemra {

class InitializeCatalogRequest : public SingletonRequest<InitializeCatalogRequest> {
public:
    explicit InitializeCatalogRequest(std::shared_ptr<ICatalogUserOperation> userOperation)
        : catalogUserOperation(std::move(userOperation)) {}

    static std::shared_ptr<InitializeCatalogRequest>
    InitializeAsync(std::shared_ptr<ICatalogUserOperation> userOperation, std::function<void(Request &)> completed);
    // The bundle names of a bundleList.json, or the reason it is not a JSON array of texts.
    static std::optional<std::unordered_set<std::string>> ParseBundleList(const std::string &json, std::string &error);
    // Where the mark of an unfinished bundle download lives.
    static std::string IncompleteMarkPath();

    int64_t needDownloadSize = 0;
    std::shared_ptr<ICatalogUserOperation> catalogUserOperation;

protected:
    void OnStart() override;
    void OnCompleted() override;

private:
    static Task<> RuntimeInitializeAsync(std::shared_ptr<InitializeCatalogRequest> self);

    float _startTime = 0;
};

} // namespace zemra
