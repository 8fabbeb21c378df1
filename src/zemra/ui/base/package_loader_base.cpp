#include "zemra/ui/base/package_loader_base.h"

#include <memory>

namespace zemra {

void PackageLoaderBase::LoadPackages(int32_t loadId, const std::vector<std::string> &packageNames,
                                     LoadComplete complete) {
    ++_remainLoadCount;
    if (!_loading) {
        _loading = true;
        BeginLoad();
    }
    // A run without packages would otherwise never report, and its caller would wait for good.
    if (packageNames.empty()) {
        FinishRun(loadId, true, complete);
        return;
    }
    struct Run {
        size_t remaining;
        bool succeeded = true;
        LoadComplete complete;
    };
    auto run = std::make_shared<Run>(Run{packageNames.size(), true, std::move(complete)});
    for (const auto &name : packageNames) {
        auto reported = std::make_shared<bool>(false);
        Load(name, [this, loadId, run, reported](bool succeed) {
            if (*reported) return;
            *reported = true;
            // One failed package fails the run, whichever package reports last.
            run->succeeded = run->succeeded && succeed;
            if (--run->remaining == 0) FinishRun(loadId, run->succeeded, run->complete);
        });
    }
}

void PackageLoaderBase::FinishRun(int32_t loadId, bool succeed, const LoadComplete &complete) {
    if (--_remainLoadCount == 0) {
        _loading = false;
        EndLoad();
    }
    if (complete) complete(loadId, succeed);
}

} // namespace zemra
