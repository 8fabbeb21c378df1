/*
 * Holds a page list that is never empty and a selected index that stays inside it, since each
 * selection passes the range check in PageName.
 */
#include "zemra/platform/toolkit/ui_controller.h"

#include "zemra/core/zemra_exception.h"

#include <algorithm>

namespace zemra {

UIController::UIController(std::string name, std::vector<std::string> pageNames, int selectedIndex)
    : _name(std::move(name)), _pages(std::move(pageNames)) {
    if (_pages.empty()) throw ZemraException("Controller '" + _name + "' has no pages");
    // Goes through the setter so the starting page is checked too: with three pages, 0 to 2 pass
    // and 3 throws.
    SetSelectedIndex(selectedIndex);
}

const std::string &UIController::PageName(int index) const {
    if (index < 0 || index >= PageCount())
        throw ZemraException("Controller '" + _name + "': page " + std::to_string(index) + " is out of range (" +
                             std::to_string(PageCount()) + " pages)");
    return _pages[static_cast<size_t>(index)];
}

void UIController::SetSelectedIndex(int index) {
    // Throws before the assignment, so a refused index leaves the selection unchanged.
    PageName(index); // range check
    _selected = index;
}

int UIController::PageIndex(const std::string &pageName) const {
    // Page names may repeat; the first match is returned.
    auto it = std::find(_pages.begin(), _pages.end(), pageName);
    return it == _pages.end() ? -1 : static_cast<int>(it - _pages.begin());
}

} // namespace zemra
