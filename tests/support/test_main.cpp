// The main of every test binary: each test starts with every process-wide static reset.
#include "zemra/base/reset_registry.h"

#include <gtest/gtest.h>

namespace {

class ResetBetweenTests : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &) override { zemra::ResetForTests(); }
    void OnTestEnd(const testing::TestInfo &) override { zemra::ResetForTests(); }
};

} // namespace

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new ResetBetweenTests);
    return RUN_ALL_TESTS();
}
