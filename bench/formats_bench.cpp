// Merged code file: reading a 64 MB core.bytes (8 images of 8 MB) from a file, and parsing it in
// memory, each beside a plain memcpy of the same bytes into a buffer already in memory. Peak extra memory is reported
// per run (peak RSS above the RSS before the run, in MB); the goal is no more than one copy of the payloads.
// Object graph of many small records (200,000 objects of three members, each named by a short string): parsing
// beside a memcpy of its bytes, with the bytes the graph holds per byte of the file.
#include "zemra/platform/formats/merge_file_data.h"
#include "zemra/platform/formats/nrbf_writer.h"

#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t kImages = 8;
constexpr size_t kImageBytes = 8u << 20;

struct CodeFile {
    zemra::test::TempDir dir;
    std::string bytes;
    std::filesystem::path path;

    CodeFile() {
        std::vector<std::string> images(kImages);
        zemra::MergeFileData file;
        uint64_t state = 0x9E3779B97F4A7C15ull;
        for (size_t i = 0; i < kImages; ++i) {
            images[i].resize(kImageBytes);
            for (size_t j = 0; j + 8 <= kImageBytes; j += 8) {
                state ^= state << 13, state ^= state >> 7, state ^= state << 17;
                std::memcpy(images[i].data() + j, &state, 8);
            }
            file.data.Add("Image" + std::to_string(i) + ".so", images[i]);
        }
        bytes = file.Write();
        path = dir / "core.bytes";
        zemra::test::WriteFile(path, bytes);
    }
};

CodeFile &File() {
    static CodeFile file;
    return file;
}

long StatusKb(const char *field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    size_t length = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, length, field) == 0) return std::stol(line.substr(length + 1));
    return 0;
}

// Resets the peak RSS to the current RSS, so that each run measures its own peak.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void ReportPeak(benchmark::State &state, long rssBefore) {
    state.counters["peak_extra_MB"] = static_cast<double>(StatusKb("VmHWM:") - rssBefore) / 1024.0;
    state.counters["payload_MB"] = static_cast<double>(kImages * kImageBytes) / (1 << 20);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * File().bytes.size()));
}

void BM_MergeFileRead(benchmark::State &state) {
    CodeFile &file = File();
    long before = StatusKb("VmRSS:");
    ResetPeak();
    for (auto _ : state) {
        zemra::MergeFileReadResult read = zemra::MergeFileData::ReadFile(file.path);
        if (!read.Ok() || read.file->data.size() != kImages) state.SkipWithError(read.error.c_str());
        benchmark::DoNotOptimize(read);
    }
    ReportPeak(state, before);
}
BENCHMARK(BM_MergeFileRead)->Unit(benchmark::kMillisecond);

// The plain memcpy of the same bytes into a buffer already in memory: what both readers are held to.
void CopyBytes(benchmark::State &state) {
    CodeFile &file = File();
    std::unique_ptr<char[]> copy(new char[file.bytes.size()]);
    std::memset(copy.get(), 0, file.bytes.size());
    long before = StatusKb("VmRSS:");
    ResetPeak();
    for (auto _ : state) {
        std::memcpy(copy.get(), file.bytes.data(), file.bytes.size());
        benchmark::DoNotOptimize(copy.get());
        benchmark::ClobberMemory();
    }
    ReportPeak(state, before);
}

void BM_MergeFileRead_Baseline(benchmark::State &state) { CopyBytes(state); }
BENCHMARK(BM_MergeFileRead_Baseline)->Unit(benchmark::kMillisecond);

void BM_MergeFileParse(benchmark::State &state) {
    CodeFile &file = File();
    long before = StatusKb("VmRSS:");
    ResetPeak();
    for (auto _ : state) {
        zemra::MergeFileReadResult read = zemra::MergeFileData::Read(file.bytes);
        if (!read.Ok()) state.SkipWithError(read.error.c_str());
        benchmark::DoNotOptimize(read);
    }
    ReportPeak(state, before);
}
BENCHMARK(BM_MergeFileParse)->Unit(benchmark::kMillisecond);

void BM_MergeFileParse_Baseline(benchmark::State &state) { CopyBytes(state); }
BENCHMARK(BM_MergeFileParse_Baseline)->Unit(benchmark::kMillisecond);

const std::string &SmallRecords() {
    static const std::string bytes = [] {
        constexpr int32_t kObjects = 200000;
        const std::vector<zemra::NrbfMemberSpec> members = {
            {"value", zemra::NrbfBinaryType::Primitive, zemra::NrbfPrimitiveType::Int32, {}, 0},
            {"name", zemra::NrbfBinaryType::String, {}, {}, 0},
            {"next", zemra::NrbfBinaryType::Object, {}, {}, 0}};
        zemra::NrbfWriter out;
        out.Header(1);
        out.ObjectArray(1, kObjects);
        for (int32_t i = 0; i < kObjects; ++i) out.Reference(i + 2);
        for (int32_t i = 0; i < kObjects; ++i) {
            if (i == 0)
                out.ClassWithMembersAndTypes(2, "Item", members);
            else
                out.ClassWithId(i + 2, 2);
            out.Int32(i);
            out.ObjectString(kObjects + 2 + i, "item" + std::to_string(i));
            if (i + 1 < kObjects)
                out.Reference(i + 3);
            else
                out.Null();
        }
        out.MessageEnd();
        return out.Take();
    }();
    return bytes;
}

void BM_NrbfReadSmallRecords(benchmark::State &state) {
    const std::string &bytes = SmallRecords();
    size_t held = 0;
    for (auto _ : state) {
        zemra::NrbfReadResult read = zemra::NrbfReader::Read(bytes);
        if (!read.Ok()) {
            state.SkipWithError(read.error.Text().c_str());
            break;
        }
        held = read.graph->MemoryBytes();
        benchmark::DoNotOptimize(read);
    }
    state.counters["graph_per_file_byte"] = static_cast<double>(held) / static_cast<double>(bytes.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_NrbfReadSmallRecords)->Unit(benchmark::kMillisecond);

void BM_NrbfReadSmallRecords_Baseline(benchmark::State &state) {
    const std::string &bytes = SmallRecords();
    std::unique_ptr<char[]> copy(new char[bytes.size()]);
    for (auto _ : state) {
        std::memcpy(copy.get(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_NrbfReadSmallRecords_Baseline)->Unit(benchmark::kMillisecond);

} // namespace
