// UIController: a named switch of a component with numbered pages (optionally named) and a
// selected page; children gated on it are shown only on their pages. Owned by its component
// (shared, so gates on a disposed component's controller simply open). Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zemra {

class UIController : public std::enable_shared_from_this<UIController> {
public:
    UIController(std::string name, std::vector<std::string> pageNames, int selectedIndex = 0);

    const std::string &Name() const { return _name; }
    int PageCount() const { return static_cast<int>(_pages.size()); }
    // "" for an unnamed page; throws ZemraException out of range.
    const std::string &PageName(int index) const;
    int SelectedIndex() const { return _selected; }
    // Throws ZemraException "Controller '<name>': page <i> is out of range (<n> pages)".
    void SetSelectedIndex(int index);
    // -1 when no page has that name.
    int PageIndex(const std::string &pageName) const;

private:
    std::string _name;
    std::vector<std::string> _pages;
    int _selected = 0;
};

} // namespace zemra
