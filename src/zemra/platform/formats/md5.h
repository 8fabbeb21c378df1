// MD5 (RFC 1321) through OpenSSL's EVP interface, fed incrementally so that downloads are hashed as
// their bytes arrive and files are hashed in chunks, never loaded whole. Digests print as 32
// lower-case hex digits in digest order. One object is one hasher: reuse it with Reset(); not
// shared between threads. Failures of the library throw ZemraException (they mean a broken build).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace zemra {

class Md5 {
public:
    using Digest = std::array<uint8_t, 16>;

    Md5();
    ~Md5();
    Md5(const Md5 &) = delete;
    Md5 &operator=(const Md5 &) = delete;
    Md5(Md5 &&other) noexcept;
    Md5 &operator=(Md5 &&other) noexcept;

    void Update(const void *data, size_t size);
    void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
    // Ends the hash and starts a new one, so the object is ready for the next input.
    Digest Finish();
    std::string FinishHex();
    void Reset();

    // Hex digest of a byte string.
    static std::string Hex(std::string_view bytes);
    // Hex digest of a whole file, read in chunks; nullopt (and `error` set when given) when the file
    // cannot be opened or read.
    static std::optional<std::string> FileHex(const std::filesystem::path &path, std::string *error = nullptr);
    static std::string ToHex(const Digest &digest);

private:
    evp_md_ctx_st *_ctx;
};

} // namespace zemra
