/*
 * Times each type's list during the frame pass and stores the result both in that list and in a
 * sum for the whole pass. StepUpdate() drives this for a paused world: it counts the frame, clears
 * the statistics when the interval is reached, then calls Update(). The counters read the same
 * lists without changing them. The code relies on the lists being DebugComponentUpdate objects,
 * which CreateComponentUpdate() supplies.
 */
#include "zemra/ecs/debug/debug_component_manager.h"

#include "zemra/base/format.h"
#include "zemra/base/reset_registry.h"
#include "zemra/ecs/detail/reset_on_exit.h"
#include "zemra/platform/engine/time.h"

#include <algorithm>

namespace zemra {

zemra::AvgResetInterval DebugComponentManager::AvgResetInterval = zemra::AvgResetInterval::Never;

namespace {

// The interval is process-wide, so a reset puts it back to the same value as its initializer
// above; the two must stay in step.
const bool registered = ResetRegistry::Register("DebugComponentManager.AvgResetInterval", [] {
    DebugComponentManager::AvgResetInterval = AvgResetInterval::Never;
});

} // namespace

std::string ToString(AvgResetInterval interval) {
    switch (interval) {
    case AvgResetInterval::Always: return "Always";
    case AvgResetInterval::VeryFast: return "VeryFast";
    case AvgResetInterval::Fast: return "Fast";
    case AvgResetInterval::Normal: return "Normal";
    case AvgResetInterval::Slow: return "Slow";
    case AvgResetInterval::Never: return "Never";
    }
    return "Unknown";
}

void DebugComponentUpdate::AddUpdateDuration(double updateDuration) {
    _updateDuration = updateDuration;
    // NoMinimum is far above ordinary pass times, so the first sample replaces it. Samples of 2
    // and 5 ms give min 2, max 5, total 7 and count 2, hence an average of 3.5.
    _minUpdateDuration = std::min(_minUpdateDuration, updateDuration);
    _maxUpdateDuration = std::max(_maxUpdateDuration, updateDuration);
    _totalUpdateDuration += updateDuration;
    ++_updateDurationCount;
}

// The last duration is kept; only the accumulated figures start again. With the count at zero, the
// minimum is just the NoMinimum placeholder and must not be shown as a time.
void DebugComponentUpdate::ResetDuration() {
    _minUpdateDuration = NoMinimum;
    _maxUpdateDuration = 0;
    _totalUpdateDuration = 0;
    _updateDurationCount = 0;
}

std::string DebugComponentUpdate::ToString() const { return format("{0}({1})", _componentName, Count()); }

DebugComponentManager::DebugComponentManager(std::shared_ptr<zemra::ComponentPool> componentPool)
    : ComponentManager(std::move(componentPool)) {
    (void)registered;
}

std::unique_ptr<ComponentUpdate> DebugComponentManager::CreateComponentUpdate(int componentType) {
    return std::make_unique<DebugComponentUpdate>(componentType, componentPool->GetComponentClassName(componentType));
}

const DebugComponentUpdate *DebugComponentManager::GetUpdateList(int componentType) const {
    // The table is indexed by component type, so a type beyond its end has no list, and a slot
    // inside it may still be null.
    if (componentType < 0 || static_cast<size_t>(componentType) >= updatingComponents.size()) return nullptr;
    return static_cast<const DebugComponentUpdate *>(updatingComponents[componentType].get());
}

void DebugComponentManager::UpdateAllComponents() {
    _updateDuration = 0;
    for (int componentType : componentUpdateOrderList) {
        double start = Time::RealtimeSinceStartupAsDouble();
        RunUpdateList(componentType);
        // The clock gives seconds: a difference of 0.002 is stored as 2 ms. An inactive list
        // returns at once but is still recorded as a measured pass.
        double elapsed = (Time::RealtimeSinceStartupAsDouble() - start) * 1000.0;
        static_cast<DebugComponentUpdate &>(*updatingComponents[componentType]).AddUpdateDuration(elapsed);
        _updateDuration += elapsed;
    }
}

void DebugComponentManager::ResetDurations() {
    for (int componentType : componentUpdateOrderList)
        static_cast<DebugComponentUpdate &>(*updatingComponents[componentType]).ResetDuration();
}

int DebugComponentManager::GetUpdatingComponentCount(int componentType) const {
    const auto *list = GetUpdateList(componentType);
    return list ? list->Count() : 0;
}

int DebugComponentManager::GetAllCanUpdateComponentCount() const {
    int count = 0;
    for (int componentType : componentUpdateOrderList) count += updatingComponents[componentType]->Count();
    return count;
}

int DebugComponentManager::GetAllUpdatingComponentCount() const {
    int count = 0;
    for (int componentType : componentUpdateOrderList)
        if (updatingComponents[componentType]->Active) count += updatingComponents[componentType]->Count();
    return count;
}

void DebugComponentManager::StepUpdate() {
    // Update() does nothing while Pause is set, so it is lifted first. The guard sets it again on
    // leaving the function, even if a component's hook throws, and a world that was running
    // beforehand is paused afterwards too.
    Pause = false;
    detail::ResetOnExit<bool> pauseAgain(Pause, true);
    ++_frameCount;
    // The reset comes before the pass, so the frame that triggers it is the first sample of the
    // new window. With Normal (120), steps 1 to 119 accumulate, and step 120 clears them and
    // records its own time. With Always, the statistics hold just the latest step.
    if (_frameCount % static_cast<int>(AvgResetInterval) == 0) ResetDurations();
    Update();
}

} // namespace zemra
