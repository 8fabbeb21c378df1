// A toolkit window as lines of text, for a player without a display: the texts as shown, buttons
// in brackets, a small shown graph (a red dot) as "(!)" after the line before it, nested
// components indented. Hidden objects are left out. Used by zemra-boot's player view.
#pragma once

#include <string>

namespace zemra {

class UIComponent;

std::string WindowText(const UIComponent &window);

} // namespace zemra
