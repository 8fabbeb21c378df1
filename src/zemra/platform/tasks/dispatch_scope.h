// Marks the stretch of code during which the engine runs user callbacks or resumes coroutines.
// Memory that such code may still be using (a behaviour destroyed immediately from its own
// callback, a routine frame stopped while it runs) is released only when the outermost scope
// ends. Used by the engine's frame loop and by task resumption; main thread only.
#pragma once

#include <functional>

namespace zemra {

class DispatchScope {
public:
    DispatchScope();
    ~DispatchScope();
    DispatchScope(const DispatchScope &) = delete;
    DispatchScope &operator=(const DispatchScope &) = delete;

    // True while any scope is open.
    static bool Active();
    // Runs `release` now when no scope is open, else when the outermost one closes (in request order).
    static void ReleaseWhenIdle(std::function<void()> release);
};

} // namespace zemra
