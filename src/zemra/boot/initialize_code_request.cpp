/*
 * Runs the stage as one coroutine in two parts: metadata files are requested together and handed
 * to the runtime one by one, then the merged code file is read against its expected hash and its
 * images are loaded. The hash comes from the list the first stage verified, so that stage has to
 * succeed beforehand. Failures found along the way call Fail and leave the coroutine at once; the
 * success result is set only at its end.
 */
#include "zemra/boot/initialize_code_request.h"

#include "zemra/base/format.h"
#include "zemra/boot/detail/stage_outcome.h"
#include "zemra/boot/detail/web_wait.h"
#include "zemra/boot/hot_update_config.h"
#include "zemra/boot/hot_update_manager.h"
#include "zemra/boot/initialize_request.h"
#include "zemra/boot/light_preload_web_request_helper.h"
#include "zemra/platform/engine/files.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/time.h"
#include "zemra/platform/formats/merge_file_data.h"
#include "zemra/platform/hotcode/aot_modules.h"
#include "zemra/platform/hotcode/hot_code_runtime.h"
#include "zemra/platform/tasks/frame_waits.h"

namespace zemra {

std::shared_ptr<InitializeCodeRequest>
InitializeCodeRequest::InitializeAsync(std::function<void(Request &)> completed) {
    return Acquire([] { return std::make_shared<InitializeCodeRequest>(); }, std::move(completed));
}

void InitializeCodeRequest::OnStart() {
    HotUpdateManager::Instance()->SchedulerBehaviour()->StartRoutine(FailOnException(Self(), &RuntimeInitializeAsync));
    _startTime = Time::RealtimeSinceStartup();
}

void InitializeCodeRequest::OnCompleted() {
    detail::LogStageOutcome("InitializeCodeRequest", _result, _error, _startTime);
}

std::optional<std::string> InitializeCodeRequest::ExpectedCodeHash(std::string &error) {
    // The copy on disk is the last entry's: entries naming the same file share one persistent path.
    const HotUpdateList *list = InitializeRequest::VerifiedList();
    // Points into the verified list itself; the hash is copied out on return. With entries
    // "a/core.bytes" and "b/core.bytes" the second wins, and if it has no hash the first one's is
    // not used instead.
    const HotUpdateFileInfo *last = nullptr;
    if (list)
        for (const auto &info : list->list)
            if (Files::GetFileName(info.fileName) == HotUpdateConfig::HotUpdateStreamHotCodeFile) last = &info;
    if (last && last->hash) return last->hash;
    error = std::string(HotUpdateConfig::HotUpdateStreamHotCodeFile) +
            " has no hash in the update list; code that was not checked is not loaded";
    return std::nullopt;
}

Task<> InitializeCodeRequest::RuntimeInitializeAsync(std::shared_ptr<InitializeCodeRequest> self) {
    // A copy held in the coroutine frame, so the names stay the same across the waits below. When
    // it is empty, the stage goes straight to the code file.
    const auto names = HotUpdateManager::PatchedAOTAssemblyList;
    if (!names.empty() && HotUpdateManager::PlayerDataPath().empty()) {
        self->Fail("no streaming-assets folder to read " + AotMetadataPath(names.front()) + " from");
        co_return;
    }
    auto address = [](const std::string &name) { return HotUpdateManager::GetPlayerDataURl(AotMetadataPath(name)); };
    // No target path is given, since the bytes are read from memory through Data() below.
    for (const auto &name : names) LightPreloadWebRequestHelper::PreLoad(address(name), std::nullopt);
    // On a failure every preload of this pass goes, not only the failed one: a retry reads them again.
    auto disposeAll = [&] {
        // Covers names the loop has already disposed of too, so Dispose has to accept an address
        // it no longer holds.
        for (const auto &name : names) LightPreloadWebRequestHelper::Dispose(address(name));
    };

    auto &runtime = HotCodeRuntime::Current();
    for (const auto &name : names) {
        LogConsole::Info("加载aot dll " + name);
        std::string url = address(name);
        auto request = LightPreloadWebRequestHelper::GetAsync(url);
        co_await detail::WebDone(request);
        if (detail::WebFailed(*request)) {
            self->Fail(detail::WebFailureText(*request));
            disposeAll();
            co_return;
        }
        auto code = runtime.LoadMetadata(request->Data(), MetadataMode::Superset);
        LightPreloadWebRequestHelper::Dispose(url);
        // AlreadyLoaded passes because a retry meets the metadata an earlier pass left in the
        // runtime.
        if (code != MetadataLoadResult::Ok && code != MetadataLoadResult::AlreadyLoaded) {
            self->Fail(FormatComposite("LoadMetadataForAOTAssembly:{0}. ret:{1}", {name, ToString(code)}));
            disposeAll();
            co_return;
        }
    }

    std::string error;
    auto expected = ExpectedCodeHash(error);
    if (!expected) {
        self->Fail(error);
        co_return;
    }
    auto read = MergeFileData::ReadFile(
        HotUpdateManager::GetDownloadDataPath(HotUpdateConfig::HotUpdateStreamHotCodeFile), *expected);
    // Tested before the general check, which would report read.error instead of this fixed text.
    if (read.status == MergeFileStatus::NotMergeFileData) {
        self->Fail(std::string(kMergeFileDataIsNull));
        co_return;
    }
    if (!read.Ok()) {
        self->Fail(read.error);
        co_return;
    }
    // Nothing is unloaded on failure: if the second of three images is rejected, the first stays
    // loaded and the third is not tried.
    for (const auto &[name, bytes] : read.file->data) {
        LogConsole::Info("加载dll " + name);
        auto loaded = runtime.LoadAssembly(name, bytes);
        if (!loaded.ok) {
            self->Fail(loaded.error);
            co_return;
        }
    }
    self->SetResult(Result::Success);
}

} // namespace zemra
