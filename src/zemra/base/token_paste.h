// The one token-paste helper of the registration macros: ZEMRA_CAT(a, b) expands its arguments
// first, so ZEMRA_CAT(name_, __LINE__) gives a name unique to its line. Preprocessor only.
#pragma once

#define ZEMRA_CAT(a, b) ZEMRA_CAT_EXPANDED(a, b)
#define ZEMRA_CAT_EXPANDED(a, b) a##b
