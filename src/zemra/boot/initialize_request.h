// The first hot-update stage: picks the hot-update version for this device and brings every file
// of its update list into the persistent folder, checked by MD5. Started by the boot through
// InitializeAsync; failures end the request with Failed and a message. Main thread only; the
// full rules are below.
#pragma once

#include "zemra/boot/hot_update_list.h"
#include "zemra/boot/singleton_request.h"
#include "zemra/platform/tasks/task.h"

#include <optional>
#include <string>

namespace zemra {

// The version is the one in "ver.config", or the debug one of "debugVer.config" for player ids
// listed in "debugList.config". A file is copied from the package where it is shipped and
// downloaded from the CDN where its MD5 differs. Downloads go to a temporary file beside their
// target, hashed as they arrive, and are renamed into place only when the transfer succeeded and
// the hash matches; up to MaxDownloadsAhead are started ahead (the web layer runs a few at once)
// while results are consumed, logged and reported in list order. What a CDN sends is checked
// before it is used: version texts are trimmed and must name one folder; a list name that is
// empty, absolute, has a ".." segment or a control character, or that would land on a file the
// runtime keeps in the data folder, and a hash that is not 32 hex digits, fail the stage before any
// file is touched; with a public key set the list must carry a valid signature. Transfers are bounded in size (HotUpdateLimits, a listed "size") and
// rate, and keep a free-space reserve. Temporary files a killed run left are removed at the start.
// Nothing is retried inside.
class InitializeRequest : public SingletonRequest<InitializeRequest> {
public:
    static constexpr int MaxDownloadsAhead = 512;
    static constexpr size_t MaxParallelCopies = 8;
    // The update list goes into the log up to this many bytes.
    static constexpr size_t LoggedListBytes = 4096;

    // Logs "InitializeAsync", then the singleton-request pattern.
    static std::shared_ptr<InitializeRequest> InitializeAsync(std::function<void(Request &)> completed);
    // Whether a line of the debug list, trimmed of Unicode white space, is the hot-update manager's current OpenId;
    // false when either text is missing or blank. CR characters are dropped, lines split at LF.
    static bool MatchId(const std::optional<std::string> &text, const std::optional<std::string> &openId);
    // The update list of `json`, or the reason it is not one.
    static std::optional<HotUpdateList> ParseList(const std::string &json, std::string &error);

    // The text an update list's signature covers: the hot-update version and the list's bytes, so
    // that a list cannot be served under another version than the one it was published for.
    static std::string SignedListText(const std::string &hotVersion, const std::string &listBytes);

    // The list of the last request that ended Success: every file of it was on disk and matched.
    // It outlives Reset() (the code stage reads it after a retry); null before any success.
    static const HotUpdateList *VerifiedList();

protected:
    void OnStart() override;
    void OnCompleted() override;

private:
    static Task<> RuntimeInitializeAsync(std::shared_ptr<InitializeRequest> self);

    float _startTime = 0;
    std::optional<HotUpdateList> _list;
};

} // namespace zemra
