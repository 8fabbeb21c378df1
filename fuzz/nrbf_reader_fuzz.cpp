// Feeds arbitrary bytes to the MS-NRBF reader and the merged-code reading on top of it. Whatever
// reads as a MergeFileData must survive a write and a second read unchanged.
#include "zemra/platform/formats/merge_file_data.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    zemra::NrbfReadResult graph = zemra::NrbfReader::Read(bytes);
    if (graph.Ok()) {
        for (const auto &record : graph.graph->Records())
            for (const auto &value : graph.graph->Values(record)) (void)graph.graph->Resolve(value);
    }
    zemra::MergeFileReadResult file = zemra::MergeFileData::Read(bytes);
    if (!file.Ok()) return 0;
    std::string written = file.file->Write();
    zemra::MergeFileReadResult again = zemra::MergeFileData::Read(written);
    if (!again.Ok() || again.file->data.size() != file.file->data.size()) std::abort();
    auto it = again.file->data.begin();
    for (const auto &[name, image] : file.file->data) {
        if (it->first != name || it->second != image) std::abort();
        ++it;
    }
    return 0;
}
