// Feeds arbitrary bytes to the MS-NRBF reader and the merged-code reading on top of it. Whatever
// reads as a MergeFileData must survive a write and a second read unchanged.
#include "zemra/platform/formats/merge_file_data.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    zemra::NrbfReadResult graph = zemra::NrbfReader::Read(bytes);
    if (graph.Ok()) {
        // Every accessor over every record and value: each reads back ranges the reader checked.
        const zemra::NrbfGraph &g = *graph.graph;
        size_t seen = 0;
        for (const auto &record : g.Records()) {
            seen += g.Text(record).size() + g.Raw(record).size() + g.Shape(record).lengths.size();
            if (const zemra::NrbfClassLayout *layout = g.Layout(record)) {
                auto members = g.Members(*layout);
                if (members.size() != g.Values(record).size()) std::abort();
                for (const auto &member : members) seen += member.name.size() + member.className.size();
                seen += g.LibraryName(layout->libraryId).size();
            }
            for (const auto &value : g.Values(record)) {
                (void)g.Resolve(value);
                seen += g.Bits(value) & 1;
                seen += g.PrimitiveText(value).size();
            }
        }
        if (seen == SIZE_MAX) std::abort(); // keeps the reads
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
