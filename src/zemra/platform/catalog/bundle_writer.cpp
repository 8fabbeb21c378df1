/*
 * Collects named assets in memory and lays them out as one little-endian blob: header, index, then
 * the asset bytes in the order they were added. Add refuses bad or repeated names before it stores
 * anything; Bytes works the layout out afresh from the stored assets, and WriteFile passes that
 * result to the atomic file helper.
 */
#include "zemra/platform/catalog/bundle_writer.h"

#include "zemra/core/zemra_exception.h"
#include "zemra/platform/catalog/detail/crc32.h"
#include "zemra/platform/catalog/detail/file_util.h"

namespace zemra {
namespace {

// Low byte first on any host: 0x0102 in 2 bytes becomes 02 01.
void PutLe(std::string &out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

} // namespace

void BundleWriter::Add(std::string name, std::string kind, std::string bytes) {
    if (name.empty() || name.size() > bundle_format::kMaxNameLength)
        throw ZemraException("bundle asset name must have 1 to 1024 bytes: \"" + name + "\"");
    if (kind.empty() || kind.size() > bundle_format::kMaxKindLength)
        throw ZemraException("bundle asset kind must have 1 to 64 bytes: \"" + kind + "\"");
    if (!_names.insert(name).second) throw ZemraException("bundle asset added twice: " + name);
    _assets.push_back({std::move(name), std::move(kind), std::move(bytes)});
}

std::string BundleWriter::Bytes() const {
    std::string index;
    uint64_t indexSize = 0;
    // Offsets count from the start of the file and the data follows the index, so the index size
    // is needed before the first entry is written. kFixedEntrySize must match the fixed fields
    // below: 2 + 2 + 8 + 8 + 4 bytes.
    for (const auto &a : _assets) indexSize += bundle_format::kFixedEntrySize + a.name.size() + a.kind.size();
    uint64_t offset = bundle_format::kHeaderSize + indexSize;
    for (const auto &a : _assets) {
        PutLe(index, a.name.size(), 2);
        index += a.name;
        PutLe(index, a.kind.size(), 2);
        index += a.kind;
        PutLe(index, offset, 8);
        PutLe(index, a.bytes.size(), 8);
        PutLe(index, detail::Crc32(a.bytes), 4);
        offset += a.bytes.size();
    }
    std::string out(bundle_format::kMagic, 4);
    PutLe(out, bundle_format::kVersion, 2);
    PutLe(out, 0, 2);
    PutLe(out, _assets.size(), 4);
    PutLe(out, index.size(), 4);
    PutLe(out, detail::Crc32(index), 4);
    PutLe(out, 0, 4);
    out += index;
    for (const auto &a : _assets) out += a.bytes;
    return out;
}

std::string BundleWriter::WriteFile(const std::string &path) const {
    return detail::WriteFileAtomically(path, Bytes());
}

} // namespace zemra
