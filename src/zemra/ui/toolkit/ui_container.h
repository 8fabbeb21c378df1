// The UI root the window manager is given: the toolkit's root component, named "UIContainer".
// Made by the UI initializer. Main thread only.
#pragma once

#include "zemra/platform/toolkit/ui_root.h"
#include "zemra/ui/base/i_ui_container.h"

namespace zemra {

class UIContainer : public IUIContainer {
public:
    UIContainer() : _gRoot(UIRoot::Inst()) { _gRoot->SetName("UIContainer"); }
    UIRoot *Root() const { return _gRoot; }

private:
    UIRoot *_gRoot;
};

} // namespace zemra
