/*
 * Fills a pooled argument with its window and empties it again before it goes back.
 */
#include "zemra/ui/base/window_event_args.h"

#include "zemra/ui/base/i_window.h"

namespace zemra {

std::shared_ptr<WindowEventArgs> WindowEventArgs::Create(std::shared_ptr<IWindow> window) {
    auto args = UIEventHelper::Get<WindowEventArgs>();
    args->Window = std::move(window);
    return args;
}

void WindowEventArgs::TryRecycle() {
    // Dropped first, so an idle argument keeps no window alive.
    Window.reset();
    UIEventArgs::TryRecycle();
}

} // namespace zemra
