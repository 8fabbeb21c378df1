// The hook of plain singletons: called once per created instance, right after construction.
// Singleton<T> implements it and SingletonCreator creates ISingleton types by name; main thread only.
#pragma once

namespace zemra {

class ISingleton {
public:
    virtual ~ISingleton() = default;
    virtual void OnSingletonInit() = 0;
};

} // namespace zemra
