// Bundle bytes from a CDN are untrusted: the reader must reject any malformed index and every
// asset decoder must survive any payload. The input is tried as given and once more with its
// index checksum repaired and payload checksums ignored, so the fuzzer reaches the index parser
// and the decoders instead of stopping at the checksums.
#include "zemra/platform/catalog/asset_bundle.h"
#include "zemra/platform/catalog/asset_kinds.h"
#include "zemra/platform/catalog/bundle_reader.h"
#include "zemra/platform/catalog/bundle_format.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string bytes(reinterpret_cast<const char *>(data), size);
    std::string error;
    if (auto reader = zemra::BundleReader::FromBytes(bytes, "fuzz", &error)) {
        zemra::AssetBundle bundle("fuzz.bundle", std::move(reader));
        for (const auto &name : bundle.AssetNames()) bundle.LoadAsset(name, &error);
    }
    if (size < zemra::bundle_format::kHeaderSize) return 0;
    uint32_t indexSize;
    std::memcpy(&indexSize, bytes.data() + 12, 4);
    if (indexSize > size - zemra::bundle_format::kHeaderSize) return 0;
    uint32_t crc =
        zemra::bundle_format::Checksum(std::string_view(bytes).substr(zemra::bundle_format::kHeaderSize, indexSize));
    std::memcpy(bytes.data() + 16, &crc, 4);
    auto reader = zemra::BundleReader::FromBytes(bytes, "fuzz", &error);
    if (!reader) return 0;
    for (const auto &e : reader->Entries()) {
        std::string_view payload(bytes.data() + e.offset, e.length);
        zemra::DecodeAsset(e.kind, {e.name, payload, nullptr}, &error);
    }
    return 0;
}
