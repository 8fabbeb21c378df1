// Binds a window's or header's fields to its child objects from the binding table the game loads
// once (per class key, the field names and the child indices leading to each object). Fields are
// declared bindable per class with ZEMRA_UI_PROP; each is looked up once per table entry. Called by
// WindowBase and WindowHeader the first time they are initialized. Main thread only.
#pragma once

#include "zemra/base/token_paste.h"
#include "zemra/base/ui_prop_registry.h"
#include "zemra/platform/toolkit/ui_component.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zemra {

struct UIPropInfo {
    std::string Name;
    // Node: the child path. ArrayNode: [N, len0, path0..., len1, path1..., ...].
    std::vector<uint8_t> Indices;
    // The declared field once looked up, for the class it was found on.
    const UIPropField *Field = nullptr;
    std::type_index FieldClass = typeid(void);
    // False once a lookup found no such field: it is not looked for again.
    bool HasField = true;
};

class UIClassHelper {
public:
    // Reads the table (big-endian: UInt16 class count; per class a String key, UByte group count;
    // per group a UByte prop type, UByte prop count; per prop a String name, UByte index count and
    // the indices). A record replaces an earlier one of the same key. A malformed table throws the
    // reader's ZemraException and changes nothing.
    static void Load(std::span<const uint8_t> data);
    // Binds the fields of `uiClassInst` from the record of `name`; nothing without a record. A child
    // that the field cannot hold, or a field bound as the other kind, logs "寻找错误组件..." and
    // throws ZemraException naming the window and the field.
    static void InitProperties(const std::string &name, UIComponent *uiClassInst);
    // The loaded record of a key (null when none), for tools and tests.
    static const std::map<UIPropType, std::vector<UIPropInfo>> *Record(const std::string &name);
    static void Clear();
};

namespace detail {

template <typename T> struct UIPropKindOf;
template <typename T> struct UIPropKindOf<T *> {
    static constexpr UIPropType kind = UIPropType::Node;
    using Element = T;
};
template <typename T> struct UIPropKindOf<std::vector<T *>> {
    static constexpr UIPropType kind = UIPropType::ArrayNode;
    using Element = T;
};

// `member` may be a field of a base class of Class.
template <typename Class, auto member> UIPropField MakeUIPropField(const char *name) {
    using Field = std::remove_cvref_t<decltype(std::declval<Class &>().*member)>;
    using Kind = UIPropKindOf<Field>;
    using Element = typename Kind::Element;
    static_assert(std::is_base_of_v<UIObject, Element>, "bound fields hold toolkit objects");
    UIPropField field;
    field.Name = name;
    field.Kind = Kind::kind;
    field.ElementType = typeid(Element);
    if constexpr (Kind::kind == UIPropType::Node) {
        field.SetNode = [](void *instance, void *node) {
            auto *object = static_cast<UIObject *>(node);
            auto *typed = dynamic_cast<Element *>(object);
            if (object && !typed) return false;
            static_cast<Class *>(instance)->*member = typed;
            return true;
        };
    } else {
        field.SetArray = [](void *instance, void *const *nodes, size_t count) {
            std::vector<Element *> values(count);
            for (size_t i = 0; i < count; ++i) {
                auto *object = static_cast<UIObject *>(nodes[i]);
                values[i] = dynamic_cast<Element *>(object);
                if (object && !values[i]) return false;
            }
            static_cast<Class *>(instance)->*member = std::move(values);
            return true;
        };
    }
    return field;
}

} // namespace detail
} // namespace zemra

// ZEMRA_UI_PROP(ShopWnd, closeBtn); with `UIButton *closeBtn` (a Node field) or
// `std::vector<UIObject *> cells` (an ArrayNode field): the kind and the element type come from
// the field's declared type. At namespace scope, next to the class; a subclass declares the
// inherited fields it binds again (lookups are by the exact class).
#define ZEMRA_UI_PROP(T, field)                                                                                        \
    static const bool ZEMRA_CAT(zemraUIProp_, __COUNTER__) =                                                           \
        ::zemra::UIPropRegistry::Register(typeid(T), ::zemra::detail::MakeUIPropField<T, &T::field>(#field))
