// One lazily created plain object per type T (T derives from Singleton<T>), made through
// SingletonCreator on first use. Instance() hands out shared ownership, so Dispose() never frees an
// object someone still holds. Reentrant creation throws ZemraException; main thread only; reset
// between tests. The lifetime rules are below.
#pragma once

#include "zemra/base/reset_registry.h"
#include "zemra/base/type_name.h"
#include "zemra/core/i_singleton.h"
#include "zemra/core/singleton_creator.h"
#include "zemra/core/zemra_exception.h"

#include <memory>

namespace zemra {

// OnSingletonInit() runs once, before the instance is stored. Dispose() drops the singleton's
// reference: the object lives on while a holder keeps the pointer Instance() returned, and the next
// Instance() creates a new one; disposing an old object leaves a newer instance in place. Reading
// Instance() from inside T's constructor or OnSingletonInit() would create another object without
// end, so it throws ZemraException instead. An exception from the constructor or OnSingletonInit()
// propagates and leaves no instance.
template <typename T> class Singleton : public ISingleton {
public:
    static std::shared_ptr<T> Instance() {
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
        return state.instance;
    }
    // True while an instance exists (reading it does not create one).
    static bool HasInstance() { return Slot().instance != nullptr; }

    void OnSingletonInit() override {}
    virtual void Dispose() {
        State &state = Slot();
        if (state.instance.get() != this) return;
        // Moved out first: if the slot held the last reference, `this` dies when `last` does, after
        // the slot is already empty.
        std::shared_ptr<T> last = std::move(state.instance);
    }

protected:
    Singleton() = default;

private:
    struct State {
        std::shared_ptr<T> instance;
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
