// The listed files of the update benchmarks, the same bytes on every run: 500 files spread from
// 1 KB to 2 MB (about 170 MB), or any other count of files of about 30 KB.
#pragma once

#include <cstddef>
#include <string>

namespace zemra::bench {

inline size_t BulkFileSize(int count, int i) {
    return count == 500 ? size_t(1024) << (i % 12) : size_t(30 * 1024) + size_t(i % 7) * 512;
}

inline std::string BulkFileName(int i) { return "f" + std::to_string(i) + ".bin"; }

inline std::string BulkFileBody(int count, int i) {
    std::string body(BulkFileSize(count, i), '\0');
    for (size_t k = 0; k < body.size(); k += 97) body[k] = static_cast<char>(i + k);
    return body;
}

} // namespace zemra::bench
