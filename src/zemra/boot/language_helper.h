// The player's language as the "LanguageType" integer preference keeps it across starts. Setting
// it saves the preferences at once. Main thread only; reset between tests.
#pragma once

#include "zemra/boot/language_type.h"

namespace zemra {

class LanguageHelper {
public:
    static LanguageType LanType;

    static void SetUserLanguage(int language);
    // The stored value, 0 when none is stored.
    static int GetUserLanguage();
};

} // namespace zemra
