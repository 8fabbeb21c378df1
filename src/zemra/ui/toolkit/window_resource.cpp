/*
 * Ends or hides the component that a pooled resource holds.
 */
#include "zemra/ui/toolkit/window_resource.h"

namespace zemra {

void WindowResource::Destroy() {
    if (!_windowComp) return;
    // Moved out first, so a Destroy repeated during Dispose finds nothing and returns.
    auto comp = std::move(_windowComp);
    comp->Dispose();
}

void WindowResource::Recycle() {
    _recycled = true;
    if (_windowComp) _windowComp->SetVisible(false);
}

} // namespace zemra
