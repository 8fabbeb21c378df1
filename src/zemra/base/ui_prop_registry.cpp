#include "zemra/base/ui_prop_registry.h"

#include <map>
#include <memory>
#include <unordered_map>

namespace zemra {
namespace {

// Entries are never moved once made: UIPropInfo caches pointers to them. Declarations are code,
// not state, so there is nothing to reset.
std::unordered_map<std::type_index, std::map<std::string, std::unique_ptr<UIPropField>, std::less<>>> &Fields() {
    static std::unordered_map<std::type_index, std::map<std::string, std::unique_ptr<UIPropField>, std::less<>>> fields;
    return fields;
}

} // namespace

bool UIPropRegistry::Register(const std::type_info &type, UIPropField field) {
    auto &slot = Fields()[std::type_index(type)][field.Name];
    if (slot)
        *slot = std::move(field);
    else
        slot = std::make_unique<UIPropField>(std::move(field));
    return true;
}

const UIPropField *UIPropRegistry::Find(const std::type_info &type, const std::string &name) {
    auto &fields = Fields();
    auto it = fields.find(std::type_index(type));
    if (it == fields.end()) return nullptr;
    auto f = it->second.find(name);
    return f == it->second.end() ? nullptr : f->second.get();
}

} // namespace zemra
