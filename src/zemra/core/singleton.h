// One lazily created plain object per type T (T derives from Singleton<T>), made through
// SingletonCreator on first use. Reentrant creation throws ZemraException; main thread only;
// reset between tests. The lifetime rules are below.
#pragma once

#include "zemra/base/reset_registry.h"
#include "zemra/base/type_name.h"
#include "zemra/core/i_singleton.h"
#include "zemra/core/singleton_creator.h"
#include "zemra/core/zemra_exception.h"

#include <memory>

// One lazily created plain object per type T (T derives from Singleton<T>): Instance() creates it
// through SingletonCreator on first use, then OnSingletonInit() runs once, before the instance is
// stored. Dispose() destroys the instance (do not use it afterwards); the next Instance() creates a
// new one. Reading Instance() from inside T's constructor or OnSingletonInit() would create
// another object without end, so it throws ZemraException instead. An exception from the
// constructor or OnSingletonInit() propagates and leaves no instance. Main thread only; reset
// between tests.
namespace zemra {

template <typename T> class Singleton : public ISingleton {
public:
    static T &Instance() {
        State &state = Slot();
        if (!state.instance) {
            if (state.creating) {
                throw ZemraException("Singleton " + FullTypeName<T>() + ": Instance read while it is being created");
            }
            state.creating = true;
            struct Done {
                bool &flag;
                ~Done() { flag = false; }
            } done{state.creating};
            state.instance = SingletonCreator::Create<T>();
        }
        return *state.instance;
    }
    // True while an instance exists (reading it does not create one).
    static bool HasInstance() { return Slot().instance != nullptr; }

    void OnSingletonInit() override {}
    virtual void Dispose() { Slot().instance.reset(); }

protected:
    Singleton() = default;

private:
    struct State {
        std::unique_ptr<T> instance;
        bool creating = false;
    };
    static State &Slot() {
        static State state;
        static const bool registered = ResetRegistry::Register("Singleton " + TypeName<T>(), [] {
            state.instance.reset();
            state.creating = false;
        });
        (void)registered;
        return state;
    }
};

} // namespace zemra
