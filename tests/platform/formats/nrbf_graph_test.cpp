#include "zemra/platform/formats/nrbf_graph.h"

#include "zemra/platform/formats/nrbf_reader.h"
#include "zemra/platform/formats/nrbf_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace zemra {
namespace {

constexpr int32_t kObjects = 20000;

// Root: an object array of kObjects items that `item` writes.
std::string ManyRecords(const std::function<void(NrbfWriter &, int32_t)> &item,
                        const std::function<void(NrbfWriter &)> &after = {}) {
    NrbfWriter out;
    out.Header(1);
    out.ObjectArray(1, kObjects);
    for (int32_t i = 0; i < kObjects; ++i) item(out, i);
    if (after) after(out);
    out.MessageEnd();
    return out.Take();
}

// What the graph holds for a file of many small records stays a few times the file's size, counted from the
// graph's own tables (the sanitizers inflate the process's memory). A record costs 40 bytes with its entry in
// the id index and a value 8, against 15 bytes for a short string and 28 for an object of three members here:
// about 3.3x and 2.6x. 4x leaves room for other small records while still failing a layout that gives each
// record its own containers (13x and 23x on these files).
TEST(NrbfGraphTest, HoldsAFewTimesTheFileForManySmallRecords) {
    const std::vector<NrbfMemberSpec> members = {{"value", NrbfBinaryType::Primitive, NrbfPrimitiveType::Int32, {}, 0},
                                                 {"name", NrbfBinaryType::String, {}, {}, 0},
                                                 {"next", NrbfBinaryType::Object, {}, {}, 0}};
    constexpr int32_t kName = kObjects + 10;
    struct Case {
        const char *name;
        std::string bytes;
        size_t records;
    } cases[] = {
        {"strings",
         ManyRecords([](NrbfWriter &out, int32_t i) { out.ObjectString(i + 2, "name" + std::to_string(i)); }),
         kObjects + 1},
        {"small objects",
         ManyRecords([](NrbfWriter &out, int32_t i) { out.Reference(i + 2); },
                     [&](NrbfWriter &out) {
                         for (int32_t i = 0; i < kObjects; ++i) {
                             if (i == 0)
                                 out.ClassWithMembersAndTypes(2, "Item", members);
                             else
                                 out.ClassWithId(i + 2, 2);
                             out.Int32(i);
                             if (i == 0)
                                 out.ObjectString(kName, "item");
                             else
                                 out.Reference(kName);
                             if (i + 1 < kObjects)
                                 out.Reference(i + 3);
                             else
                                 out.Null();
                         }
                     }),
         kObjects + 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        NrbfReadResult read = NrbfReader::Read(c.bytes);
        ASSERT_TRUE(read.Ok()) << read.error.Text();
        ASSERT_EQ(read.graph->Records().size(), c.records);
        double ratio = static_cast<double>(read.graph->MemoryBytes()) / static_cast<double>(c.bytes.size());
        RecordProperty(std::string(c.name) + "_ratio", std::to_string(ratio));
        EXPECT_LT(ratio, 4.0) << read.graph->MemoryBytes() << " bytes held for a file of " << c.bytes.size();
    }
}

} // namespace
} // namespace zemra
