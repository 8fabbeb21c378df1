// What the game declares on its window and header classes, in place of class attributes: the
// group, registered name, package and dependency windows of a window class (UIClassAttribute), and
// the package component a class stands for (UIComAttribute). Declarations are made at namespace
// scope with ZEMRA_UI_CLASS / ZEMRA_UI_COM when the code loads, belong to the exact class (a subclass
// declares its own), and stay for the process, like the type registry's. Main thread only.
#pragma once

#include "zemra/base/token_paste.h"
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace zemra {

struct UIClassAttribute {
    std::string Group;
    std::string Name;
    std::string Package;
    std::vector<std::string> DepWindows;
};

struct UIComAttribute {
    std::string Package;
    std::string Name;
};

class UIClassRegistry {
public:
    // Both return true so that they can initialise a static at namespace scope.
    static bool Register(const std::type_info &type, UIClassAttribute attribute);
    static bool RegisterCom(const std::type_info &type, UIComAttribute attribute);

    // The declarations made on exactly this class, in declaration order (empty when none).
    static const std::vector<UIClassAttribute> &ClassAttributes(const std::type_info &type);
    static const std::vector<UIComAttribute> &ComAttributes(const std::type_info &type);
    // Every class with a UIClassAttribute, in the order of their first declaration.
    static const std::vector<std::type_index> &Classes();
};

} // namespace zemra

// ZEMRA_UI_CLASS(LoginWnd, "Normal", "LoginWnd", "Login", "TopBar", "TipsWnd");
// The trailing names are the dependency windows, loaded together with the window.
#define ZEMRA_UI_CLASS(T, group, name, package, ...)                                                                   \
    static const bool ZEMRA_CAT(zemraUIClass_, __LINE__) = ::zemra::UIClassRegistry::Register(                         \
        typeid(T), ::zemra::UIClassAttribute{group, name, package, std::vector<std::string>{__VA_ARGS__}})

// ZEMRA_UI_COM(ItemCell, "Common", "ItemCell");
#define ZEMRA_UI_COM(T, package, name)                                                                                 \
    static const bool ZEMRA_CAT(zemraUICom_, __LINE__) =                                                               \
        ::zemra::UIClassRegistry::RegisterCom(typeid(T), ::zemra::UIComAttribute{package, name})
