// Creates singletons through their parameterless constructor (public, or private with
// `friend class zemra::SingletonCreator`) and runs OnSingletonInit() on the new object. Create<T>() checks
// the constructor at compile time. Classes that must be creatable by name at run time (code that
// knows only the type name) register a factory with ZEMRA_REGISTER_SINGLETON; asking for a name
// without one throws ZemraException "未在(<full type name>)找到无参构造方法". An exception from the
// constructor or from OnSingletonInit() propagates (the object is discarded). Main thread only.
#pragma once

#include "zemra/base/token_paste.h"
#include "zemra/base/type_name.h"
#include "zemra/core/i_singleton.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

namespace zemra {

class SingletonCreator {
public:
    template <typename T> static std::unique_ptr<T> Create() {
        static_assert(std::is_base_of_v<ISingleton, T>, "SingletonCreator creates ISingleton types");
        static_assert(
            requires { new T(); }, "a singleton needs a parameterless constructor (it may be private "
                                   "if the class befriends SingletonCreator)");
        std::unique_ptr<T> instance(new T());
        instance->OnSingletonInit();
        return instance;
    }

    // Registers T under its full type name ("zemra.NetServer") for Create(name).
    template <typename T> static bool Register() {
        return RegisterFactory(FullTypeName<T>(), [] { return std::unique_ptr<ISingleton>(Create<T>()); });
    }

    // Creates a registered type by full name.
    static std::unique_ptr<ISingleton> Create(const std::string &fullTypeName);

private:
    static bool RegisterFactory(const std::string &fullTypeName, std::function<std::unique_ptr<ISingleton>()> factory);
};

} // namespace zemra

// Registers a singleton class for creation by name; use once at namespace scope in its .cpp.
#define ZEMRA_REGISTER_SINGLETON(T)                                                                                    \
    static const bool ZEMRA_CAT(zemraRegisteredSingleton_, __LINE__) = ::zemra::SingletonCreator::Register<T>()
