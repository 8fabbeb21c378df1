// Reads bundle files (see bundle_format.h) without loading them whole: Open checks the header and
// the index (sizes, bounds, unique names, index checksum) and keeps only the index; each asset's
// bytes are read on demand with pread and checked against their CRC-32. Every fault in the bytes
// (wrong magic, truncation, an entry past the end) is reported as an error text naming the bundle;
// nothing throws. A reader is not shared across threads.
#pragma once

#include "zemra/platform/catalog/bundle_format.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zemra {

class BundleReader {
public:
    ~BundleReader();
    BundleReader(const BundleReader &) = delete;
    BundleReader &operator=(const BundleReader &) = delete;

    // Opens a bundle file; null with `error` set when it is missing or malformed.
    static std::unique_ptr<BundleReader> Open(const std::string &path, std::string *error);
    // Reads a bundle held in memory (downloads under test, fuzzing); `label` names it in errors.
    static std::unique_ptr<BundleReader> FromBytes(std::string bytes, const std::string &label, std::string *error);

    const std::string &Label() const { return _label; }
    uint64_t FileSize() const { return _size; }
    const std::vector<BundleEntry> &Entries() const { return _entries; }
    const BundleEntry *Find(const std::string &name) const;

    // The asset's bytes, checked against its checksum; nullopt with `error` set on a fault.
    std::optional<std::string> Read(const BundleEntry &entry, std::string *error) const;
    std::optional<std::string> Read(const std::string &name, std::string *error) const;

private:
    BundleReader() = default;
    bool ReadAt(uint64_t offset, size_t length, char *out) const;
    bool Load(std::string *error);

    std::string _label;
    int _fd = -1;
    std::string _memory; // used when _fd is -1
    uint64_t _size = 0;
    std::vector<BundleEntry> _entries;
    std::unordered_map<std::string, size_t> _byName;
};

} // namespace zemra
