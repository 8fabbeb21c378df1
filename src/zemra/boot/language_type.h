// The languages of the boot texts and of the game. The member names are the keys of the
// "HotUpdateLang" table; the values are what the "LanguageType" preference stores.
#pragma once

#include <cstdint>
#include <string>

namespace zemra {

enum class LanguageType : int32_t {
    NONE = 0,
    ZH_CN = 1,
    ZH_TW = 2,
    EN = 3,
    JA = 4,
    KO = 5,
    VI = 6,
    DE = 7,
    FR = 8,
    RU = 9,
    KS = 10,
    PT = 11,
    End = 12,
};
// The member name ("ZH_CN"); "" for a value outside the enumeration.
std::string ToString(LanguageType type);

} // namespace zemra
