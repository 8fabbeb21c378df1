/*
 * Walks a window's children depth first and appends a line for each shown button or text to one
 * string that the recursion shares. The first matching type decides how a child is handled, so a
 * button becomes its caption and its own children are not visited. WindowText starts the walk and
 * trims the result.
 */
#include "window_text.h"

#include "zemra/platform/toolkit/ui_button.h"
#include "zemra/platform/toolkit/ui_component.h"
#include "zemra/platform/toolkit/ui_graph.h"
#include "zemra/platform/toolkit/ui_text.h"

#include <sstream>

namespace zemra {
namespace {

// Graphs up to this size are marks (dots, badges), not backgrounds.
constexpr float MarkSize = 64;

void Lines(const UIComponent &component, const std::string &indent, std::string &out) {
    for (const UIObject *child : component.Children()) {
        if (!child->IsShown()) continue;
        if (const auto *button = dynamic_cast<const UIButton *>(child)) {
            out += indent + "[ " + button->ShownText() + " ]\n";
        } else if (const auto *text = dynamic_cast<const UIText *>(child)) {
            std::istringstream lines(text->ShownText());
            for (std::string line; std::getline(lines, line);)
                if (!line.empty()) out += indent + line + "\n";
        } else if (dynamic_cast<const UIGraph *>(child) && child->Width() <= MarkSize && child->Height() <= MarkSize) {
            // The mark goes in before the final newline: "  Mail\n" becomes "  Mail (!)\n". With
            // nothing written yet it is dropped.
            if (!out.empty() && out.back() == '\n') out.insert(out.size() - 1, " (!)");
        } else if (const auto *inner = dynamic_cast<const UIComponent *>(child)) {
            Lines(*inner, indent + "  ", out);
        }
    }
}

} // namespace

std::string WindowText(const UIComponent &window) {
    std::string out;
    Lines(window, "  ", out);
    if (!out.empty()) out.pop_back(); // the last line's end
    return out;
}

} // namespace zemra
