// UIStage: the toolkit's frame side. Its pump (phase 2 of every Engine::Step) frees disposed
// objects, fits the root to the screen, raises the resize notification when the screen size
// changed since the last step, and steps the tweens. Every listener also gets one report on the
// first step after it was added (a late one too), so adaptation can rely on an initial call.
// Listeners run in the order added; one that throws is logged and the others still run. Main thread only.
#pragma once

#include <functional>

namespace zemra {

class UIStage {
public:
    // Returns an id for RemoveResizeListener.
    static int AddResizeListener(std::function<void()> listener);
    static void RemoveResizeListener(int id);
    // What the pump does; called by the engine once a frame.
    static void Pump();
};

} // namespace zemra
