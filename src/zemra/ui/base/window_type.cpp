/*
 * Turns the window enumerations into text, matching the combinable flags against a table and the
 * two plain enumerations with a switch.
 */
#include "zemra/ui/base/window_type.h"

namespace zemra {

std::string ToString(WindowType type) {
    static constexpr struct {
        WindowType flag;
        const char *name;
    } flags[] = {{WindowType::CloseAll, "CloseAll"}, {WindowType::CloseTop, "CloseTop"},
                 {WindowType::CloseOne, "CloseOne"}, {WindowType::HideAll, "HideAll"},
                 {WindowType::HideOne, "HideOne"}};
    auto bits = static_cast<int32_t>(type);
    if (bits == 0) return "Normal";
    std::string text;
    // Collects the bits that found a name, to be compared with the input at the end. 5 gives
    // "CloseAll, CloseOne" with named 5; 33 gives named 1, which differs, so the text becomes
    // "33".
    int32_t named = 0;
    for (const auto &entry : flags) {
        if (!HasFlag(type, entry.flag)) continue;
        named |= static_cast<int32_t>(entry.flag);
        if (!text.empty()) text += ", ";
        text += entry.name;
    }
    return named == bits ? text : std::to_string(bits);
}

std::string ToString(WindowEventType type) {
    switch (type) {
    case WindowEventType::Show:
        return "Show";
    case WindowEventType::Hide:
        return "Hide";
    case WindowEventType::Close:
        return "Close";
    }
    // Reached only by a number cast to the enumeration that matches no member.
    return "?";
}

std::string ToString(WindowAdapterType type) {
    switch (type) {
    case WindowAdapterType::Center:
        return "Center";
    case WindowAdapterType::Bang:
        return "Bang";
    case WindowAdapterType::FullScreen:
        return "FullScreen";
    }
    return "?";
}

} // namespace zemra
