/*
 * Fills the pointer fields of UI objects by following child indices read from a binary table. Load
 * parses the records into one shared map; InitProperties finds a record by key and sends each
 * entry to BindNode or BindArray according to its group. Both get the declared field from FieldOf,
 * reach the child with Walk and store it through the field's type-checked setter. A missing
 * record, field or child is tolerated, while a wrong kind or class ends in Fail, which throws.
 */
#include "zemra/ui/toolkit/ui_class_helper.h"

#include "zemra/base/reset_registry.h"
#include "zemra/base/type_name.h"
#include "zemra/core/debugger.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/data/buffer_reader.h"

namespace zemra {
namespace {

using PropRecord = std::map<UIPropType, std::vector<UIPropInfo>>;

std::unordered_map<std::string, PropRecord> &Classes() {
    static std::unordered_map<std::string, PropRecord> classes;
    // Runs once, on first use, and registers the action that empties the map on a reset.
    static const bool registered = ResetRegistry::Register("UIClassHelper", [] { classes.clear(); });
    (void)registered;
    return classes;
}

// The object at the end of `count` child indices from `from`, or null when one is missing.
UIObject *Walk(UIComponent *from, const uint8_t *path, size_t count) {
    // With a count of 0 the starting object itself is the result. The path [2, 0] leads to the
    // first child of the third child.
    UIObject *current = from;
    for (size_t i = 0; i < count; ++i) {
        auto *component = dynamic_cast<UIComponent *>(current);
        if (!component) return nullptr;
        current = component->GetChildAt(path[i]);
        if (!current) return nullptr;
    }
    return current;
}

std::string PathText(const uint8_t *path, size_t count) {
    std::string text = "[";
    for (size_t i = 0; i < count; ++i) text += (i ? ", " : "") + std::to_string(path[i]);
    return text + "]";
}

[[noreturn]] void Fail(const std::string &name, UIComponent *inst, const UIPropInfo &prop, const std::string &why) {
    Debugger::LogError("寻找错误组件" + prop.Name + "面板名字" + TypeName(*inst) + "(" + name + ")");
    throw ZemraException("Window '" + name + "' (" + TypeName(*inst) + "): field '" + prop.Name + "' " + why);
}

// The declared field for this instance's class, looked up once per prop and class.
const UIPropField *FieldOf(UIPropInfo &prop, UIComponent *inst) {
    if (!prop.HasField) return nullptr;
    const std::type_index type(typeid(*inst));
    // The cached field is valid for one exact class, because its setter casts to that class. When
    // another class is bound under the same key, the lookup runs again and replaces the cache.
    if (prop.Field && prop.FieldClass == type) return prop.Field;
    const UIPropField *field = UIPropRegistry::Find(typeid(*inst), prop.Name);
    if (!field) {
        prop.HasField = false;
        return nullptr;
    }
    prop.Field = field;
    prop.FieldClass = type;
    return field;
}

void BindNode(const std::string &name, UIComponent *inst, UIPropInfo &prop) {
    const UIPropField *field = FieldOf(prop, inst);
    if (!field) return;
    if (field->Kind != UIPropType::Node) Fail(name, inst, prop, "is an array field; the binding table binds it as a node");
    UIObject *target = Walk(inst, prop.Indices.data(), prop.Indices.size());
    // A missing child leaves the field as it was, whereas BindArray stores null for a missing
    // element.
    if (!target) return;
    // The cast to void * yields the address of the complete object, which the setter casts back to
    // its exact class. Passing inst itself would give a wrong address if its UIComponent part did
    // not lie at the start.
    if (!field->SetNode(dynamic_cast<void *>(inst), target))
        Fail(name, inst, prop,
             "holds " + SimpleNameOf(field->ElementType) + ", the child at " +
                 PathText(prop.Indices.data(), prop.Indices.size()) + " is a " + TypeName(*target));
}

void BindArray(const std::string &name, UIComponent *inst, UIPropInfo &prop) {
    const UIPropField *field = FieldOf(prop, inst);
    if (!field) return;
    if (field->Kind != UIPropType::ArrayNode) Fail(name, inst, prop, "is a node field; the binding table binds it as an array");
    const auto &indices = prop.Indices;
    const size_t n = indices.empty() ? 0 : indices[0];
    std::vector<void *> nodes(n, nullptr);
    // c stands on the length byte of the current element. For [2, 1, 4, 2, 0, 3], n is 2: at c = 1
    // the length is 1 and the path [4]; at c = 3 the length is 2 and the path [0, 3]; c then ends
    // at 6, the table's size.
    size_t c = 1;
    for (size_t e = 0; e < n; ++e) {
        // A path that claims more indices than the table holds is a missing child, as is every
        // element after it.
        if (c >= indices.size() || indices[c] > indices.size() - c - 1) break;
        const size_t len = indices[c];
        // Stored as a UIObject *, since the setter casts the void * back to exactly that type.
        if (UIObject *object = Walk(inst, indices.data() + c + 1, len)) nodes[e] = object;
        c += len + 1;
    }
    // The whole vector is replaced, with n elements even when some children are missing; on a
    // class mismatch the setter returns before it assigns.
    if (!field->SetArray(dynamic_cast<void *>(inst), nodes.data(), nodes.size()))
        Fail(name, inst, prop, "holds " + SimpleNameOf(field->ElementType) + " elements; a bound child is of another class");
}

} // namespace

void UIClassHelper::Load(std::span<const uint8_t> data) {
    BufferReader reader(data);
    // Everything is parsed into this local list first, so a read that throws halfway leaves the
    // shared map untouched.
    std::vector<std::pair<std::string, PropRecord>> loaded;
    const int classCount = reader.ReadUInt16();
    loaded.reserve(static_cast<size_t>(classCount));
    for (int i = 0; i < classCount; ++i) {
        std::string key = reader.ReadString();
        PropRecord record;
        const int groupCount = reader.ReadUByte();
        for (int g = 0; g < groupCount; ++g) {
            auto type = static_cast<UIPropType>(reader.ReadUByte());
            // A type that occurs in two groups of one class adds to the same list.
            auto &props = record[type];
            const int propCount = reader.ReadUByte();
            props.reserve(props.size() + static_cast<size_t>(propCount));
            for (int p = 0; p < propCount; ++p) {
                UIPropInfo prop;
                prop.Name = reader.ReadString();
                const int indexCount = reader.ReadUByte();
                prop.Indices.resize(static_cast<size_t>(indexCount));
                for (auto &index : prop.Indices) index = reader.ReadUByte();
                props.push_back(std::move(prop));
            }
        }
        loaded.emplace_back(std::move(key), std::move(record));
    }
    auto &classes = Classes();
    // Keys absent from this table keep their records; of two equal keys within it, the later one
    // wins.
    for (auto &[key, record] : loaded) classes[key] = std::move(record);
}

void UIClassHelper::InitProperties(const std::string &name, UIComponent *uiClassInst) {
    if (!uiClassInst) return;
    auto &classes = Classes();
    auto it = classes.find(name);
    if (it == classes.end()) return;
    // Taken by reference because binding writes the field cache back into the stored entries. If
    // an entry throws, the fields bound before it stay bound.
    for (auto &[type, props] : it->second) {
        if (type == UIPropType::Node)
            for (auto &prop : props) BindNode(name, uiClassInst, prop);
        else if (type == UIPropType::ArrayNode)
            for (auto &prop : props) BindArray(name, uiClassInst, prop);
    }
}

// The pointer leads into the shared map, so it must not be used after Clear or a reset.
const std::map<UIPropType, std::vector<UIPropInfo>> *UIClassHelper::Record(const std::string &name) {
    auto &classes = Classes();
    auto it = classes.find(name);
    return it == classes.end() ? nullptr : &it->second;
}

void UIClassHelper::Clear() { Classes().clear(); }

} // namespace zemra
