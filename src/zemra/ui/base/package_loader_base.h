// The game's package loader, as the window resource pool drives it: LoadPackages loads every
// package of one run and reports once, with success only when each of them succeeded. Overlapping
// runs are bracketed by one BeginLoad()/EndLoad() pair (a busy indicator, for instance). A package
// that reports more than once counts once; a run of no packages reports success at once.
// Completions arrive on the main thread, later or inside the call.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zemra {

class PackageLoaderBase {
public:
    using LoadComplete = std::function<void(int32_t loadId, bool succeed)>;

    virtual ~PackageLoaderBase() = default;

    void LoadPackages(int32_t loadId, const std::vector<std::string> &packageNames, LoadComplete complete);
    // A run of loads is under way.
    bool Loading() const { return _loading; }
    // LoadPackages calls still waiting for their packages.
    int32_t RemainLoadCount() const { return _remainLoadCount; }

protected:
    // Loads one package and calls `complete(succeed)` once.
    virtual void Load(const std::string &packageName, std::function<void(bool)> complete) = 0;
    virtual void BeginLoad() = 0;
    virtual void EndLoad() = 0;

private:
    void FinishRun(int32_t loadId, bool succeed, const LoadComplete &complete);

    bool _loading = false;
    int32_t _remainLoadCount = 0;
};

} // namespace zemra
