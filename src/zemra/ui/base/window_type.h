// The three small enumerations of the window model: WindowType (flags deciding what showing a
// window does to the windows already open in its group; the rules are in docs/windows.md),
// WindowEventType (the event types of the window manager's event manager) and WindowAdapterType
// (how a toolkit window fits itself to the screen; the manager never reads it).
#pragma once

#include <cstdint>
#include <string>

namespace zemra {

enum class WindowType : int32_t {
    Normal = 0,
    CloseAll = 1,
    CloseTop = 2,
    CloseOne = 4,
    HideAll = 8,
    HideOne = 16,
};

constexpr WindowType operator|(WindowType a, WindowType b) {
    return static_cast<WindowType>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr bool HasFlag(WindowType value, WindowType flag) {
    return (static_cast<int32_t>(value) & static_cast<int32_t>(flag)) != 0;
}
// The set flags joined by ", " ("CloseOne, HideOne"); "Normal" for 0; bits that name no member
// make the whole text the decimal value.
std::string ToString(WindowType type);

enum class WindowEventType : int32_t { Show = -1, Hide = -2, Close = -3 };
std::string ToString(WindowEventType type);

enum class WindowAdapterType : int32_t { Center = 0, Bang = 1, FullScreen = 2 };
std::string ToString(WindowAdapterType type);

} // namespace zemra
