// The update list of one component type in a DebugComponentManager: the list itself plus the
// timings of its passes (last, minimum, maximum, total, count, average, in milliseconds).
#pragma once

#include "zemra/ecs/component_update.h"

#include <string>

namespace zemra {

class DebugComponentUpdate : public ComponentUpdate {
public:
    static constexpr double NoMinimum = 1e8;

    DebugComponentUpdate(int componentType, std::string componentName)
        : ComponentUpdate(componentType), _componentName(std::move(componentName)) {}

    const std::string &ComponentName() const { return _componentName; }
    double UpdateDuration() const { return _updateDuration; }
    double MinUpdateDuration() const { return _minUpdateDuration; }
    double MaxUpdateDuration() const { return _maxUpdateDuration; }
    double TotalUpdateDuration() const { return _totalUpdateDuration; }
    int UpdateDurationCount() const { return _updateDurationCount; }
    double AverageUpdateDuration() const {
        return _updateDurationCount == 0 ? 0 : _totalUpdateDuration / _updateDurationCount;
    }

    void AddUpdateDuration(double updateDuration);
    void ResetDuration();
    // "ComponentName(count)".
    std::string ToString() const;

private:
    std::string _componentName;
    double _updateDuration = 0;
    double _minUpdateDuration = NoMinimum;
    double _maxUpdateDuration = 0;
    double _totalUpdateDuration = 0;
    int _updateDurationCount = 0;
};

} // namespace zemra
