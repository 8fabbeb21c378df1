/*
 * Turns the transport enums into text for logs by indexing one table per enum. Each table must
 * list its names in the order of the enum's values, which start at 0.
 */
#include "zemra/net/http_types.h"

namespace zemra {
namespace {

// N comes from the table itself, so the bound follows its length. With three names, 2 gives the
// third, while 3 gives "3" and -1 gives "-1".
template <size_t N> std::string Name(const char *const (&names)[N], int32_t value) {
    return value >= 0 && static_cast<size_t>(value) < N ? names[value] : std::to_string(value);
}

} // namespace

std::string ToString(HttpRequestMethod method) {
    static const char *const names[] = {"Get", "Post", "Head"};
    return Name(names, static_cast<int32_t>(method));
}

std::string ToString(HttpResponseType type) {
    static const char *const names[] = {"Text", "Json", "ArrayBuffer"};
    return Name(names, static_cast<int32_t>(type));
}

std::string ToString(NetEventType type) {
    static const char *const names[] = {"Error", "Complete", "Progress"};
    return Name(names, static_cast<int32_t>(type));
}

} // namespace zemra
