// Outside JSON text: parsing never crashes, and whatever parses writes back to text that parses to
// the same value. The same bytes also go through the UTF-8 sanitizer, whose output must be valid.
#include "zemra/platform/formats/json_value.h"
#include "zemra/platform/formats/utf8.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string_view text(reinterpret_cast<const char *>(data), size);
    if (!zemra::Utf8::IsValid(zemra::Utf8::Sanitize(text))) std::abort();
    auto value = zemra::JsonValue::TryParse(text);
    if (!value) return 0;
    // JSON text has no NaN, so every parsed tree equals itself after a round trip.
    auto again = zemra::JsonValue::TryParse(value->ToJson());
    if (!again || !(*again == *value)) std::abort();
    return 0;
}
