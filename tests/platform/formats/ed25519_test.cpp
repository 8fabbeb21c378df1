#include "zemra/platform/formats/ed25519.h"

#include "support/temp_dir.h"
#include "zemra/core/zemra_exception.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace zemra {
namespace {

TEST(Ed25519Test, ASignatureVerifiesOnlyForItsKeyAndMessage) {
    auto keys = Ed25519::Generate();
    auto other = Ed25519::Generate();
    EXPECT_EQ(keys.publicKey.size(), 44u);
    EXPECT_EQ(Ed25519::PublicKeyOf(keys.privatePem), keys.publicKey);
    std::string signature = Ed25519::Sign(keys.privatePem, "v2\nlist bytes");
    std::string flipped = signature;
    flipped[3] = flipped[3] == 'A' ? 'B' : 'A';
    struct Case {
        std::string key, message, signature;
        bool valid;
    } cases[] = {
        {keys.publicKey, "v2\nlist bytes", signature, true},
        {keys.publicKey, "v2\nlist bytes", signature + "\n", true}, // as a text file holds it
        {keys.publicKey, "v2\nlist bytez", signature, false},
        {keys.publicKey, "v3\nlist bytes", signature, false},
        {other.publicKey, "v2\nlist bytes", signature, false},
        {keys.publicKey, "v2\nlist bytes", flipped, false},
        {keys.publicKey, "v2\nlist bytes", "", false},
        {keys.publicKey, "v2\nlist bytes", "not base64!", false},
        {keys.publicKey, "v2\nlist bytes", signature.substr(0, 40), false},
        {"", "v2\nlist bytes", signature, false},
        {keys.publicKey.substr(4), "v2\nlist bytes", signature, false},
    };
    for (const auto &c : cases) EXPECT_EQ(Ed25519::Verify(c.key, c.message, c.signature), c.valid) << c.signature;
}

TEST(Ed25519Test, APublicKeyIsTheBase64OfThirtyTwoBytes) {
    const std::string key = Ed25519::Generate().publicKey;
    EXPECT_TRUE(Ed25519::IsPublicKey(key));
    for (const std::string &bad : {std::string(), std::string("AAAA"), key.substr(4), key + "AAAA",
                                   std::string("not a key at all, not base64!"), key.substr(0, 43) + "!"})
        EXPECT_FALSE(Ed25519::IsPublicKey(bad)) << bad;
}

TEST(Ed25519Test, KeyFilesAreTheOwnersOnly) {
    test::TempDir dir;
    auto keys = Ed25519::Generate();
    Ed25519::WritePrivateKeyFile(dir / "update.key", keys.privatePem);
    struct stat info {};
    ASSERT_EQ(::stat((dir / "update.key").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(Ed25519::ReadPrivateKeyFile(dir / "update.key"), keys.privatePem);
    EXPECT_THROW(Ed25519::WritePrivateKeyFile(dir / "update.key", keys.privatePem), ZemraException); // no overwrite
    ::chmod((dir / "update.key").c_str(), 0644);
    EXPECT_THROW(Ed25519::ReadPrivateKeyFile(dir / "update.key"), ZemraException);
    test::WriteFile(dir / "junk.key", "-----BEGIN PRIVATE KEY-----\nnope\n");
    ::chmod((dir / "junk.key").c_str(), 0600);
    EXPECT_THROW(Ed25519::ReadPrivateKeyFile(dir / "junk.key"), ZemraException);
    EXPECT_THROW(Ed25519::Sign("junk", "m"), ZemraException);
}

} // namespace
} // namespace zemra
