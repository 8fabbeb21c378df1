#include "zemra/platform/formats/merge_file_data.h"

#include "zemra/core/zemra_exception.h"
#include "zemra/platform/formats/md5.h"
#include "zemra/platform/formats/nrbf_writer.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace zemra {
namespace {

#define ZEMRA_MSCORLIB "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089"
// Reading compares only this much of the type name, so the assembly version and the value type
// after it are free; the image check in ReadBytesDictionary covers the value type instead.
constexpr std::string_view kDictionaryPrefix = "System.Collections.Generic.Dictionary`2[[System.String,";
constexpr std::string_view kDictionaryType =
    "System.Collections.Generic.Dictionary`2[[System.String, " ZEMRA_MSCORLIB "],[System.Byte[], " ZEMRA_MSCORLIB "]]";
constexpr std::string_view kComparerType =
    "System.Collections.Generic.GenericEqualityComparer`1[[System.String, " ZEMRA_MSCORLIB "]]";
constexpr std::string_view kPairType = "System.Collections.Generic.KeyValuePair`2[[System.String, " ZEMRA_MSCORLIB
                                       "],[System.Byte[], " ZEMRA_MSCORLIB "]]";
constexpr std::string_view kPairArrayType = "System.Collections.Generic.KeyValuePair`2[[System.String, " ZEMRA_MSCORLIB
                                            "],[System.Byte[], " ZEMRA_MSCORLIB "]][]";
#undef ZEMRA_MSCORLIB

// The prime table .NET's HashHelpers grows dictionaries by.
constexpr int32_t kPrimes[] = {
    3,      7,       11,      17,      23,      29,      37,      47,      59,      71,      89,      107,
    131,    163,     197,     239,     293,     353,     431,     521,     631,     761,     919,     1103,
    1327,   1597,    1931,    2333,    2801,    3371,    4049,    4861,    5839,    7013,    8419,    10103,
    12143,  14591,   17519,   21023,   25229,   30293,   36353,   43627,   52361,   62851,   75431,   90523,
    108631, 130363,  156437,  187751,  225307,  270371,  324449,  389357,  467237,  560689,  672827,  807403,
    968897, 1162687, 1395263, 1674319, 2009191, 2411033, 2893249, 3471899, 4166287, 4999559, 5999471, 7199369};

bool IsPrime(int64_t value) {
    if (value < 2) return false;
    for (int64_t divisor = 2; divisor * divisor <= value; ++divisor)
        if (value % divisor == 0) return false;
    return true;
}

// Smallest table entry not below `min`: 14 gives 17. Past the table's last entry it tries odd
// numbers only, passing over primes that are one above a multiple of 101, as HashHelpers does; if
// none is found below the int32 limit, `min` itself comes back.
int32_t GetPrime(int64_t min) {
    for (int32_t prime : kPrimes)
        if (prime >= min) return prime;
    for (int64_t candidate = min | 1; candidate < 0x7FFFFFFF; candidate += 2)
        if (IsPrime(candidate) && (candidate - 1) % 101 != 0) return static_cast<int32_t>(candidate);
    return static_cast<int32_t>(min);
}

struct Walk {
    const NrbfGraph &graph;
    // Records on the path being interpreted: a reference back to one of them is a cycle.
    std::unordered_set<const NrbfRecord *> open;

    NrbfError Error(const NrbfRecord &at, std::string message) const {
        return NrbfError{at.offset, std::move(message)};
    }

    // Resolves a value to a record, refusing a cycle back into what is being read.
    const NrbfRecord *Enter(const NrbfValue &value, const NrbfRecord &from, std::optional<NrbfError> &error) {
        // Null comes back both for a value without a record and for a cycle; only the second sets
        // `error`, so callers test `error` before the pointer.
        const NrbfRecord *record = graph.Resolve(value);
        if (record && open.count(record)) {
            error =
                Error(from, fmt::format("object {} refers back to object {} that contains it", from.id, record->id));
            return nullptr;
        }
        return record;
    }

    std::optional<int32_t> Int32Member(const NrbfRecord &record, std::string_view name) const {
        const NrbfValue *value = graph.Member(record, name);
        if (!value || value->kind != NrbfValue::Kind::Primitive || value->primitive != NrbfPrimitiveType::Int32)
            return std::nullopt;
        return static_cast<int32_t>(static_cast<uint32_t>(graph.Bits(*value)));
    }
};

} // namespace

// Starts at 3 and goes to the prime at or above twice the size until `count` fits: 3 entries stay
// at 3, 4 give 7, 8 give 17, 18 give 37. An exact fit does not grow.
int32_t DictionaryHashSize(int32_t count) {
    if (count <= 0) return 0;
    int64_t size = 3;
    while (count > size) size = GetPrime(2 * size);
    return static_cast<int32_t>(size);
}

std::optional<NrbfError> ReadBytesDictionary(const NrbfGraph &graph, const NrbfRecord &dictionary,
                                             OrderedMap<std::string, std::string_view> &out) {
    Walk walk{graph, {&dictionary}};
    if (dictionary.kind != NrbfRecord::Kind::Class || !graph.Layout(dictionary)->name.starts_with(kDictionaryPrefix))
        return walk.Error(dictionary, "the object is not a Dictionary<string, byte[]>");
    auto hashSize = walk.Int32Member(dictionary, "HashSize");
    if (!hashSize) return walk.Error(dictionary, "the dictionary has no Int32 member HashSize");
    if (*hashSize == 0) return std::nullopt; // never grown: no pairs, whatever else is there
    const NrbfValue *pairsValue = graph.Member(dictionary, "KeyValuePairs");
    if (!pairsValue) return walk.Error(dictionary, "the dictionary has no member KeyValuePairs");
    std::optional<NrbfError> error;
    const NrbfRecord *pairs = walk.Enter(*pairsValue, dictionary, error);
    if (error) return error;
    if (!pairs) return walk.Error(dictionary, "the dictionary's KeyValuePairs is null");
    if (pairs->kind != NrbfRecord::Kind::Array || graph.Shape(*pairs).lengths.size() != 1)
        return walk.Error(*pairs, "the dictionary's KeyValuePairs is not an array of pairs");
    walk.open.insert(pairs);
    OrderedMap<std::string, std::string_view> entries;
    auto items = graph.Values(*pairs);
    for (size_t i = 0; i < items.size(); ++i) {
        const NrbfRecord *pair = walk.Enter(items[i], *pairs, error);
        if (error) return error;
        if (!pair || pair->kind != NrbfRecord::Kind::Class)
            return walk.Error(*pairs, fmt::format("item {} of the pair array is not a key/value pair", i));
        const NrbfValue *keyValue = graph.Member(*pair, "key");
        const NrbfValue *imageValue = graph.Member(*pair, "value");
        if (!keyValue || !imageValue) return walk.Error(*pair, fmt::format("pair {} lacks its key or value member", i));
        const NrbfRecord *key = walk.Enter(*keyValue, *pair, error);
        if (error) return error;
        if (!key) return walk.Error(*pair, fmt::format("pair {} has a null key", i));
        if (key->kind != NrbfRecord::Kind::String)
            return walk.Error(*pair, fmt::format("pair {} has a key that is not a string", i));
        std::string name(graph.Text(*key));
        const NrbfRecord *image = walk.Enter(*imageValue, *pair, error);
        if (error) return error;
        // .NET would accept a null image, but no loader can use one: refuse it here with its name.
        if (!image) return walk.Error(*pair, fmt::format("entry \"{}\" has a null image", name));
        if (image->kind != NrbfRecord::Kind::PrimitiveArray || image->itemPrimitive != NrbfPrimitiveType::Byte ||
            graph.Shape(*image).lengths.size() != 1)
            return walk.Error(*image, fmt::format("the image of entry \"{}\" is not a byte array", name));
        if (!entries.Add(name, graph.Raw(*image)))
            return walk.Error(*pair, fmt::format("An item with the same key has already been added: \"{}\"", name));
    }
    out = std::move(entries);
    return std::nullopt;
}

MergeFileReadResult MergeFileData::Read(std::string_view bytes) {
    MergeFileReadResult result;
    NrbfReadResult read = NrbfReader::Read(bytes);
    if (!read.Ok()) {
        result.status = MergeFileStatus::Malformed;
        result.error = read.error.Text();
        return result;
    }
    const NrbfGraph &graph = *read.graph;
    const NrbfRecord &root = *graph.Root();
    bool isMergeFileData =
        root.kind == NrbfRecord::Kind::Class &&
        (graph.Layout(root)->name == "MergeFileData" || graph.Layout(root)->name.ends_with(".MergeFileData"));
    const NrbfValue *dataValue = isMergeFileData ? graph.Member(root, "data") : nullptr;
    const NrbfRecord *dictionary = dataValue ? graph.Resolve(*dataValue) : nullptr;
    if (!dictionary || dictionary == &root) {
        result.status = MergeFileStatus::NotMergeFileData;
        result.error = isMergeFileData ? NrbfError{root.offset, "MergeFileData has no dictionary in member data"}.Text()
                                       : NrbfError{root.offset, "the root object is not a MergeFileData"}.Text();
        return result;
    }
    MergeFileData file;
    if (auto error = ReadBytesDictionary(graph, *dictionary, file.data)) {
        result.status = MergeFileStatus::Malformed;
        result.error = error->Text();
        return result;
    }
    result.file = std::move(file);
    return result;
}

MergeFileReadResult MergeFileData::ReadFile(const std::filesystem::path &path, std::string_view expectedMd5) {
    MergeFileReadResult result;
    auto fail = [&](const std::string &why) {
        result.status = MergeFileStatus::Unreadable;
        result.error = fmt::format("cannot read {}: {}", path.string(), why);
        return result;
    };
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail("not a regular file");
    }
    size_t size = static_cast<size_t>(info.st_size);
    // Faulting the buffer in page by page costs more than the copy itself: large files get huge pages
    // (2 MB aligned, where the system allows them), small ones are mapped in one go. Not zeroed by
    // us: the read fills it.
    constexpr size_t kHuge = size_t{2} << 20;
    bool huge = size >= 2 * kHuge;
    // The extra 2 MB leave room to round the start up and still hold `size` bytes. An empty file
    // maps one byte because mmap refuses a length of 0.
    size_t mapped = huge ? size + kHuge : (size ? size : 1);
    // MAP_POPULATE is left out for large files: it would fault in the pages before madvise can ask
    // for huge ones.
    void *memory =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | (huge ? 0 : MAP_POPULATE), -1, 0);
    if (memory == MAP_FAILED) {
        ::close(fd);
        return fail(std::strerror(errno));
    }
    char *base = static_cast<char *>(memory);
    char *data = base;
    if (huge) {
        // Rounds up to the next 2 MB boundary: 0x10001000 becomes 0x10200000, and an address
        // already aligned stays.
        data = reinterpret_cast<char *>((reinterpret_cast<uintptr_t>(base) + kHuge - 1) & ~(kHuge - 1));
        ::madvise(data, size, MADV_HUGEPAGE); // a hint: without it the read still works
    }
    // The deleter ignores its argument and unmaps from `base` with the full `mapped` length, as
    // `data` may lie inside the mapping.
    std::shared_ptr<char[]> storage(data, [base, mapped](char *) { ::munmap(base, mapped); });
    size_t done = 0;
    while (done < size) {
        // read may return less than asked, so the loop goes on from `done`. Bytes added to the
        // file after fstat are not read.
        ssize_t got = ::read(fd, storage.get() + done, size - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ::close(fd);
            return fail(got < 0 ? std::strerror(errno) : "the file shrank while it was read");
        }
        done += static_cast<size_t>(got);
    }
    ::close(fd);
    std::string_view bytes(storage.get(), size);
    if (!expectedMd5.empty()) {
        std::string actual = Md5::Hex(bytes);
        if (actual != expectedMd5) {
            result.status = MergeFileStatus::HashMismatch;
            result.error = fmt::format("{}: MD5 is {}, expected {}", path.filename().string(), actual, expectedMd5);
            return result;
        }
    }
    result = Read(bytes);
    if (!result.Ok()) {
        result.error = path.filename().string() + ": " + result.error;
        return result;
    }
    // Read stored views into this buffer. Moving the pointer leaves the bytes where they are, and
    // `_storage` keeps them mapped for as long as the file object lives.
    result.file->_storage = std::move(storage);
    return result;
}

std::string MergeFileData::Write(const MergeFileWriteSettings &settings) const {
    // Each entry takes three ids from 6 on, so the last one is 5 + 3 * count; at this limit that
    // is 536870885, well inside int32.
    if (data.size() > 0x0AAAAAA0) throw ZemraException("MergeFileData: too many entries");
    size_t total = 2048;
    for (const auto &[name, image] : data) total += name.size() + image.size() + 32;
    NrbfWriter out;
    out.Reserve(total);
    auto count = static_cast<int32_t>(data.size());
    int32_t hashSize = DictionaryHashSize(count);

    out.Header(1);
    out.Library(2, settings.libraryName);
    out.ClassWithMembersAndTypes(1, "MergeFileData", {{"data", NrbfBinaryType::SystemClass, {}, kDictionaryType}}, 2);
    // The value of `data` points forward to object 3, which is written next. The fixed ids are 1
    // root, 2 library, 3 dictionary, 4 comparer and 5 pair array.
    out.Reference(3);

    std::vector<NrbfMemberSpec> members = {
        {"Version", NrbfBinaryType::Primitive, NrbfPrimitiveType::Int32, {}},
        {"Comparer", NrbfBinaryType::SystemClass, {}, kComparerType},
        {"HashSize", NrbfBinaryType::Primitive, NrbfPrimitiveType::Int32, {}},
    };
    // A never-grown dictionary has no pair array at all.
    if (count > 0) members.push_back({"KeyValuePairs", NrbfBinaryType::SystemClass, {}, kPairArrayType});
    out.ClassWithMembersAndTypes(3, kDictionaryType, members);
    // Values follow in the order of `members`, since the stream carries no names with them.
    out.Int32(count); // version: one change per insertion
    out.Reference(4);
    out.Int32(hashSize);
    if (count > 0) out.Reference(5);
    out.ClassWithMembersAndTypes(4, kComparerType, {});
    if (count > 0) {
        out.ClassArray(5, count, kPairType);
        int32_t id = 6;
        for (const auto &[name, image] : data) {
            // Tested here, before the loop below casts the size to int32 for the record's length.
            if (image.size() > 0x7FFFFFFF) throw ZemraException("MergeFileData: image " + name + " is too large");
            // Only the first pair spells out the class and its members; later ones name id -6 as
            // the pattern and carry just their values. Pair ids are negative and go -6, -9, -12.
            if (id == 6)
                out.ClassWithMembersAndTypes(-6, kPairType,
                                             {{"key", NrbfBinaryType::String, {}, {}},
                                              {"value", NrbfBinaryType::PrimitiveArray, NrbfPrimitiveType::Byte, {}}});
            else
                out.ClassWithId(-id, -6);
            // With two entries the keys get ids 7 and 10 and the images 8 and 11. The key is
            // written inside the pair, the image only referred to.
            out.ObjectString(id + 1, name);
            out.Reference(id + 2);
            id += 3;
        }
        // The images come after the last pair, in the same order, so their ids run 8, 11, 14 and
        // meet the references made above.
        id = 8;
        for (const auto &entry : data) {
            out.PrimitiveArray(id, NrbfPrimitiveType::Byte, static_cast<int32_t>(entry.second.size()), entry.second);
            id += 3;
        }
    }
    out.MessageEnd();
    return out.Take();
}

} // namespace zemra
