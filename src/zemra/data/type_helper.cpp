/*
 * Decides whether types count as simple from run-time information: a TypeInfo's kind, or a full
 * type name looked up in TypeRegistry first and in a fixed list of built-in names second.
 * Collections are judged by their element type.
 */
#include "zemra/data/type_helper.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace zemra {
namespace {

bool IsBuiltInSimpleName(const std::string &fullName) {
    // Built once on first call. int64_t is an alias of either long or long long, so listing long
    // long as well covers both; the repeated name this may cause does not affect the search.
    static const std::array<std::string, 16> names = {
        FullTypeName<bool>(),      FullTypeName<char>(),
        FullTypeName<char16_t>(),  FullTypeName<int8_t>(),
        FullTypeName<uint8_t>(),   FullTypeName<int16_t>(),
        FullTypeName<uint16_t>(),  FullTypeName<int32_t>(),
        FullTypeName<uint32_t>(),  FullTypeName<int64_t>(),
        FullTypeName<uint64_t>(),  FullTypeName<float>(),
        FullTypeName<double>(),    FullTypeName<std::string>(),
        FullTypeName<long long>(), FullTypeName<unsigned long long>(),
    };
    return std::find(names.begin(), names.end(), fullName) != names.end();
}

} // namespace

bool TypeHelper::IsSampleType(const TypeInfo &type) {
    return type.kind == TypeKind::Value || type.kind == TypeKind::Enum || type.kind == TypeKind::String;
}

bool TypeHelper::IsSampleTypeCollection(const TypeInfo &type) {
    // A simple type passes here by itself, without being a collection.
    if (IsSampleType(type)) return true;
    if (type.kind != TypeKind::Array && type.kind != TypeKind::List) return false;
    // A registered element answers by its registered kind; an unregistered one by its traits, as
    // the unregistered collection would.
    if (!TypeRegistry::FindByFullName(type.elementType) && type.elementKind)
        return *type.elementKind == TypeKind::Value || *type.elementKind == TypeKind::Enum ||
               *type.elementKind == TypeKind::String;
    return IsSampleTypeName(type.elementType);
}

bool TypeHelper::IsSampleTypeName(const std::string &fullName) {
    // The registry has the last word: a registered name never reaches the built-in list, even when
    // its kind is not simple.
    if (const TypeInfo *info = TypeRegistry::FindByFullName(fullName)) return IsSampleType(*info);
    return IsBuiltInSimpleName(fullName);
}

} // namespace zemra
