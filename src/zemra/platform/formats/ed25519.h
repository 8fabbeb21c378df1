// Ed25519 signatures (OpenSSL) for what the boot must not take from the CDN on trust: the
// publisher signs each update list, the boot checks it with the public key of its settings.
// Keys as text: the public key is the base64 of its 32 raw bytes; the private key is a PEM file
// (PKCS#8). Signatures travel as base64 text. Bad input never throws from Verify (it is false);
// the key and file operations throw ZemraException with the reason.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zemra {

class Ed25519 {
public:
    struct KeyPair {
        std::string privatePem;
        std::string publicKey; // base64 of the raw 32 bytes
    };

    static KeyPair Generate();
    // The public key (base64) of a private key in PEM form.
    static std::string PublicKeyOf(std::string_view privatePem);
    // The base64 signature of `message`.
    static std::string Sign(std::string_view privatePem, std::string_view message);
    // True only for a well-formed key and signature that match the message. White space around
    // the signature text (a line break at the end of the file) is ignored.
    static bool Verify(std::string_view publicKey, std::string_view message, std::string_view signature);
    // Whether the text is a public key (the base64 of 32 bytes), to refuse a mistyped setting early.
    static bool IsPublicKey(std::string_view publicKey);

    // Reads a private key file, refusing one that others may read (it must not be group or world readable).
    static std::string ReadPrivateKeyFile(const std::filesystem::path &file);
    // Writes a new private key file readable by its owner only; refuses to replace an existing file.
    static void WritePrivateKeyFile(const std::filesystem::path &file, std::string_view privatePem);
};

} // namespace zemra
