/*
 * Sorts bundle locations into numbered packs by their internal id and downloads a pack on request.
 * A scan files the locations and then sets the finished flag, which DownloadAsync polls before it
 * looks up a pack. A running download stays in loadOnDemandRequestMap until it completes, so later
 * calls for the same pack join it.
 */
#include "zemra/boot/load_on_demand_manager.h"

#include "zemra/base/format.h"
#include "zemra/base/reset_registry.h"
#include "zemra/boot/detail/catalog_scan.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/time.h"
#include "zemra/platform/tasks/frame_waits.h"

#include <limits>

namespace zemra {
namespace {

struct ScanFlags {
    bool singleInitIsFinished = false;
    bool singleInitIsFastMode = false;
};

ScanFlags &Flags() {
    static ScanFlags flags;
    static const bool registered = ResetRegistry::Register("LoadOnDemandManager", [] { flags = ScanFlags{}; });
    (void)registered;
    return flags;
}

// 100 ns ticks of the budget clock (the engine's cheap real-time clock).
int64_t Ticks() { return static_cast<int64_t>(Time::BudgetClock() * 1e7); }

} // namespace

bool LoadOnDemandManager::SingleInitIsFinished() { return Flags().singleInitIsFinished; }
void LoadOnDemandManager::SetInitIsFinished() { Flags().singleInitIsFinished = true; }
void LoadOnDemandManager::SetInitFastMode() { Flags().singleInitIsFastMode = true; }

void LoadOnDemandManager::SingleInit() { SingleInitAsync().Forget(); }

Task<> LoadOnDemandManager::SingleInitAsync() {
    co_await NextFrame();
    detail::CatalogScan scan;
    int64_t sliceStart = Ticks();
    while (scan.Next()) {
        // The flag is read for every location, so fast mode set during a scan takes effect from
        // the next one.
        if (Flags().singleInitIsFastMode) continue;
        // SliceTicks is 50001 ticks of 100 ns, about 5 ms. The time is checked between locations,
        // so one slow step can overrun it.
        if (Ticks() - sliceStart >= SliceTicks) {
            co_await NextFrame();
            sliceStart = Ticks();
        }
    }
    // Set only after the last location, since waiting downloads take the pack's list and total as
    // complete from here on.
    Flags().singleInitIsFinished = true;
}

bool LoadOnDemandManager::IsOnDemandLocations(const LocationPtr &location, int64_t size) {
    int32_t id = 0;
    if (!TryGetOnDemandId(location->InternalId(), id)) return false;
    // The lookup inserts an empty pointer for a new id, which the next lines fill, so a pack
    // exists from its first location on.
    auto &pack = loadOnDemandMap[id];
    if (!pack) {
        pack = std::make_shared<LoadOnDemand>();
        LogConsole::Info(FormatComposite("{0} : new need download id : {1}", {key, std::to_string(id)}));
    }
    if (pack->AddLocation(location)) pack->TotalBytes += size;
    return true;
}

bool LoadOnDemandManager::TryGetOnDemandId(std::string_view text, int32_t &id) {
    id = 0;
    static constexpr std::string_view prefix = "loadondemand_";
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    // The strict comparison leaves room for at least one character after the prefix, so
    // text[digits] below stays in range. For "a/LoadOnDemand_12_x" the match starts at 2, the
    // digits at 15, and the id is 12.
    for (size_t at = 0; at + prefix.size() < text.size(); ++at) {
        size_t i = 0;
        while (i < prefix.size() && lower(text[at + i]) == prefix[i]) ++i;
        if (i < prefix.size()) continue;
        size_t digits = at + prefix.size();
        // A prefix without a digit does not end the search: "loadondemand_x/loadondemand_3" gives
        // 3.
        if (text[digits] < '0' || text[digits] > '9') continue;
        int64_t value = 0;
        for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits) {
            value = value * 10 + (text[digits] - '0');
            // Checking after every digit keeps value far below the 64-bit limit however long the
            // number is; id is still 0 on this return.
            if (value > std::numeric_limits<int32_t>::max()) return false;
        }
        id = static_cast<int32_t>(value);
        return true;
    }
    return false;
}

LoadOnDemand::State LoadOnDemandManager::GetOnDemandStateById(int32_t id) {
    auto pack = GetOnDemandById(id);
    return pack ? pack->state : LoadOnDemand::State::DownloadSuccess;
}

std::shared_ptr<LoadOnDemand> LoadOnDemandManager::GetOnDemandById(int32_t id) {
    const auto &map = Instance()->loadOnDemandMap;
    auto found = map.find(id);
    return found == map.end() ? nullptr : found->second;
}

void LoadOnDemandManager::DownloadOnDemandById(int32_t id, Completed completed) {
    DownloadAsync(id, std::move(completed)).Forget();
}

Task<> LoadOnDemandManager::DownloadAsync(int32_t id, Completed completed) {
    while (!SingleInitIsFinished()) co_await Delay(10);
    auto manager = Instance();
    auto pack = GetOnDemandById(id);
    if (!pack) {
        // This record lives only until the coroutine returns, so a callback must not keep a
        // reference to it.
        LoadOnDemand nothing;
        nothing.state = LoadOnDemand::State::DownloadSuccess;
        if (completed) completed(nothing);
        co_return;
    }
    // Joining adds no second transfer and leaves the pack's state alone; the running request's own
    // callback sets that.
    if (auto running = manager->loadOnDemandRequestMap.find(id); running != manager->loadOnDemandRequestMap.end()) {
        if (completed) running->second->SetCompleted([pack, completed](Request &) { completed(*pack); });
        co_return;
    }
    LogConsole::Info(FormatComposite("{0} : start download id : {1}", {key, std::to_string(id)}));
    auto request = std::make_shared<DownloadCatalogRequest>(
        pack->orderedLocations, pack->DownloadedBytes(), pack->TotalBytes, [pack](int64_t downloaded, int64_t total) {
            pack->TotalBytes = total;
            pack->SetDownloadedBytes(downloaded);
        });
    // The manager's map owns the request and the request owns this callback, so a strong pointer
    // here would form a cycle.
    std::weak_ptr<LoadOnDemandManager> weakManager = manager;
    request->SetCompleted([pack, id, weakManager, completed](Request &done) {
        pack->state = done.result() == Request::Result::Success ? LoadOnDemand::State::DownloadSuccess
                                                                : LoadOnDemand::State::DownloadFailed;
        auto keep = done.shared_from_this(); // the map may hold the last reference
        // The entry goes before the caller is told, so a callback that asks for the pack again,
        // for instance after a failure, starts a new request instead of joining the finished one.
        if (auto owner = weakManager.lock()) owner->loadOnDemandRequestMap.erase(id);
        if (completed) completed(*pack);
    });
    // The map entry and the state are set before sending. A request that completed inside
    // SendRequest would otherwise leave a stale entry and a pack stuck in Downloading.
    manager->loadOnDemandRequestMap[id] = request;
    pack->state = LoadOnDemand::State::Downloading;
    request->SendRequest();
}

} // namespace zemra
