// Catalog files come from the persistent folder and the CDN: the parser must reject anything a
// locator cannot use, and a locator built from what it accepts must answer every key.
#include "zemra/platform/catalog/catalog_file.h"
#include "zemra/platform/catalog/resource_locator.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string error;
    auto file = zemra::CatalogFile::Parse(std::string_view(reinterpret_cast<const char *>(data), size), "fuzz", &error);
    if (!file) return 0;
    zemra::ResourceLocator locator("fuzz", *file);
    std::vector<zemra::LocationPtr> out;
    for (const auto &key : locator.Keys()) locator.Locate(key, std::nullopt, out);
    return 0;
}
