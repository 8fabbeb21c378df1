// The fields of window and header classes that can be bound to child objects, declared per class
// in place of reflection (ZEMRA_UI_PROP in ui/toolkit/ui_class_helper.h). Each entry can store a
// child into the field of an instance and says whether the child fits the field's element type.
// Declarations are made when the code loads and stay for the process. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <typeindex>
#include <typeinfo>

namespace zemra {

enum class UIPropType : int32_t { Node = 0, ArrayNode = 1 };

struct UIPropField {
    std::string Name;
    UIPropType Kind = UIPropType::Node;
    // The class of the field's object (of each element for an array).
    std::type_index ElementType = typeid(void);
    // `instance` is the most derived object of the declaring class; `node` a toolkit object or
    // null. False when the node is not of the element type (the field is then unchanged).
    bool (*SetNode)(void *instance, void *node) = nullptr;
    // Replaces the array with `count` elements (null ones included); false, unchanged, when one
    // is not of the element type.
    bool (*SetArray)(void *instance, void *const *nodes, size_t count) = nullptr;
};

class UIPropRegistry {
public:
    // Returns true so that it can initialise a static at namespace scope. A field declared twice
    // on a class keeps the last declaration.
    static bool Register(const std::type_info &type, UIPropField field);
    // The field of that name declared on exactly this class, or null.
    static const UIPropField *Find(const std::type_info &type, const std::string &name);
};

} // namespace zemra
