#include "zemra/platform/formats/nrbf_reader.h"

#include "zemra/core/zemra_exception.h"
#include "zemra/platform/formats/merge_file_data.h"
#include "zemra/platform/formats/nrbf_writer.h"

#include <gtest/gtest.h>

#include <functional>

namespace zemra {
namespace {

// The two literals join into one name. It is both the declared type of the root's "data" member
// and the class name of object 3, so the two agree.
constexpr std::string_view kDictionary = "System.Collections.Generic.Dictionary`2[[System.String, mscorlib],[System."
                                         "Byte[], mscorlib]]";
// Both the element type of the pair array and the class name of the pairs written into it.
constexpr std::string_view kPair = "System.Collections.Generic.KeyValuePair`2[[System.String],[System.Byte[]]]";

// The values after a pair's class record must follow this order: the key first, then the image.
const std::vector<NrbfMemberSpec> kPairMembers = {
    {"key", NrbfBinaryType::String, {}, {}, 0},
    {"value", NrbfBinaryType::PrimitiveArray, NrbfPrimitiveType::Byte, {}, 0}};

// A MergeFileData graph whose root class name, pair count and pair contents the test chooses.
// `pairs` writes the items of the pair array (id 5) and whatever follows it.
std::string MergeGraph(std::string_view rootName, int32_t hashSize, int32_t pairCount,
                       const std::function<void(NrbfWriter &)> &pairs) {
    NrbfWriter out;
    out.Header(1);
    out.Library(2, "Any.Library");
    // The last argument ties the class to library 2, so the Library record has to come first: a
    // library used before its declaration is refused.
    out.ClassWithMembersAndTypes(1, rootName, {{"data", NrbfBinaryType::SystemClass, {}, kDictionary, 0}}, 2);
    // The value of "data" is a forward reference, since object 3 is written next.
    out.Reference(3);
    out.ClassWithMembersAndTypes(3, kDictionary,
                                 {{"Version", NrbfBinaryType::Primitive, NrbfPrimitiveType::Int32, {}, 0},
                                  {"Comparer", NrbfBinaryType::Object, {}, {}, 0},
                                  {"HashSize", NrbfBinaryType::Primitive, NrbfPrimitiveType::Int32, {}, 0},
                                  {"KeyValuePairs", NrbfBinaryType::Object, {}, {}, 0}});
    // The four member values follow in the order declared above: Version (filled with the pair
    // count), Comparer, HashSize, KeyValuePairs.
    out.Int32(pairCount);
    out.Null();
    out.Int32(hashSize);
    out.Reference(5);
    out.ClassArray(5, pairCount, kPair);
    // The array header promises pairCount items, so the callback must write that many before any
    // image. An image written earlier would be read as an array item.
    pairs(out);
    out.MessageEnd();
    return out.Take();
}

// Pair i: key string id 10+i, image reference to 100+i (written by the caller).
void Pair(NrbfWriter &out, int i, std::string_view key) {
    // Pair 0 defines the pair class under id -6 and must therefore be written first; later pairs
    // borrow that definition. For i = 1 the object id is -7, the key is string 11 and the image
    // reference is 101.
    if (i == 0)
        out.ClassWithMembersAndTypes(-6, kPair, kPairMembers);
    else
        out.ClassWithId(-6 - i, -6);
    out.ObjectString(10 + i, key);
    out.Reference(100 + i);
}

// Writes the byte array that Pair(out, i, ...) refers to. Call it after the pairs, so that it
// lands behind the array as a separate object.
void Image(NrbfWriter &out, int i, std::string_view bytes) {
    out.PrimitiveArray(100 + i, NrbfPrimitiveType::Byte, static_cast<int32_t>(bytes.size()), bytes);
}

TEST(NrbfReaderTest, ReadsGraphsOfEveryValueKind) {
    NrbfWriter out;
    out.Header(1);
    out.ObjectArray(1, 6);
    out.ObjectString(2, "hello");
    out.Reference(2);
    out.NullRun(2);
    out.Byte(static_cast<uint8_t>(NrbfRecordType::MemberPrimitiveTyped));
    out.Byte(static_cast<uint8_t>(NrbfPrimitiveType::Int32));
    out.Int32(-42);
    // A rectangular 2x2 Int32 array written in place.
    out.Byte(static_cast<uint8_t>(NrbfRecordType::BinaryArray));
    out.Int32(3);
    out.Byte(static_cast<uint8_t>(NrbfArrayType::Rectangular));
    out.Int32(2);
    out.Int32(2);
    out.Int32(2);
    out.Byte(static_cast<uint8_t>(NrbfBinaryType::Primitive));
    out.Byte(static_cast<uint8_t>(NrbfPrimitiveType::Int32));
    for (int v : {1, 2, 3, 4}) out.Int32(v);
    out.MessageEnd();
    std::string bytes = out.Take();

    NrbfReadResult read = NrbfReader::Read(bytes);
    ASSERT_TRUE(read.Ok()) << read.error.Text();
    const NrbfGraph &graph = *read.graph;
    auto values = graph.Values(*graph.Root());
    ASSERT_EQ(values.size(), 6u);
    EXPECT_EQ(graph.Text(*graph.Resolve(values[0])), "hello");
    EXPECT_EQ(graph.Resolve(values[1]), graph.Resolve(values[0]));
    EXPECT_EQ(values[2].kind, NrbfValue::Kind::Null);
    EXPECT_EQ(values[3].kind, NrbfValue::Kind::Null);
    EXPECT_EQ(static_cast<int32_t>(graph.Bits(values[4])), -42);
    const NrbfRecord *matrix = graph.Resolve(values[5]);
    ASSERT_TRUE(matrix);
    EXPECT_EQ(graph.Shape(*matrix).lengths, (std::vector<int32_t>{2, 2}));
    EXPECT_EQ(matrix->count, 4u);
    EXPECT_EQ(graph.Raw(*matrix).size(), 16u);
    EXPECT_EQ(matrix->parent, 0);

    NrbfLimits few;
    few.maxRecords = 3;
    NrbfReadResult limited = NrbfReader::Read(bytes, few);
    ASSERT_FALSE(limited.Ok());
    EXPECT_NE(limited.error.Text().find("more than 3 records"), std::string::npos) << limited.error.Text();
}

TEST(NrbfReaderTest, RefusesMalformedStreamsWithTheirOffset) {
    auto stream = [](const std::function<void(NrbfWriter &)> &body, bool end = true) {
        NrbfWriter out;
        out.Header(1);
        body(out);
        if (end) out.MessageEnd();
        return out.Take();
    };
    auto nested = [](NrbfWriter &out) {
        for (int i = 0; i < 100; ++i) out.ObjectArray(i + 1, 1);
        out.Null();
    };
    struct Case {
        const char *name;
        std::string bytes;
        const char *error;
    } cases[] = {
        {"members without types", stream([](NrbfWriter &out) {
             out.Byte(static_cast<uint8_t>(NrbfRecordType::SystemClassWithMembers));
             out.Int32(1);
             out.String("X");
             out.Int32(0);
         }),
         "offset 17 (0x11): class record without member types"},
        {"duplicate id", stream([](NrbfWriter &out) {
             out.ObjectString(1, "a");
             out.ObjectString(1, "b");
         }),
         "offset 24 (0x18): object id 1 is defined twice"},
        // Ids are checked once the records are read: the duplicate still wins over what comes after it.
        {"duplicate id before a later fault",
         stream(
             [](NrbfWriter &out) {
                 out.ObjectString(5, "a");
                 out.ObjectString(5, "b");
                 out.ObjectString(2, "c");
                 out.ObjectString(2, "d");
                 out.Byte(19);
             },
             false),
         "offset 24 (0x18): object id 5 is defined twice"},
        {"unknown metadata", stream([](NrbfWriter &out) { out.ClassWithId(1, -6); }),
         "ClassWithId 1 names metadata -6, which was not defined"},
        {"library before use", stream([](NrbfWriter &out) { out.ClassWithMembersAndTypes(1, "X", {}, 7); }),
         "library 7 is used before it is declared"},
        {"deep nesting", stream(nested), "records nest deeper than 64"},
        {"null run past the end", stream([](NrbfWriter &out) {
             out.ObjectArray(1, 2);
             out.NullRun(3);
         }),
         "a run of 3 nulls runs past the end of an array of 2"},
        {"huge null run", stream([](NrbfWriter &out) { out.ObjectArray(1, 0x7FFFFFFF); }),
         "2147483647 items exceed what a stream of"},
        {"null run in a class", stream([](NrbfWriter &out) {
             out.ClassWithMembersAndTypes(1, "X", {{"a", NrbfBinaryType::Object, {}, {}, 0}});
             out.NullRun(2);
         }),
         "a run of nulls outside an array"},
        {"long length prefix", stream([](NrbfWriter &out) {
             out.Byte(static_cast<uint8_t>(NrbfRecordType::BinaryObjectString));
             out.Int32(1);
             out.Bytes("\x80\x80\x80\x80\x80\x01");
         }),
         "offset 22 (0x16): a string length prefix exceeds 2^31-1"},
        {"invalid UTF-8", stream([](NrbfWriter &out) {
             out.Byte(static_cast<uint8_t>(NrbfRecordType::BinaryObjectString));
             out.Int32(1);
             out.Bytes("\x02\xC0\xAF");
         }),
         "a string is not valid UTF-8"},
        {"method call", stream([](NrbfWriter &out) { out.Byte(21); }),
         "a MethodCall record where an object record was expected"},
        {"undefined record type", stream([](NrbfWriter &out) { out.Byte(19); }), "unknown record type 0x13"},
        {"missing root", stream([](NrbfWriter &out) { out.ObjectString(2, "a"); }), "the root object 1 does not exist"},
        {"reference to id 0", stream([](NrbfWriter &out) {
             out.ObjectArray(1, 1);
             out.Reference(0);
         }),
         "reference to object id 0, which is not positive"},
        {"invalid member type", stream([](NrbfWriter &out) {
             out.Byte(static_cast<uint8_t>(NrbfRecordType::SystemClassWithMembersAndTypes));
             out.Int32(1);
             out.String("X");
             out.Int32(1);
             out.String("a");
             out.Byte(9);
         }),
         "invalid member type 9"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        NrbfReadResult read = NrbfReader::Read(c.bytes);
        ASSERT_FALSE(read.Ok());
        EXPECT_NE(read.error.Text().find(c.error), std::string::npos) << read.error.Text();
    }
}

TEST(NrbfReaderTest, MergeFileDataAcceptsANamespacedRootAndSharedImages) {
    std::string bytes = MergeGraph("Game.Boot.MergeFileData", 3, 2, [](NrbfWriter &out) {
        Pair(out, 0, "A.so");
        // Written by hand because Pair(out, 1, ...) would refer to image 101. The object id -7 and
        // key id 11 are those Pair would have used.
        out.ClassWithId(-7, -6);
        out.ObjectString(11, "B.so");
        out.Reference(100); // the same image under two names
        Image(out, 0, "shared");
    });
    MergeFileReadResult read = MergeFileData::Read(bytes);
    ASSERT_TRUE(read.Ok()) << read.error;
    ASSERT_EQ(read.file->data.size(), 2u);
    EXPECT_EQ(*read.file->data.Find("A.so"), "shared");
    EXPECT_EQ(*read.file->data.Find("B.so"), "shared");
}

TEST(NrbfReaderTest, MergeFileDataRefusesDictionariesThatBreakTheRules) {
    struct Case {
        const char *name;
        std::string bytes;
        // Tells a graph of some other class (NotMergeFileData) from a MergeFileData whose contents
        // break a rule (Malformed).
        MergeFileStatus status;
        const char *error;
    } cases[] = {
        {"wrong root", MergeGraph("Other", 3, 0, [](NrbfWriter &) {}), MergeFileStatus::NotMergeFileData,
         "the root object is not a MergeFileData"},
        {"repeated key",
         MergeGraph("MergeFileData", 3, 2,
                    [](NrbfWriter &out) {
                        // The keys are separate string objects, 10 and 11, with equal text, so
                        // repeats have to be found by text and not by object id.
                        Pair(out, 0, "A.so");
                        Pair(out, 1, "A.so");
                        Image(out, 0, "1");
                        Image(out, 1, "2");
                    }),
         MergeFileStatus::Malformed, "An item with the same key has already been added: \"A.so\""},
        {"null key",
         MergeGraph("MergeFileData", 3, 1,
                    [](NrbfWriter &out) {
                        // Pair writes a string as the key, so this pair is spelled out. Its image
                        // exists, which leaves the null key as the sole defect.
                        out.ClassWithMembersAndTypes(-6, kPair, kPairMembers);
                        out.Null();
                        out.Reference(100);
                        Image(out, 0, "1");
                    }),
         MergeFileStatus::Malformed, "pair 0 has a null key"},
        {"null image",
         MergeGraph("MergeFileData", 3, 1,
                    [](NrbfWriter &out) {
                        out.ClassWithMembersAndTypes(-6, kPair, kPairMembers);
                        out.ObjectString(10, "A.so");
                        out.Null();
                    }),
         MergeFileStatus::Malformed, "entry \"A.so\" has a null image"},
        {"image of another type",
         MergeGraph("MergeFileData", 3, 1,
                    [](NrbfWriter &out) {
                        // The reference to 100 resolves, but to one Int16 item of two bytes.
                        // Having raw bytes is not enough; the element type must be Byte.
                        Pair(out, 0, "A.so");
                        out.PrimitiveArray(100, NrbfPrimitiveType::Int16, 1, "zz");
                    }),
         MergeFileStatus::Malformed, "the image of entry \"A.so\" is not a byte array"},
        {"pair array that refers to itself",
         MergeGraph("MergeFileData", 3, 1, [](NrbfWriter &out) { out.Reference(5); }), MergeFileStatus::Malformed,
         "object 5 refers back to object 5 that contains it"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MergeFileReadResult read = MergeFileData::Read(c.bytes);
        EXPECT_EQ(read.status, c.status);
        // A refusal must not hand out a partly filled file.
        EXPECT_FALSE(read.file.has_value());
        EXPECT_NE(read.error.find(c.error), std::string::npos) << read.error;
    }
    // HashSize 0 means no pairs, whatever the pair member holds.
    MergeFileReadResult empty =
        MergeFileData::Read(MergeGraph("MergeFileData", 0, 1, [](NrbfWriter &out) { out.Null(); }));
    ASSERT_TRUE(empty.Ok()) << empty.error;
    EXPECT_TRUE(empty.file->data.empty());
}

TEST(NrbfReaderTest, WriterRefusesInvalidUtf8) {
    NrbfWriter out;
    // The byte 0xFF occurs nowhere in valid UTF-8. The writer throws instead of producing a string
    // that the reader would refuse.
    EXPECT_THROW(out.String("\xff"), ZemraException);
}

} // namespace
} // namespace zemra
