// The catalog file (JSON, see docs/formats.md): the bundles with their size data (file name,
// internal id, byte size, MD5 hash), the entries (primary key, internal id inside the bundle,
// provider, asset kind, the bundles they need, the first one holding them) and the labels (a
// name for a set of keys). Parse checks everything a runtime relies on: unique safe bundle file
// names, known kinds, entries naming declared bundles, labels naming declared keys. Errors name
// the file and the place; nothing throws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zemra {

struct CatalogBundle {
    std::string name;       // file name, e.g. "ui_main.bundle"
    std::string internalId; // where it is fetched from, e.g. "{StreamingAssets}/addressable/ui_main.bundle"
    int64_t size = 0;
    std::string hash; // 32 lower-case hex digits (MD5 of the file)
};

struct CatalogEntry {
    std::string key;        // primary key (address)
    std::string internalId; // asset name inside its bundle
    std::string provider = "BundledAsset";
    std::string kind;                 // asset kind name
    std::vector<std::string> bundles; // first: the bundle holding it; then the bundles it needs
};

struct CatalogFile {
    static constexpr int kVersion = 1;
    std::vector<CatalogBundle> bundles;
    std::vector<CatalogEntry> entries;
    std::vector<std::pair<std::string, std::vector<std::string>>> labels; // sorted by name
    bool bundleKeys = true; // bundle file names are keys of the locator too

    static std::optional<CatalogFile> Parse(std::string_view text, const std::string &label, std::string *error);
    std::string ToJson() const;
};

// A bundle file name safe to use as a single path component: non-empty, no '/', '\', NUL,
// not "." or "..".
bool IsSafeFileName(std::string_view name);

} // namespace zemra
