/*
 * Turns the compiler's mangled type names into the printed ones. The type_info and type_index
 * overloads demangle first and then share the two FromDemangled functions, so both routes give the
 * same text. Those split the name at its outer "::" and reduce template arguments to a count; the
 * simple form keeps the last part and the full form joins the parts with dots.
 */
#include "zemra/base/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace zemra {
namespace {

std::string Demangle(const char *mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> out(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    // A failed demangling falls back to the mangled text, so the caller still gets a name. The
    // buffer comes from malloc, hence std::free as the deleter.
    return status == 0 && out ? std::string(out.get()) : std::string(mangled);
}

// Splits "a::b<c::d>::e" at the "::" that stand outside brackets.
std::vector<std::string> SplitScopes(const std::string &name) {
    std::vector<std::string> parts;
    int depth = 0;
    std::string current;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c == '<' || c == '(' || c == '[' || c == '{') ++depth;
        // "a::b<c::d>::e" gives "a", "b<c::d>" and "e": the inner "::" is met at depth 1 and stays
        // in its part.
        if (c == '>' || c == ')' || c == ']' || c == '}') --depth;
        if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            parts.push_back(current);
            current.clear();
            ++i;
            continue;
        }
        current += c;
    }
    parts.push_back(current);
    return parts;
}

// "Pool<Foo, Bar>" -> "Pool`2"; names without arguments are kept.
std::string WithArity(const std::string &part) {
    size_t open = part.find('<');
    if (open == std::string::npos || open == 0) return part;
    // Arguments are one more than the commas at depth 1. In "Map<int, Pair<a, b>>" the comma
    // inside Pair is at depth 2, so the result is "Map`2".
    int depth = 0, args = 1;
    for (size_t i = open; i < part.size(); ++i) {
        char c = part[i];
        if (c == '<' || c == '(')
            ++depth;
        else if (c == '>' || c == ')')
            --depth;
        else if (c == ',' && depth == 1)
            ++args;
    }
    std::string base = part.substr(0, open);
    while (!base.empty() && base.back() == ' ') base.pop_back();
    return base + "`" + std::to_string(args);
}

} // namespace

std::string SimpleNameFromDemangled(const std::string &demangled) {
    auto parts = SplitScopes(demangled);
    // back() is valid even for an empty name, since SplitScopes ends by adding a last part.
    return WithArity(parts.back());
}

std::string FullNameFromDemangled(const std::string &demangled) {
    std::string out;
    for (const auto &part : SplitScopes(demangled)) {
        if (!out.empty()) out += '.';
        out += WithArity(part);
    }
    return out;
}

std::string SimpleNameOf(const std::type_info &type) { return SimpleNameFromDemangled(Demangle(type.name())); }

std::string FullNameOf(const std::type_info &type) { return FullNameFromDemangled(Demangle(type.name())); }

std::string SimpleNameOf(std::type_index type) { return SimpleNameFromDemangled(Demangle(type.name())); }

std::string FullNameOf(std::type_index type) { return FullNameFromDemangled(Demangle(type.name())); }

} // namespace zemra
