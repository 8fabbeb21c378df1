/*
 * Builds message strings in one process-wide buffer that is cleared before use and copied out on
 * return, so its capacity carries over between calls. The buffer is created on first use, together
 * with a reset hook that brings it back to its starting size.
 */
#include "zemra/data/string_helper.h"

#include "zemra/base/reset_registry.h"
#include "zemra/core/zemra_exception.h"

namespace zemra {
namespace {

constexpr size_t kBuilderCapacity = 1024;

std::string &CachedStringBuilder() {
    static std::string builder = [] {
        std::string text;
        text.reserve(kBuilderCapacity);
        return text;
    }();
    static const bool registered = ResetRegistry::Register("StringHelper._cachedStringBuilder", [] {
        builder.clear();
        // clear() alone keeps the capacity, so the memory of an unusually long message is given up
        // before reserving again.
        builder.shrink_to_fit();
        builder.reserve(kBuilderCapacity);
    });
    (void)registered;
    return builder;
}

} // namespace

std::string &StringHelper::Builder() { return CachedStringBuilder(); }

std::string StringHelper::Format(std::string_view format, const std::vector<std::string> &args) {
    std::string &builder = Builder();
    builder.clear();
    builder += FormatComposite(format, args);
    return builder;
}

std::string StringHelper::GetFullName(const TypeInfo *type, std::string_view name) {
    if (!type) throw ZemraException("type为空");
    if (name.empty()) return type->fullName;
    return fmt::format("{}.{}", type->fullName, name);
}

} // namespace zemra
