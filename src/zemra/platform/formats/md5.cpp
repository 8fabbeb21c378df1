/*
 * Hashes byte strings and files with MD5 on one OpenSSL digest context per object. Construction
 * and Finish both leave the context initialised, so Update can follow at once; Reset drops
 * whatever was fed so far. A moved-from object has a null context, and Reset, Finish or an Update
 * with data creates a new one on demand.
 */
#include "zemra/platform/formats/md5.h"

#include "zemra/core/zemra_exception.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <utility>

namespace zemra {

namespace {

// Fetched once: an implicit fetch on every init costs a provider lookup.
const EVP_MD *Algorithm() {
    // A failed fetch is kept as null too, so every later call throws without trying again.
    static EVP_MD *md = EVP_MD_fetch(nullptr, "MD5", nullptr);
    if (!md) throw ZemraException("MD5 is not available from OpenSSL");
    return md;
}

constexpr size_t FileChunk = 1 << 18;

} // namespace

Md5::Md5() : _ctx(EVP_MD_CTX_new()) {
    if (!_ctx) throw ZemraException("MD5: out of memory");
    Reset();
}

Md5::~Md5() { EVP_MD_CTX_free(_ctx); }

Md5::Md5(Md5 &&other) noexcept : _ctx(std::exchange(other._ctx, nullptr)) {}

// Swapping hands this object's old context to `other`, whose destructor frees it.
Md5 &Md5::operator=(Md5 &&other) noexcept {
    std::swap(_ctx, other._ctx);
    return *this;
}

void Md5::Reset() {
    if (!_ctx) _ctx = EVP_MD_CTX_new();
    if (!_ctx || EVP_DigestInit_ex(_ctx, Algorithm(), nullptr) != 1) throw ZemraException("MD5: init failed");
}

void Md5::Update(const void *data, size_t size) {
    // Returning here keeps a null `data` with size 0, as an empty string_view may give, away from
    // OpenSSL.
    if (size == 0) return;
    if (!_ctx) Reset();
    if (EVP_DigestUpdate(_ctx, data, size) != 1) throw ZemraException("MD5: update failed");
}

Md5::Digest Md5::Finish() {
    if (!_ctx) Reset();
    Digest digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(_ctx, digest.data(), &length) != 1 || length != digest.size())
        throw ZemraException("MD5: final failed");
    // After EVP_DigestFinal_ex the context takes no more data until it is initialised again.
    Reset();
    return digest;
}

std::string Md5::FinishHex() { return ToHex(Finish()); }

std::string Md5::ToHex(const Digest &digest) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(digest.size() * 2, '0');
    for (size_t i = 0; i < digest.size(); ++i) {
        // High nibble first: byte 0xAF gives 'a' then 'f'.
        out[2 * i] = digits[digest[i] >> 4];
        out[2 * i + 1] = digits[digest[i] & 0xF];
    }
    return out;
}

std::string Md5::Hex(std::string_view bytes) {
    Md5 md5;
    md5.Update(bytes);
    return md5.FinishHex();
}

std::optional<std::string> Md5::FileHex(const std::filesystem::path &path, std::string *error) {
    auto fail = [&](const char *what) -> std::optional<std::string> {
        if (error) *error = std::string(what) + " " + path.string() + ": " + std::strerror(errno);
        return std::nullopt;
    };
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail("Cannot open");
    std::unique_ptr<int, void (*)(int *)> closer(&fd, [](int *f) { ::close(*f); });
    Md5 md5;
    std::unique_ptr<char[]> buffer(new char[FileChunk]);
    for (;;) {
        ssize_t n = ::read(fd, buffer.get(), FileChunk);
        if (n < 0) {
            // A signal interrupted the read before any byte arrived, so the same chunk is asked
            // for again.
            if (errno == EINTR) continue;
            return fail("Cannot read");
        }
        if (n == 0) break;
        md5.Update(buffer.get(), static_cast<size_t>(n));
    }
    return md5.FinishHex();
}

} // namespace zemra
