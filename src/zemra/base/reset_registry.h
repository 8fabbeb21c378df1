// Every process-wide static (managers, global timers, pools, registries, singleton slots)
// registers here how to return to its first state, so that each test starts clean with one
// ResetForTests() call. Resets run in reverse order of registration (later layers first);
// registrations themselves survive the reset. Main thread only.
#pragma once

#include <functional>
#include <string>

namespace zemra {

class ResetRegistry {
public:
    // Registers a reset under a name (for diagnostics); returns true so it can initialise a static:
    //   static const bool registered = ResetRegistry::Register("Timer.Global", [] { ... });
    static bool Register(std::string name, std::function<void()> reset);
    // Runs every registered reset, latest first. A reset that throws is reported on stderr and the
    // others still run.
    static void ResetAll();
    static size_t Count();
};

inline void ResetForTests() { ResetRegistry::ResetAll(); }

} // namespace zemra
