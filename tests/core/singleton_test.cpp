/*
 * Follows the life of singletons from creation on first use through Dispose to a fresh instance.
 * Config counts constructions and init calls to show when an object is new, and Fragile fails on
 * demand during init. Both keep their switches or counters in static members, which outlive the
 * instances.
 */
#include "zemra/core/singleton.h"

#include "zemra/core/singleton_creator.h"
#include "zemra/core/zemra_exception.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace zemra {
namespace {

class Config : public Singleton<Config> {
public:
    void OnSingletonInit() override { ++inits; }
    int inits = 0;
    static int constructed;

private:
    // The constructor is private, so the creator needs friendship to build the object and other
    // code has to go through Instance.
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
    // The count is 1 again because it belongs to a new object; the static constructed counter
    // reaches 2.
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
    // Dispose on an object that is no longer the current instance must not clear the slot, or the
    // holder of an old pointer could remove its successor.
    EXPECT_EQ(Config::Instance(), fresh);
}

class Fragile : public Singleton<Fragile> {
public:
    static bool failInit;
    static bool readOwnInstance;
    void OnSingletonInit() override {
        // Asks for the instance while it is still being created, which must throw instead of
        // starting another creation.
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
    // Neither failure may leave a mark behind: once both flags are off, creation works again.
    EXPECT_NO_THROW(Fragile::Instance());
}

} // namespace
} // namespace zemra
