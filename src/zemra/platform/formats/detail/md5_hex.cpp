/*
 * Hashes a byte string with OpenSSL's one-shot digest call and spells each digest byte as two hex
 * digits, high half first, so 0xAF becomes "af".
 */
#include "zemra/platform/formats/detail/md5_hex.h"

#include <openssl/evp.h>

namespace zemra::detail {

std::string Md5Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 15];
    }
    return hex;
}

} // namespace zemra::detail
