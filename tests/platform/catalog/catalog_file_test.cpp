/*
 * Checks that catalog JSON turns into a CatalogFile and back, and that faulty input is refused
 * with a message naming the fault. The helpers splice JSON fragments into one document, so a test
 * can spoil a single part and leave the rest valid. Parse reports failure through a false result
 * and the error string together, and the tests check both. The file name rule is tested on its own
 * and again through bundle names.
 */
#include "zemra/platform/catalog/catalog_file.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

const char *kHash = "0123456789abcdef0123456789abcdef";

// Fragments go in verbatim: the caller writes the commas between list items, and labels must be a
// whole JSON object, while the brackets of the two lists are added here.
std::string Catalog(const std::string &bundles, const std::string &entries, const std::string &labels = "{}") {
    return R"({"version": 1, "bundles": [)" + bundles + R"(], "entries": [)" + entries + R"(], "labels": )" + labels +
           "}";
}

std::string Bundle(const std::string &name, const std::string &extra = "") {
    return R"({"name": ")" + name + R"(", "id": "{StreamingAssets}/addressable/)" + name +
           R"(", "size": 10, "hash": ")" + kHash + "\"" + extra + "}";
}

TEST(CatalogFileTest, ParsesBundlesEntriesAndLabelsAndWritesThemBack) {
    std::string text = Catalog(Bundle("ui.bundle") + "," + Bundle("shared.bundle"),
                               R"({"key": "UI/a.png", "id": "UI/a.png", "type": "Texture2D",
                                   "bundles": ["ui.bundle", "shared.bundle"]},
                                  {"key": "UI/b.txt", "id": "UI/b.txt", "type": "TextAsset", "bundles": ["ui.bundle"]})",
                               R"({"ui": ["UI/a.png", "UI/b.txt"]})");
    std::string error;
    auto file = CatalogFile::Parse(text, "catalog.json", &error);
    ASSERT_TRUE(file) << error;
    ASSERT_EQ(file->bundles.size(), 2u);
    // Parsing keeps the placeholder in the id as written; nothing is expanded at this stage.
    EXPECT_EQ(file->bundles[0].internalId, "{StreamingAssets}/addressable/ui.bundle");
    EXPECT_EQ(file->bundles[0].size, 10);
    ASSERT_EQ(file->entries.size(), 2u);
    EXPECT_EQ(file->entries[0].bundles, (std::vector<std::string>{"ui.bundle", "shared.bundle"}));
    // The JSON above gives no provider, so this value is the default that Parse fills in.
    EXPECT_EQ(file->entries[0].provider, "BundledAsset");
    ASSERT_EQ(file->labels.size(), 1u);
    EXPECT_EQ(file->labels[0].second.size(), 2u);
    EXPECT_TRUE(file->bundleKeys);

    // Compares two written forms rather than the input text, whose spacing and omitted fields need
    // not survive a round trip.
    auto again = CatalogFile::Parse(file->ToJson(), "copy", &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->ToJson(), file->ToJson());
}

TEST(CatalogFileTest, RejectsWhatARuntimeCannotUse) {
    const std::string entry = R"({"key": "k", "id": "k", "type": "TextAsset", "bundles": ["a.bundle"]})";
    struct Case {
        std::string text;
        const char *reason;
    };
    // Each reason is a fragment of the expected message. The case with size -1 also has a
    // one-digit hash, yet expects the size message, so changing which field is checked first would
    // break it.
    Case cases[] = {
        {"{", "malformed JSON"},
        {"[]", "expected a JSON object"},
        {R"({"version": 2})", "unsupported version"},
        {Catalog(Bundle("a.bundle"), R"({"key": "k", "id": "k", "type": "TextAsset", "bundles": ["gone.bundle"]})"),
         "entry k depends on missing bundle gone.bundle"},
        {Catalog(Bundle("../evil.bundle"), ""), "unsafe file name \"../evil.bundle\""},
        {Catalog(Bundle("a/b.bundle"), ""), "unsafe file name"},
        {Catalog(Bundle("a.bundle") + "," + Bundle("a.bundle"), ""), "bundle a.bundle listed twice"},
        {Catalog(R"({"name": "a.bundle", "id": "x", "size": 1, "hash": "ABC"})", ""), "32 lower-case hex digits"},
        {Catalog(R"({"name": "a.bundle", "id": "x", "size": -1, "hash": "0"})", ""), "\"size\" must be a byte count"},
        {Catalog(Bundle("a.bundle"), R"({"key": "k", "id": "k", "type": "Hologram", "bundles": ["a.bundle"]})"),
         "entry k: unknown type Hologram"},
        {Catalog(Bundle("a.bundle"), R"({"key": "k", "id": "k", "type": "TextAsset", "bundles": []})"),
         "no bundle holds it"},
        {Catalog(Bundle("a.bundle"), R"({"key": "", "id": "k", "type": "TextAsset", "bundles": ["a.bundle"]})"),
         "empty \"key\""},
        {Catalog(Bundle("a.bundle"), entry, R"({"ui": ["k", "nope"]})"), "label ui names missing key nope"},
        {Catalog(Bundle("a.bundle"), R"({"key": 5})"), "\"key\" must be a string"},
    };
    for (const auto &c : cases) {
        std::string error;
        EXPECT_FALSE(CatalogFile::Parse(c.text, "c.json", &error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(error.rfind("Bad catalog c.json: ", 0), 0u) << error;
    }
}

TEST(CatalogFileTest, SafeFileNames) {
    EXPECT_TRUE(IsSafeFileName("ui_main.bundle"));
    for (const char *bad : {"", ".", "..", "a/b", "a\\b", "/abs"}) EXPECT_FALSE(IsSafeFileName(bad)) << bad;
    // The explicit length 3 keeps the embedded NUL; without it the string would end there and the
    // test would check the plain name "a".
    EXPECT_FALSE(IsSafeFileName(std::string("a\0b", 3)));
}

} // namespace
} // namespace zemra
