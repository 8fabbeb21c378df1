// The argument of the window manager's Show and Close events: the window concerned. Pooled through
// UIEventHelper; after a dispatch it lets go of the window and goes back to its pool.
#pragma once

#include "zemra/ui/base/ui_event_args.h"

#include <memory>

namespace zemra {

class IWindow;

class WindowEventArgs : public UIEventArgs {
public:
    std::shared_ptr<IWindow> Window;

    static std::shared_ptr<WindowEventArgs> Create(std::shared_ptr<IWindow> window);
    void TryRecycle() override;
};

} // namespace zemra
