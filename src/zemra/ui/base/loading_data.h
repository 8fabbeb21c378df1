// What the loading window is told: the manager fills PageType and progressValue of a default
// instance in ShowLoading / HideLoading; the rest belongs to the game's loading window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zemra {

struct LoadingData {
    int32_t PageType = 0;
    // A percentage.
    int32_t progressValue = 0;
    std::string tips;
    bool IsForever = false;
    std::function<void()> sucessCallback;
    std::function<void()> cancelCallback;
};

} // namespace zemra
