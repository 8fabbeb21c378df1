/*
 * Keeps one list of named reset callbacks and runs them last registered first. A standard
 * exception is logged and the rest still run; entries stay listed for the next pass.
 */
#include "zemra/base/reset_registry.h"

#include <cstdio>
#include <exception>
#include <utility>
#include <vector>

namespace zemra {
namespace {

struct Entry {
    std::string name;
    std::function<void()> reset;
};

std::vector<Entry> &Entries() {
    // Built on first use, so Register() works during static initialisation.
    static std::vector<Entry> entries;
    return entries;
}

} // namespace

bool ResetRegistry::Register(std::string name, std::function<void()> reset) {
    Entries().push_back({std::move(name), std::move(reset)});
    return true;
}

void ResetRegistry::ResetAll() {
    auto &entries = Entries();
    // Index loop: a reset may register further statics while it runs.
    for (size_t i = entries.size(); i-- > 0;) {
        try {
            // Runs a copy, because registering inside the callback may reallocate the list.
            auto reset = entries[i].reset;
            reset();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "reset of %s failed: %s\n", entries[i].name.c_str(), e.what());
        }
    }
}

size_t ResetRegistry::Count() { return Entries().size(); }

} // namespace zemra
