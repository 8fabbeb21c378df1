/*
 * Exercises a chain of records hung off a root. Record writes each link and unlink hook, with the
 * id of the root it receives, to a shared log, so a test can compare the Next pointers as well as
 * the order of hook calls. The records hold a plain pointer to that log, so each test declares it
 * before them.
 */
#include "zemra/core/zemra_exception.h"
#include "zemra/data/data.h"

#include <gtest/gtest.h>

#include <string>

namespace zemra {
namespace {

class Record : public Data {
public:
    explicit Record(std::string *log) : _log(log) {}

protected:
    void OnLink(Data *root) override { *_log += "link:" + std::to_string(root->Id()) + " "; }
    void OnUnlink(Data *root) override { *_log += "unlink:" + std::to_string(root->Id()) + " "; }

private:
    std::string *_log;
};

TEST(DataTest, LinkAppendsAtTheEndOfTheChain) {
    std::string log;
    Record a(&log), b(&log), c(&log);
    a.SetId(1);
    a.Link(&b);
    a.Link(&c);
    EXPECT_EQ(a.Next(), &b);
    EXPECT_EQ(b.Next(), &c);
    EXPECT_EQ(log, "link:1 link:1 ");
}

TEST(DataTest, UnlinkTakesARecordOutAndIgnoresStrangers) {
    std::string log;
    Record a(&log), b(&log), c(&log), stranger(&log);
    a.Link(&b);
    a.Link(&c);
    a.Unlink(&stranger);
    a.Unlink(&b);
    EXPECT_EQ(a.Next(), &c);
    // Two links and one unlink: trying to take out the stranger reached no hook.
    EXPECT_EQ(log, "link:0 link:0 unlink:0 ");
}

TEST(DataTest, LinkThatWouldLoopThrows) {
    std::string log;
    Record a(&log), b(&log), c(&log);
    a.Link(&b);
    a.Link(&c);
    EXPECT_THROW(a.Link(&b), ZemraException);
    EXPECT_THROW(a.Link(&a), ZemraException);
    a.Unlink(&b); // b still points on to c
    // Appending b after c while b still points to c would close a ring, so Link must refuse b
    // although a no longer reaches it.
    EXPECT_THROW(a.Link(&b), ZemraException);
    EXPECT_THROW(a.Link(nullptr), ZemraException);
    EXPECT_EQ(c.Next(), nullptr);
}

TEST(DataTest, DefaultHooksDoNothing) {
    Data data;
    data.SetId(7);
    EXPECT_EQ(data.Id(), 7);
    EXPECT_FALSE(data.Serialize().has_value());
    data.Deserialize(std::any(3));
    data.Reset();
    EXPECT_EQ(data.Id(), 7);
}

} // namespace
} // namespace zemra
