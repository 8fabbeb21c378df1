/*
 * Keeps a process-wide table of placeholder values and substitutes them into ids. The table
 * registers its own reset on first use, and both Set and that reset raise the version, so a caller
 * that stored an expanded string can compare numbers to see whether it is stale.
 */
#include "zemra/platform/catalog/catalog_paths.h"

#include "zemra/base/reset_registry.h"

#include <unordered_map>

namespace zemra {
namespace {

uint64_t version = 1;

std::unordered_map<std::string, std::string> &Vars() {
    static std::unordered_map<std::string, std::string> vars;
    static const bool registered = ResetRegistry::Register("CatalogPaths", [] {
        vars.clear();
        ++version;
    });
    (void)registered;
    return vars;
}

} // namespace

void CatalogPaths::Set(const std::string &name, const std::string &value) {
    Vars()[name] = value;
    ++version;
}

uint64_t CatalogPaths::Version() {
    // Makes sure the table's reset is registered before a caller relies on the number.
    Vars();
    return version;
}

std::string CatalogPaths::Get(const std::string &name) {
    auto &v = Vars();
    auto it = v.find(name);
    return it == v.end() ? std::string() : it->second;
}

std::string CatalogPaths::Expand(const std::string &text) {
    if (text.find('{') == std::string::npos) return text;
    std::string out;
    size_t pos = 0;
    auto &vars = Vars();
    while (pos < text.size()) {
        size_t open = text.find('{', pos);
        size_t close = open == std::string::npos ? open : text.find('}', open);
        // An opening brace without a closing one ends the loop, and the rest is copied as it
        // stands. With X set to "1" and Y unset, "a{X}b{Y}" gives "a1b{Y}"; inserted values are
        // not scanned again.
        if (close == std::string::npos) break;
        out.append(text, pos, open - pos);
        auto it = vars.find(text.substr(open + 1, close - open - 1));
        if (it != vars.end())
            out += it->second;
        else
            out.append(text, open, close - open + 1);
        pos = close + 1;
    }
    out.append(text, pos, std::string::npos);
    return out;
}

} // namespace zemra
