/*
 * Implements the fixture that publishes hot-update versions into a temporary folder and runs the
 * first boot stage against it over a local server. SetUp starts the serving and points the app at
 * its folders; a test then calls Publish and RunFirstStage, and may call Restart to boot again on
 * the same files.
 */
#include "boot_cdn.h"

#include "support/web_steps.h"
#include "zemra/base/reset_registry.h"
#include "zemra/boot/hot_update_const_config.h"
#include "zemra/boot/hot_update_manager.h"
#include "zemra/boot/initialize_request.h"
#include "zemra/platform/engine/application.h"
#include "zemra/platform/engine/files.h"
#include "zemra/platform/formats/json_value.h"
#include "zemra/platform/formats/md5.h"

namespace zemra::test {

void BootCdnTest::SetUp() {
    _server.ServeFolder(_cdn.Path());
    Configure();
}

// Kept apart from SetUp because Restart has to apply the same settings again after the reset. The
// version "1.0" must match the folder name used by Publish and VersionDir.
void BootCdnTest::Configure() {
    Application::SetStreamingAssetsPath(_folders.StreamingAssets());
    Application::SetPersistentDataPath(_folders.Persistent());
    HotUpdateConstConfig::CDN = _server.Url("/");
    HotUpdateConstConfig::Version = "1.0";
}

void BootCdnTest::Restart() {
    ResetForTests();
    Configure();
}

void BootCdnTest::Publish(const std::string &version, const std::vector<PublishedFile> &files) {
    JsonValue list = JsonValue::NewArray();
    for (const auto &file : files) {
        WriteFile(VersionDir(version) / file.fileName, file.content);
        JsonValue item = JsonValue::NewObject();
        item.Set("fileName", file.fileName);
        std::string hash = file.listedHash.value_or(Md5::Hex(file.content));
        // An empty listedHash leaves the field out of the entry, while any other given value is
        // written even if it does not match the content.
        if (!hash.empty()) item.Set("hash", hash);
        list.Append(std::move(item));
    }
    JsonValue root = JsonValue::NewObject();
    root.Set("list", std::move(list));
    WriteFile(VersionDir(version) / "updateList.json", root.ToJson());
    // Names the current version, so publishing another one redirects clients while the older
    // version's folder stays in place.
    WriteFile(_cdn / "1.0" / "ver.config", version);
}

std::string BootCdnTest::PersistentFile(const std::string &name) const {
    return ReadFile(std::filesystem::path(_folders.Persistent()) / name);
}

std::string BootCdnTest::PackageFile(const std::string &relative) const {
    return (std::filesystem::path(_folders.StreamingAssets()) / relative).string();
}

void BootCdnTest::Run(const std::shared_ptr<Request> &request) {
    // A failed ASSERT only returns from Run, so RunFirstStage still hands back its unfinished
    // request.
    ASSERT_TRUE(StepUntil([&] { return request->CompletedFinished(); })) << "the request did not finish";
}

std::shared_ptr<Request> BootCdnTest::RunFirstStage() {
    auto request = HotUpdateManager::Instance()->InitializeAsync(nullptr);
    Run(request);
    return request;
}

std::vector<std::string> BootCdnTest::PersistentFiles() const { return Files::ListFiles(_folders.Persistent(), true); }

} // namespace zemra::test
