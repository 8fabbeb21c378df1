// A marker for the UI root object the game hands to WindowManager::Initialize; the manager only
// stores it.
#pragma once

namespace zemra {

class IUIContainer {
public:
    virtual ~IUIContainer() = default;
};

} // namespace zemra
