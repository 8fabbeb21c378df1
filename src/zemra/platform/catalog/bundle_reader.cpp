/*
 * Opens a bundle from a file or from memory and reads single entries out of it. Both ways of
 * opening set the size and then run Load, which checks the header and the whole index before a
 * reader is handed out. Payloads are not touched at that point; Read fetches one and compares its
 * checksum when it is asked for. All access goes through ReadAt, which hides whether the bytes
 * come from the descriptor or from memory.
 */
#include "zemra/platform/catalog/bundle_reader.h"

#include "zemra/platform/catalog/detail/crc32.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zemra {
namespace {

// Takes the highest byte first: bytes 01 02 give 0x0201, or 513. The cast to unsigned char stops
// bytes above 0x7F from being sign-extended into the result.
uint64_t GetLe(const char *p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

} // namespace

// A negative descriptor marks a reader over memory. As the reader owns the descriptor from the
// moment it is opened, the early returns in Open close it here too.
BundleReader::~BundleReader() {
    if (_fd >= 0) ::close(_fd);
}

std::unique_ptr<BundleReader> BundleReader::Open(const std::string &path, std::string *error) {
    std::unique_ptr<BundleReader> reader(new BundleReader);
    reader->_label = path;
    // O_CLOEXEC keeps the descriptor from leaking into programs started by this process.
    reader->_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (reader->_fd < 0) {
        if (error) *error = "Cannot open bundle " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    // Only a regular file has a size that the later bounds checks can rely on.
    if (::fstat(reader->_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (error) *error = "Cannot open bundle " + path + ": not a regular file";
        return nullptr;
    }
    reader->_size = static_cast<uint64_t>(st.st_size);
    if (!reader->Load(error)) return nullptr;
    return reader;
}

std::unique_ptr<BundleReader> BundleReader::FromBytes(std::string bytes, const std::string &label, std::string *error) {
    std::unique_ptr<BundleReader> reader(new BundleReader);
    reader->_label = label;
    reader->_memory = std::move(bytes);
    reader->_size = reader->_memory.size();
    if (!reader->Load(error)) return nullptr;
    return reader;
}

bool BundleReader::ReadAt(uint64_t offset, size_t length, char *out) const {
    // Compares with what is left instead of adding, since offset + length could wrap. With a size
    // of 100 and offset 90, a length of 20 is refused because only 10 bytes remain.
    if (offset > _size || length > _size - offset) return false;
    if (_fd < 0) {
        if (length) std::memcpy(out, _memory.data() + offset, length);
        return true;
    }
    size_t done = 0;
    // pread may return fewer bytes than asked, so it is repeated from where it stopped. An
    // interrupted call is retried, while zero means the file has become shorter than the size
    // noted at opening.
    while (done < length) {
        ssize_t n = ::pread(_fd, out + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool BundleReader::Load(std::string *error) {
    auto fail = [&](const std::string &why) {
        if (error) *error = "Bad bundle " + _label + ": " + why;
        return false;
    };
    using namespace bundle_format;
    char header[kHeaderSize];
    if (!ReadAt(0, kHeaderSize, header)) return fail("truncated header");
    if (std::memcmp(header, kMagic, 4) != 0) return fail("not a bundle file (wrong magic)");
    uint64_t version = GetLe(header + 4, 2);
    if (version != kVersion) return fail("unsupported version " + std::to_string(version));
    uint64_t count = GetLe(header + 8, 4);
    uint64_t indexSize = GetLe(header + 12, 4);
    uint32_t indexCrc = static_cast<uint32_t>(GetLe(header + 16, 4));
    // The header was read in full, so _size is at least kHeaderSize and the subtraction cannot
    // wrap.
    if (indexSize > kMaxIndexSize || indexSize > _size - kHeaderSize) return fail("truncated index");
    // Bounds count before it is used to reserve memory: an index of 240 bytes can hold at most 10
    // entries of 24 fixed bytes.
    if (count > indexSize / kFixedEntrySize) return fail("entry count does not fit the index");
    std::string index(indexSize, '\0');
    if (!ReadAt(kHeaderSize, indexSize, index.data())) return fail("truncated index");
    // Checked before parsing, so a damaged index is reported as such and not as some odd entry.
    if (detail::Crc32(index) != indexCrc) return fail("index checksum mismatch");

    const uint64_t dataStart = kHeaderSize + indexSize;
    size_t pos = 0;
    // Hands out the next n bytes of the index and moves on, or returns null without moving when
    // fewer are left.
    auto take = [&](size_t n) -> const char * {
        if (n > index.size() - pos) return nullptr;
        const char *p = index.data() + pos;
        pos += n;
        return p;
    };
    _entries.reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
        BundleEntry e;
        const char *p = take(2);
        if (!p) return fail("index entry " + std::to_string(i) + " is cut short");
        size_t nameLength = GetLe(p, 2);
        if (nameLength == 0 || nameLength > kMaxNameLength)
            return fail("index entry " + std::to_string(i) + " has a bad name length");
        if (!(p = take(nameLength))) return fail("index entry " + std::to_string(i) + " is cut short");
        e.name.assign(p, nameLength);
        if (!(p = take(2))) return fail("index entry " + std::to_string(i) + " is cut short");
        size_t kindLength = GetLe(p, 2);
        if (kindLength == 0 || kindLength > kMaxKindLength)
            return fail("index entry " + e.name + " has a bad kind length");
        if (!(p = take(kindLength))) return fail("index entry " + e.name + " is cut short");
        e.kind.assign(p, kindLength);
        // The fixed tail of an entry: offset (8), length (8) and checksum (4).
        if (!(p = take(20))) return fail("index entry " + e.name + " is cut short");
        e.offset = GetLe(p, 8);
        e.length = GetLe(p + 8, 8);
        e.crc32 = static_cast<uint32_t>(GetLe(p + 16, 4));
        // The lower bound keeps a payload from overlapping the header or index. The length is
        // compared with the rest of the file, so a huge value cannot wrap.
        if (e.offset < dataStart || e.offset > _size || e.length > _size - e.offset)
            return fail("entry " + e.name + " points past the end of the file");
        // The map stores the position the entry is about to take, so this must come before the
        // push_back, which also moves the name away.
        if (!_byName.emplace(e.name, _entries.size()).second) return fail("entry " + e.name + " appears twice");
        _entries.push_back(std::move(e));
    }
    // The entries must use up the index exactly; leftover bytes mean that count and index size
    // disagree.
    if (pos != index.size()) return fail("index has trailing bytes");
    return true;
}

// The pointer leads into _entries, so it must not be kept longer than the reader.
const BundleEntry *BundleReader::Find(const std::string &name) const {
    auto it = _byName.find(name);
    return it == _byName.end() ? nullptr : &_entries[it->second];
}

// Expects an entry from this reader: Load has limited its length to the file size, which bounds
// the allocation below.
std::optional<std::string> BundleReader::Read(const BundleEntry &entry, std::string *error) const {
    std::string bytes(static_cast<size_t>(entry.length), '\0');
    if (!ReadAt(entry.offset, bytes.size(), bytes.data())) {
        if (error) *error = "Bad bundle " + _label + ": cannot read entry " + entry.name;
        return std::nullopt;
    }
    // Payload damage shows up here, at the first read of the entry, and not when the bundle is
    // opened.
    if (detail::Crc32(bytes) != entry.crc32) {
        if (error) *error = "Bad bundle " + _label + ": checksum mismatch in entry " + entry.name;
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> BundleReader::Read(const std::string &name, std::string *error) const {
    const BundleEntry *e = Find(name);
    if (!e) {
        if (error) *error = "Bundle " + _label + " has no asset " + name;
        return std::nullopt;
    }
    return Read(*e, error);
}

} // namespace zemra
