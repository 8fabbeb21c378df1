/*
 * Wraps OpenSSL's Ed25519 operations behind keys and signatures held as text. Signing and deriving
 * a public key load the PEM through ReadPrivate, which rejects other key types, and return their
 * result through Base64. IsPublicKey and Verify go the other way through FromBase64, which demands
 * an exact byte count, and answer false for malformed text where the private key paths throw. The
 * file functions move the PEM between memory and a file restricted to its owner.
 */
#include "zemra/platform/formats/ed25519.h"

#include "zemra/core/zemra_exception.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zemra {
namespace {

// One deleter with an overload per OpenSSL type, so Owned picks the matching free function and a
// throw midway releases what was created.
struct Freer {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
    void operator()(EVP_PKEY_CTX *ctx) const { EVP_PKEY_CTX_free(ctx); }
    void operator()(EVP_MD_CTX *ctx) const { EVP_MD_CTX_free(ctx); }
    void operator()(BIO *bio) const { BIO_free(bio); }
};
template <typename T> using Owned = std::unique_ptr<T, Freer>;

constexpr size_t KeyBytes = 32, SignatureBytes = 64;

std::string Base64(const unsigned char *bytes, size_t size) {
    // Four characters for each started group of three bytes: 32 bytes give 44 characters, 64 give
    // 88. EVP_EncodeBlock also writes a NUL, which lands on the string's own terminator.
    std::string text(4 * ((size + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(text.data()), bytes, static_cast<int>(size));
    text.resize(static_cast<size_t>(n));
    return text;
}

// Exactly `expected` bytes, or false.
bool FromBase64(std::string_view text, size_t expected, std::vector<unsigned char> &out) {
    while (!text.empty() && std::strchr(" \t\r\n", text.back())) text.remove_suffix(1);
    while (!text.empty() && std::strchr(" \t\r\n", text.front())) text.remove_prefix(1);
    // Base64 comes in whole groups of four, and the upper bound refuses oversized text before
    // anything is allocated.
    if (text.empty() || text.size() % 4 != 0 || text.size() > 4 * ((expected + 2) / 3)) return false;
    out.assign(text.size() / 4 * 3, 0);
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char *>(text.data()),
                            static_cast<int>(text.size()));
    if (n < 0) return false;
    // EVP_DecodeBlock counts padding as zero bytes. A 32-byte key has 44 characters and decodes to
    // 33, and its one '=' brings that down to 32.
    size_t padding = (text.back() == '=') + (text.size() > 1 && text[text.size() - 2] == '=');
    size_t size = static_cast<size_t>(n) - padding;
    if (size != expected) return false;
    out.resize(size);
    return true;
}

Owned<EVP_PKEY> ReadPrivate(std::string_view pem) {
    Owned<BIO> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    Owned<EVP_PKEY> key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    // PEM can carry other kinds of key, so the type is checked as well as the parse.
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        throw ZemraException("not an Ed25519 private key in PEM form");
    return key;
}

std::string PublicOf(EVP_PKEY *key) {
    unsigned char raw[KeyBytes];
    size_t size = sizeof raw;
    if (EVP_PKEY_get_raw_public_key(key, raw, &size) != 1 || size != KeyBytes)
        throw ZemraException("cannot read the Ed25519 public key");
    return Base64(raw, size);
}

} // namespace

Ed25519::KeyPair Ed25519::Generate() {
    Owned<EVP_PKEY_CTX> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
    EVP_PKEY *raw = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1)
        throw ZemraException("cannot generate an Ed25519 key");
    // Takes ownership straight away, so the throws below cannot leak the key.
    Owned<EVP_PKEY> key(raw);
    Owned<BIO> bio(BIO_new(BIO_s_mem()));
    // The null cipher and password leave the PEM unencrypted, so whoever can read the text has the
    // key.
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        throw ZemraException("cannot write the Ed25519 key");
    char *data = nullptr;
    long size = BIO_get_mem_data(bio.get(), &data);
    // data points into the BIO's buffer, so the text is copied before the BIO is freed on return.
    return {std::string(data, static_cast<size_t>(size)), PublicOf(key.get())};
}

std::string Ed25519::PublicKeyOf(std::string_view privatePem) { return PublicOf(ReadPrivate(privatePem).get()); }

std::string Ed25519::Sign(std::string_view privatePem, std::string_view message) {
    auto key = ReadPrivate(privatePem);
    Owned<EVP_MD_CTX> ctx(EVP_MD_CTX_new());
    unsigned char signature[SignatureBytes];
    size_t size = sizeof signature;
    // No digest is named because Ed25519 hashes internally, and the whole message must be passed
    // in a single call.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), signature, &size, reinterpret_cast<const unsigned char *>(message.data()),
                       message.size()) != 1)
        throw ZemraException("cannot sign with the Ed25519 key");
    return Base64(signature, size);
}

bool Ed25519::IsPublicKey(std::string_view publicKey) {
    std::vector<unsigned char> raw;
    return FromBase64(publicKey, KeyBytes, raw);
}

bool Ed25519::Verify(std::string_view publicKey, std::string_view message, std::string_view signature) {
    std::vector<unsigned char> rawKey, rawSignature;
    if (!FromBase64(publicKey, KeyBytes, rawKey) || !FromBase64(signature, SignatureBytes, rawSignature)) return false;
    Owned<EVP_PKEY> key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, rawKey.data(), rawKey.size()));
    Owned<EVP_MD_CTX> ctx(EVP_MD_CTX_new());
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    // EVP_DigestVerify may return 0 or a negative value on failure, so the result is compared with
    // 1, not tested for non-zero.
    return EVP_DigestVerify(ctx.get(), rawSignature.data(), rawSignature.size(),
                            reinterpret_cast<const unsigned char *>(message.data()), message.size()) == 1;
}

std::string Ed25519::ReadPrivateKeyFile(const std::filesystem::path &file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw ZemraException("cannot read key file " + file.string() + ": " + std::strerror(errno));
    struct stat info {};
    std::string pem;
    // The checks use the open descriptor, so they describe the same file that is read below, even
    // if the path changes meanwhile.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size < 64 * 1024;
    // One group or other permission bit is enough to refuse: 0640 fails, while 0600 and 0400 pass.
    if (ok && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        ::close(fd);
        throw ZemraException("key file " + file.string() + " may be read by others: chmod 600 it");
    }
    if (ok) {
        pem.resize(static_cast<size_t>(info.st_size));
        // A short read counts as failure, so a partial key is not returned.
        ok = ::read(fd, pem.data(), pem.size()) == static_cast<ssize_t>(pem.size());
    }
    ::close(fd);
    if (!ok) throw ZemraException("cannot read key file " + file.string() + ": not a small regular file");
    ReadPrivate(pem); // refuses anything but an Ed25519 key
    return pem;
}

void Ed25519::WritePrivateKeyFile(const std::filesystem::path &file, std::string_view privatePem) {
    // O_EXCL makes an existing file an error, and the mode given at creation means the key is at
    // no time open to others.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw ZemraException("cannot create key file " + file.string() + ": " + std::strerror(errno));
    bool ok = ::write(fd, privatePem.data(), privatePem.size()) == static_cast<ssize_t>(privatePem.size()) &&
              ::fsync(fd) == 0;
    // close stands first so that it runs even when the write failed; its own error also counts.
    ok = ::close(fd) == 0 && ok;
    // The partial file is removed, as O_EXCL would otherwise refuse the next attempt.
    if (!ok) {
        ::unlink(file.c_str());
        throw ZemraException("cannot write key file " + file.string());
    }
}

} // namespace zemra
