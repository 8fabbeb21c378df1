#include "zemra/core/singleton.h"

#include "zemra/core/mono_singleton.h"
#include "zemra/core/singleton_creator.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace zemra {
namespace {

class Panel : public MonoSingleton<Panel> {
public:
    void OnCreate() override { parentWhenCreated = Object()->Parent() ? Object()->Parent()->Name() : ""; }
    std::string parentWhenCreated;
};

TEST(MonoSingletonTest, CreatesOneObjectUnderThePersistentRoot) {
    Panel *panel = Panel::Instance();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Panel::Instance(), panel);
    SceneObject *object = panel->Object();
    EXPECT_EQ(object->Name(), "Panel");
    ASSERT_NE(object->Parent(), nullptr);
    EXPECT_EQ(object->Parent()->Name(), "SingletonRoot");
    EXPECT_TRUE(object->Parent()->IsPersistent());
    EXPECT_EQ(panel->parentWhenCreated, "SingletonRoot"); // created in place, inside Instance()
}

TEST(MonoSingletonTest, ADestroyedInstanceIsReplaced) {
    Panel *first = Panel::Instance();
    SceneObject *root = first->Object()->Parent();
    first->Dispose(); // the behaviour only
    EXPECT_TRUE(SceneObject::Find("Panel") != nullptr);
    Panel *second = Panel::Instance();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->Object()->Parent(), root);
    EXPECT_EQ(root->Children().size(), 2u);
}

TEST(MonoSingletonTest, AHandPlacedInstanceIsADuplicate) {
    SceneObject::Create("Placed")->AddBehaviour<Panel>();
    try {
        Panel::Instance();
        FAIL();
    } catch (const ZemraException &e) {
        EXPECT_STREQ(e.what(), "重复单例 type : Panel object : Placed");
    }
}

class Config : public Singleton<Config> {
public:
    void OnSingletonInit() override { ++inits; }
    int inits = 0;
    static int constructed;

private:
    friend class zemra::SingletonCreator;
    Config() { ++constructed; }
};
int Config::constructed = 0;

TEST(SingletonTest, CreatesOnFirstUseAndAgainAfterDispose) {
    Config::constructed = 0;
    EXPECT_FALSE(Config::HasInstance());
    Config &config = *Config::Instance();
    EXPECT_EQ(Config::Instance().get(), &config);
    EXPECT_EQ(config.inits, 1);
    config.Dispose();
    EXPECT_FALSE(Config::HasInstance());
    EXPECT_EQ(Config::Instance()->inits, 1);
    EXPECT_EQ(Config::constructed, 2);
}

TEST(SingletonTest, DisposeKeepsAHeldObjectAlive) {
    std::shared_ptr<Config> held = Config::Instance();
    held->Dispose();
    EXPECT_FALSE(Config::HasInstance());
    held->inits = 7; // freed memory before shared ownership; AddressSanitizer reports it
    EXPECT_EQ(held->inits, 7);
    std::shared_ptr<Config> fresh = Config::Instance();
    EXPECT_NE(fresh, held);
    held->Dispose(); // the old object's Dispose leaves the new instance alone
    EXPECT_EQ(Config::Instance(), fresh);
}

class Fragile : public Singleton<Fragile> {
public:
    static bool failInit;
    static bool readOwnInstance;
    void OnSingletonInit() override {
        if (readOwnInstance) Instance();
        if (failInit) throw std::runtime_error("init failed");
    }
};
bool Fragile::failInit = false;
bool Fragile::readOwnInstance = false;

TEST(SingletonTest, FailedCreationLeavesNoInstance) {
    Fragile::failInit = true;
    EXPECT_THROW(Fragile::Instance(), std::runtime_error);
    EXPECT_FALSE(Fragile::HasInstance());
    Fragile::failInit = false;
    Fragile::readOwnInstance = true;
    EXPECT_THROW(Fragile::Instance(), ZemraException); // instead of creating objects without end
    EXPECT_FALSE(Fragile::HasInstance());
    Fragile::readOwnInstance = false;
    EXPECT_NO_THROW(Fragile::Instance());
}

struct Registered : ISingleton {
    void OnSingletonInit() override { initialised = true; }
    bool initialised = false;
};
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
        EXPECT_EQ(std::string(e.what()), "未在(" + FullTypeName<NeedsArgument>() + ")找到无参构造方法");
    }
}

} // namespace
} // namespace zemra
