/*
 * Turns each enumerator into its own spelling with a switch that has no default. A number cast to
 * the type that matches no case, such as 13, falls through to the empty string.
 */
#include "zemra/boot/language_type.h"

namespace zemra {

std::string ToString(LanguageType type) {
    switch (type) {
    case LanguageType::NONE: return "NONE";
    case LanguageType::ZH_CN: return "ZH_CN";
    case LanguageType::ZH_TW: return "ZH_TW";
    case LanguageType::EN: return "EN";
    case LanguageType::JA: return "JA";
    case LanguageType::KO: return "KO";
    case LanguageType::VI: return "VI";
    case LanguageType::DE: return "DE";
    case LanguageType::FR: return "FR";
    case LanguageType::RU: return "RU";
    case LanguageType::KS: return "KS";
    case LanguageType::PT: return "PT";
    case LanguageType::End: return "End";
    }
    return "";
}

} // namespace zemra
