// How the resource pool makes a registered window or header class: a constructor per class, since
// WindowResourceInfo knows the class only as a type. ZEMRA_UI_WINDOW declares a class's window
// registration (as ZEMRA_UI_CLASS) and its constructor together; ZEMRA_UI_FACTORY only the
// constructor (for classes registered by name). Declarations are code: made when the code loads,
// kept for the process, never reset. Main thread only.
#pragma once

#include "zemra/base/token_paste.h"
#include "zemra/base/ui_class_registry.h"
#include "zemra/platform/toolkit/ui_package.h"

#include <type_traits>
#include <typeindex>
#include <typeinfo>

namespace zemra {

class WindowFactory {
public:
    static bool Register(const std::type_info &type, UIComponentFactory factory);
    template <typename T> static bool Register() {
        static_assert(std::is_base_of_v<UIComponent, T>, "window and header classes are toolkit components");
        return Register(typeid(T), [] { return std::unique_ptr<UIComponent>(new T()); });
    }
    // The constructor of the class, or null when it has none.
    static const UIComponentFactory *Find(std::type_index type);
};

} // namespace zemra

// ZEMRA_UI_FACTORY(ShopTopBar);
#define ZEMRA_UI_FACTORY(T)                                                                                            \
    static const bool ZEMRA_CAT(zemraUIFactory_, __COUNTER__) = ::zemra::WindowFactory::Register<T>()
// ZEMRA_UI_WINDOW(ShopWnd, "Normal", "ShopWnd", "Shop", "ShopTopBar");
#define ZEMRA_UI_WINDOW(T, group, name, package, ...)                                                                  \
    ZEMRA_UI_FACTORY(T);                                                                                               \
    ZEMRA_UI_CLASS(T, group, name, package, __VA_ARGS__)
