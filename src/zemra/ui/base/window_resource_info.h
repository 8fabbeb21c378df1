// What a registered window name stands for: the package component of that name, the class the
// toolkit makes it as, and the windows whose resources are loaded together with it. Made by the
// resource pool at registration and shared with the resources made from it.
#pragma once

#include <string>
#include <typeindex>
#include <vector>

namespace zemra {

struct WindowResourceInfo {
    // The registered name; also the name of the component inside the package.
    std::string WindowName;
    // The package that holds the component.
    std::string AssetName;
    // The game's window or header class.
    std::type_index WindowType = typeid(void);
    // Registered windows loaded together with this one (a header it shows, windows it opens).
    std::vector<std::string> DepWindowNames;
};

} // namespace zemra
