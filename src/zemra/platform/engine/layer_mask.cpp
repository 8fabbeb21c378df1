/*
 * Keeps a table of 32 names indexed by layer number and answers lookups by scanning it. GetMask
 * and the duplicate check in SetLayerName both go through NameToLayer, so they share its exact,
 * case-sensitive match.
 */
#include "zemra/platform/engine/layer_mask.h"

#include "zemra/base/reset_registry.h"
#include "zemra/core/zemra_exception.h"

#include <array>

namespace zemra {
namespace {

std::array<std::string, LayerMask::LayerCount> BuiltinNames() {
    std::array<std::string, LayerMask::LayerCount> names;
    names[0] = "Default";
    names[5] = "UI";
    return names;
}

std::array<std::string, LayerMask::LayerCount> &Names() {
    static auto names = BuiltinNames();
    // Registered once, on first use. The reset assigns in place, so references to the table stay
    // valid.
    static const bool registered = ResetRegistry::Register("LayerMask", [] { names = BuiltinNames(); });
    (void)registered;
    return names;
}

} // namespace

int LayerMask::NameToLayer(const std::string &name) {
    // Unnamed slots hold "", so without this check an empty name would match the first of them.
    if (name.empty()) return -1;
    const auto &names = Names();
    for (int i = 0; i < LayerCount; ++i)
        if (names[i] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    return layer >= 0 && layer < LayerCount ? Names()[layer] : std::string();
}

void LayerMask::SetLayerName(int layer, const std::string &name) {
    if (layer < FirstUserLayer || layer >= LayerCount)
        throw ZemraException("Layer " + std::to_string(layer) + " cannot be renamed (user layers are 8-31)");
    // An empty name gives -1 here, so clearing is allowed, as is giving a layer its own name
    // again.
    int existing = NameToLayer(name);
    if (existing >= 0 && existing != layer)
        throw ZemraException("Layer name '" + name + "' is already used by layer " + std::to_string(existing));
    Names()[layer] = name;
}

int LayerMask::GetMask(const std::vector<std::string> &names) {
    unsigned mask = 0;
    for (const auto &name : names) {
        int layer = NameToLayer(name);
        // Unsigned, so layer 31 can use the top bit. "Default" and "UI" give 1 | 32 = 33.
        if (layer >= 0) mask |= 1u << layer;
    }
    return static_cast<int>(mask);
}

} // namespace zemra
