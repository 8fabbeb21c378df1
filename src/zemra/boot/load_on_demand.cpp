/*
 * Keeps one pack's list of locations free of duplicates and measures its recent download rate.
 * Each growth of the byte count is stored with its time, and records older than one second are
 * dropped on writing and on reading.
 */
#include "zemra/boot/load_on_demand.h"

#include "zemra/platform/engine/time.h"

namespace zemra {

std::string ToString(LoadOnDemand::State state) {
    switch (state) {
    case LoadOnDemand::State::UnDownload: return "UnDownload";
    case LoadOnDemand::State::Downloading: return "Downloading";
    case LoadOnDemand::State::DownloadSuccess: return "DownloadSuccess";
    case LoadOnDemand::State::DownloadFailed: return "DownloadFailed";
    }
    return "?";
}

bool LoadOnDemand::AddLocation(const LocationPtr &location) {
    if (!downloadLocations.insert(location.get()).second) return false;
    orderedLocations.push_back(location);
    return true;
}

void LoadOnDemand::SetDownloadedBytes(int64_t value) {
    if (value < _downloadedBytes) return;
    float now = Time::UnscaledTime();
    // The increase is recorded, not the total: going from 100 to 250 at time 5.0 stores (5.0,
    // 150), which counts until the time passes 6.0.
    downloadRecord.emplace_back(now, value - _downloadedBytes);
    _downloadedBytes = value;
    DropOldRecords(now);
}

int64_t LoadOnDemand::DonwlloadedBytes_S() {
    DropOldRecords(Time::UnscaledTime());
    int64_t sum = 0;
    for (const auto &[time, bytes] : downloadRecord) sum += bytes;
    return sum;
}

void LoadOnDemand::DropOldRecords(float now) {
    while (!downloadRecord.empty() && downloadRecord.front().first + 1.0f < now) downloadRecord.pop_front();
}

} // namespace zemra
