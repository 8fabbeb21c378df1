/*
 * Creates singletons by type name and checks that a registered type comes back with its init hook
 * already run, while an unregistered one ends in an exception.
 */
#include "zemra/core/singleton_creator.h"

#include "zemra/core/zemra_exception.h"

#include <string>

#include <gtest/gtest.h>

namespace zemra {
namespace {

struct Registered : ISingleton {
    void OnSingletonInit() override { initialised = true; }
    bool initialised = false;
};
// Makes the type known under its full name; NeedsArgument has no such line, so looking it up by
// name must fail.
ZEMRA_REGISTER_SINGLETON(Registered);

// Create<NeedsArgument>() does not compile; by name it fails at run time.
struct NeedsArgument : ISingleton {
    explicit NeedsArgument(int) {}
    void OnSingletonInit() override {}
};

TEST(SingletonCreatorTest, CreatesByNameOnlyWhatWasRegistered) {
    auto created = SingletonCreator::Create(FullTypeName<Registered>());
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(static_cast<Registered &>(*created).initialised);
    try {
        SingletonCreator::Create(FullTypeName<NeedsArgument>());
        FAIL();
    } catch (const ZemraException &e) {
        // The whole text is compared, including the type name, so a change of wording breaks this
        // test.
        EXPECT_EQ(std::string(e.what()), "未在(" + FullTypeName<NeedsArgument>() + ")找到无参构造方法");
    }
}

} // namespace
} // namespace zemra
