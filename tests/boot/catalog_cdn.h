// A published game for the catalog-stage tests: content built by the content builder and published
// by the publisher into the loopback CDN tree and the package folder (remote bundles, one shipped
// bundle, on-demand packs 1 and 2 and a bundle shared by several keys). The package keeps no copy
// of the catalog files, so a first start downloads them, as after a hot update. RunStages() runs the first
// stage and then the catalog stage with a scripted user operation.
#pragma once

#include "boot_cdn.h"
#include "zemra/boot/i_catalog_user_operation.h"

#include <memory>
#include <string>
#include <vector>

namespace zemra::test {

// A user operation that answers as told and records what it was asked.
class ScriptedUserOperation : public ICatalogUserOperation {
public:
    UserStatus answer = UserStatus::Success;
    std::vector<int64_t> asked;
    std::vector<float> progress;

    UserStatus status() const override { return asked.empty() ? UserStatus::Wait : answer; }
    void NeedDownloadSize(int64_t needDownload) override { asked.push_back(needDownload); }
    void SetProgress(float value) override { progress.push_back(value); }
};

class CatalogCdnTest : public BootCdnTest {
public:
    void SetUp() override;

    // Writes the content (bundle sizes grow with `remoteBundles`) and publishes hot version `hot`.
    void PublishGame(const std::string &hot, int remoteBundles = 4, int packBytes = 5000);
    // The published name of a bundle of a group ("r0" -> "r0.bundle", pack groups carry their pack).
    std::string BundleOf(const std::string &group) const;
    std::string CdnBundlePath(const std::string &bundle) const;
    int BundleRequests() const; // requests for /…/addressable/*.bundle so far
    // First stage, then the catalog stage; the catalog stage's request.
    std::shared_ptr<Request> RunStages();
    std::shared_ptr<Request> RunCatalogStage();

    std::shared_ptr<ScriptedUserOperation> _user = std::make_shared<ScriptedUserOperation>();
    TempDir _project;
    std::string _hot;
    int64_t _remoteBytes = 0; // bytes of the remote bundles outside packs
};

} // namespace zemra::test
