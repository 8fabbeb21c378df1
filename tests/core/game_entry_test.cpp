/*
 * Checks how the host behaviour starts up and ticks. On the first Engine::Step the entry gathers
 * the modules found on its direct children, runs their Init by ascending priority and then calls
 * its own OnInit. Each step also updates the entry and moves the global timer forward. Modules and
 * entry append to the one list behind Inits(), so its order is the start-up order; the fixture
 * empties it before each test.
 */
#include "zemra/core/game_entry.h"

#include "zemra/core/default_logger.h"
#include "zemra/core/logger.h"
#include "zemra/core/module_base.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/scene_object.h"
#include "zemra/platform/engine/time.h"
#include "zemra/runtime/timer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace zemra {
namespace {

std::vector<std::string> &Inits() {
    static std::vector<std::string> inits;
    return inits;
}

class NamedModule : public ModuleBase {
public:
    explicit NamedModule(std::string name = "m", int priority = 0, bool throws = false)
        : name(std::move(name)), _throws(throws) {
        _priority = priority;
    }
    // The name is recorded before the throw, so a module that fails still shows up as having been
    // reached.
    void Init() override {
        Inits().push_back(name);
        if (_throws) throw std::runtime_error(name + " failed");
    }
    std::string name;

private:
    bool _throws;
};

// Adds only a distinct runtime type for GetModule to tell apart; the inherited constructors let
// AddModule build it like any NamedModule.
class AudioModule : public NamedModule {
    using NamedModule::NamedModule;
};
class ShopModule : public NamedModule {
    using NamedModule::NamedModule;
};

// A host that reports its own hook.
class TestEntry : public GameEntry {
public:
    int updates = 0;

protected:
    void OnInit() override { Inits().push_back("OnInit"); }
    void OnUpdate() override { ++updates; }
};

// A behaviour that is not a module, for a child the entry has to pass over.
class Plain : public Behaviour {};

class GameEntryTest : public testing::Test {
protected:
    void SetUp() override { Inits().clear(); }

    // Puts each module on a child object of its own, since the entry looks for modules on the
    // host's direct children. Modules must be added before the first step to be picked up.
    template <typename M> M *AddModule(SceneObject *host, const std::string &name, int priority, bool throws = false) {
        return SceneObject::Create(name, host)->AddBehaviour<M>(name, priority, throws);
    }
};

TEST_F(GameEntryTest, CreationMakesTheHostPersistentAndInstallsTheLogger) {
    // Starting without a logger proves that the sink found below was installed by creating the
    // entry.
    Logger::SetLogger(nullptr);
    auto *object = SceneObject::Create("Game");
    auto *entry = object->AddBehaviour<TestEntry>();
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_EQ(Time::TargetFrameRate(), 30);
    EXPECT_EQ(entry->TargetFPS, 60);
    EXPECT_EQ(GameEntry::Instance(), entry);
    EXPECT_NE(dynamic_cast<DefaultLogger *>(Logger::Current()), nullptr);
    // Destroying the host also clears the static instance, which would otherwise point to a dead
    // entry.
    Engine::DestroyImmediate(object);
    EXPECT_EQ(GameEntry::Instance(), nullptr);
}

TEST_F(GameEntryTest, ModulesInitialiseOnTheFirstFrameByAscendingPriority) {
    auto *host = SceneObject::Create("Game");
    AddModule<NamedModule>(host, "five", 5);
    SceneObject::Create("no module", host)->AddBehaviour<Plain>();
    AddModule<AudioModule>(host, "minus one", -1);
    AddModule<ShopModule>(host, "zero", 0);
    // Two levels below the host. Its priority of -100 would put it first in the list if the search
    // went deeper than direct children.
    auto *grandchild = SceneObject::Create("deeper", host->Children()[0]);
    grandchild->AddBehaviour<NamedModule>("grandchild", -100);
    auto *entry = host->AddBehaviour<TestEntry>();
    // Adding the entry does not initialise anything yet; that waits for the first frame.
    EXPECT_TRUE(Inits().empty());
    Engine::Step(0.02f);
    EXPECT_EQ(Inits(), (std::vector<std::string>{"minus one", "zero", "five", "OnInit"}));
    EXPECT_EQ(entry->Modules().size(), 3u);
    Engine::Step(0.02f);
    EXPECT_EQ(Inits().size(), 4u); // once only
    AddModule<NamedModule>(host, "late", 1);
    Engine::Step(0.02f);
    EXPECT_EQ(Inits().size(), 4u); // modules added later are not seen
}

TEST_F(GameEntryTest, HostWithoutModulesStillCallsOnInit) {
    SceneObject::Create("Game")->AddBehaviour<TestEntry>();
    Engine::Step(0.02f);
    EXPECT_EQ(Inits(), (std::vector<std::string>{"OnInit"}));
}

TEST_F(GameEntryTest, GetModuleMatchesTheExactRuntimeType) {
    auto *host = SceneObject::Create("Game");
    auto *audio = AddModule<AudioModule>(host, "audio", 0);
    AddModule<NamedModule>(host, "first", 1);
    auto *second = AddModule<NamedModule>(host, "second", 2);
    auto *entry = host->AddBehaviour<TestEntry>();
    Engine::Step(0.02f);
    EXPECT_EQ(entry->GetModule<AudioModule>(), audio);
    EXPECT_EQ(entry->GetModule<NamedModule>(), second); // the later one of a type replaces the earlier
    // Every module derives from ModuleBase, yet the result is null: the lookup compares exact
    // types and does not accept a base class.
    EXPECT_EQ(entry->GetModule<ModuleBase>(), nullptr);
    EXPECT_EQ(entry->GetModule<ShopModule>(), nullptr);
    // Replacement concerns only the lookup by type; the module list still holds both NamedModules.
    EXPECT_EQ(entry->Modules().size(), 3u);
    Engine::DestroyImmediate(audio);
    // A destroyed module is reported as null, so callers need to check the result even after a
    // successful start-up.
    EXPECT_EQ(entry->GetModule<AudioModule>(), nullptr);
}

TEST_F(GameEntryTest, ThrowingInitStopsTheStartUp) {
    LogCapture log;
    auto *host = SceneObject::Create("Game");
    AddModule<NamedModule>(host, "ok", 0);
    AddModule<NamedModule>(host, "bad", 1, true);
    AddModule<NamedModule>(host, "never", 2);
    auto *entry = host->AddBehaviour<TestEntry>();
    Engine::Step(0.02f);
    // The exception ends the start-up, so "never" and OnInit are both skipped. It is logged and
    // does not leave Engine::Step.
    EXPECT_EQ(Inits(), (std::vector<std::string>{"ok", "bad"}));
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "bad failed"));
    Engine::Step(0.02f);
    EXPECT_EQ(entry->updates, 2); // the host goes on ticking
}

TEST_F(GameEntryTest, EveryFrameAdvancesTheGlobalTimerByTheScaledDelta) {
    auto *entry = SceneObject::Create("Game")->AddBehaviour<TestEntry>();
    std::vector<int> firedAtFrame;
    Timer::Global().StartTimer([&] { firedAtFrame.push_back(Time::FrameCount()); }, 0.5f, -1);
    Time::SetTimeScale(0.5f);
    // Ten frames of 0.05 s add up to the 0.5 s interval, so the timer fires at frame 10.
    for (int i = 0; i < 10; ++i) Engine::Step(0.1f); // 0.05 s of scaled time a frame
    EXPECT_EQ(firedAtFrame, (std::vector<int>{10}));
    Time::SetTimeScale(1);
    // At full scale five frames fill the interval, which gives frames 15 and 20. The elapsed time
    // is 10 * 0.05 + 10 * 0.1 = 1.5 s.
    for (int i = 0; i < 10; ++i) Engine::Step(0.1f);
    EXPECT_EQ(firedAtFrame, (std::vector<int>{10, 15, 20}));
    EXPECT_FLOAT_EQ(Timer::Global().ElapsedTime(), 1.5f);
    EXPECT_EQ(entry->updates, 20);
}

} // namespace
} // namespace zemra
