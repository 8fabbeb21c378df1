// A component manager that times each component type's frame pass on the engine's real-time clock
// (so tests can drive it) and can single-step a paused world: StepUpdate() runs one Update() with
// Pause lifted, then pauses again. Fixed-update passes are not measured. Main thread only.
#pragma once

#include "zemra/ecs/component_manager.h"
#include "zemra/ecs/debug/avg_reset_interval.h"
#include "zemra/ecs/debug/debug_component_update.h"

namespace zemra {

class DebugComponentManager : public ComponentManager {
public:
    // Measured frames after which every type's statistics start again; process-wide.
    static zemra::AvgResetInterval AvgResetInterval;

    explicit DebugComponentManager(std::shared_ptr<zemra::ComponentPool> componentPool);

    // The sum over all types of the last measured pass, in milliseconds.
    float UpdateDuration() const { return static_cast<float>(_updateDuration); }
    int FrameCount() const { return _frameCount; }
    const std::vector<std::unique_ptr<ComponentUpdate>> &UpdatingComponents() const { return updatingComponents; }
    const std::vector<int> &ComponentUpdateOrderList() const { return componentUpdateOrderList; }
    // The list of a type in the update order, or null.
    const DebugComponentUpdate *GetUpdateList(int componentType) const;

    void ResetDurations();
    int GetUpdatingComponentCount(int componentType) const;
    int GetAllCanUpdateComponentCount() const;
    // Leaves out the components of inactive lists.
    int GetAllUpdatingComponentCount() const;
    void StepUpdate();

protected:
    std::unique_ptr<ComponentUpdate> CreateComponentUpdate(int componentType) override;
    void UpdateAllComponents() override;

private:
    int _frameCount = 0;
    double _updateDuration = 0;
};

} // namespace zemra
