/*
 * Runs whole frames through Engine::Step and checks what the engine called, in what order, and
 * what it logged. Recorder behaviours and the probe pump write to one shared Journal, which the
 * fixture clears before each test. Take empties it on reading, so an expected list covers just the
 * calls since the previous Take. Failures are observed through LogCapture, because exceptions
 * thrown by behaviours and pumps end up in the log and don't leave Step.
 */
#include "zemra/platform/engine/engine.h"

#include "recorder.h"
#include "zemra/base/reset_registry.h"
#include "zemra/platform/engine/debug_lines.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/time.h"
#include "zemra/platform/tasks/frame_waits.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

using test::Journal;
using test::Recorder;
using Lines = std::vector<std::string>;

// Pumps outlive resets; a test removes its own.
struct PumpGuard {
    explicit PumpGuard(std::string n, std::function<void()> pump) : name(std::move(n)) {
        Engine::RegisterCompletionPump(name, std::move(pump));
    }
    // Without this removal a later test would still run the pump, and a lambda that captured a
    // local by reference would then touch a dead variable.
    ~PumpGuard() { Engine::RemoveCompletionPump(name); }
    std::string name;
};

class EngineTest : public testing::Test {
protected:
    void SetUp() override { Journal().clear(); }
    static Lines Take() { return std::exchange(Journal(), {}); }
};

TEST_F(EngineTest, CallbacksRunInTheDocumentedOrder) {
    Time::SetFixedDeltaTime(0.02f);
    auto *o = SceneObject::Create("A");
    auto *r = o->AddBehaviour<Recorder>("A");
    // Creation and enable run inside the add.
    EXPECT_EQ(Take(), (Lines{"A.OnCreate", "A.OnEnable"}));

    PumpGuard probe("probe", [] { Journal().push_back("pump"); });
    r->StartRoutine([]() -> Task<> {
        for (;;) {
            // The wait comes before the write, so one Step adds one "routine" entry, placed
            // between Update and LateUpdate.
            co_await NextFrame();
            Journal().push_back("routine");
        }
    }());
    // 0.045 / 0.02 gives two whole steps and leaves 0.005 over for later frames.
    Engine::Step(0.045f); // two whole fixed steps
    EXPECT_EQ(Take(), (Lines{"pump", "A.OnFirstFrame", "A.FixedUpdate", "A.FixedUpdate", "A.Update", "routine",
                             "A.LateUpdate"}));
    Engine::Step(0.01f); // 0.055 summed: still only two fixed steps in total
    EXPECT_EQ(Take(), (Lines{"pump", "A.Update", "routine", "A.LateUpdate"}));
    // The total is now 0.06, which completes the third fixed step although this frame alone is
    // shorter than one step.
    Engine::Step(0.005f);
    EXPECT_EQ(Take(), (Lines{"pump", "A.FixedUpdate", "A.Update", "routine", "A.LateUpdate"}));

    Engine::Destroy(o);
    EXPECT_EQ(Take(), Lines{}); // teardown waits for the end of the frame
    Engine::Step(0.001f);
    // The frame that tears the object down no longer calls its Update or LateUpdate, and the
    // routine it started doesn't resume either.
    EXPECT_EQ(Take(), (Lines{"pump", "A.OnDisable", "A.OnDestroy"}));
}

TEST_F(EngineTest, BehavioursAddedDuringAFrameStartOnTheNextOne) {
    class Spawner : public Behaviour {
    public:
        void Update() override {
            // Update runs again in the second step; without this check it would spawn another pair
            // and spoil the second expected list.
            if (spawned) return;
            spawned = Object()->AddBehaviour<Recorder>("B");
            // The lists below hold no FixedUpdate entries, so they don't depend on how many fixed
            // steps fit into the two frames.
            spawned->quietFixed = true;
            // Added and destroyed within the same pass: never runs.
            Engine::DestroyImmediate(Object()->AddBehaviour<Recorder>("Gone"));
        }
        Recorder *spawned = nullptr;
    };
    auto *o = SceneObject::Create("A");
    o->AddBehaviour<Spawner>();
    Engine::Step(0.016f);
    // OnCreate and OnEnable run inside AddBehaviour and so belong to this frame, while B's
    // OnFirstFrame and Update wait for the next Step.
    EXPECT_EQ(Take(), (Lines{"B.OnCreate", "B.OnEnable", "Gone.OnCreate", "Gone.OnEnable", "Gone.OnDisable",
                             "Gone.OnDestroy"}));
    Engine::Step(0.016f);
    EXPECT_EQ(Take(), (Lines{"B.OnFirstFrame", "B.Update", "B.LateUpdate"}));
}

TEST_F(EngineTest, EscapingExceptionsAreLoggedNamingTheBehaviourAndTheFrameGoesOn) {
    LogCapture log;
    auto *a = SceneObject::Create("First")->AddBehaviour<Recorder>("A");
    a->quietFixed = true;
    // The exception comes after the "A.Update" entry is written. A still gets its LateUpdate, so
    // one failed callback doesn't disable the behaviour.
    a->throwIn = "Update";
    auto *b = SceneObject::Create("Second")->AddBehaviour<Recorder>("B");
    b->quietFixed = true;
    // Discards the creation entries so that the next list holds the frame alone.
    Take();
    Engine::Step(0.016f);
    EXPECT_EQ(Take(),
              (Lines{"A.OnFirstFrame", "B.OnFirstFrame", "A.Update", "B.Update", "A.LateUpdate", "B.LateUpdate"}));
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, LogLevel::Exception);
    EXPECT_NE(log.Entries()[0].message.find("A failed in Update"), std::string::npos);
    // The context joins the behaviour's type name and its object's name, not the "A" given to the
    // recorder.
    EXPECT_EQ(log.Entries()[0].context, "Recorder on First");
}

TEST_F(EngineTest, PumpExceptionsAreLoggedWithThePumpName) {
    LogCapture log;
    int second = 0;
    PumpGuard broken("broken", [] { throw std::runtime_error("pump down"); });
    // Registered after the throwing pump, so the count of 1 shows that the failure didn't stop the
    // pumps behind it.
    PumpGuard counting("counting", [&] { ++second; });
    Engine::Step(0.016f);
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "pump down"));
    EXPECT_EQ(log.Entries().at(0).context, "broken");
}

TEST_F(EngineTest, StepInsideAFrameIsRefused) {
    LogCapture log;
    class Nested : public Behaviour {
        void Update() override { Engine::Step(0.01f); }
    };
    SceneObject::Create("N")->AddBehaviour<Nested>();
    Engine::Step(0.016f);
    // The refusal is an exception thrown inside Update, so the outer Step logs it like any other
    // callback failure. The frame count stays at 1 because the refused call starts no frame.
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "Engine::Step called from inside a frame"));
    EXPECT_EQ(Time::FrameCount(), 1);
}

TEST_F(EngineTest, ClocksAdvanceAndOneFrameDebugLinesArePruned) {
    Time::SetTimeScale(0.5f);
    DebugLines::Draw({}, {1, 0, 0}, Color{}, 0);
    // With a scale of 0.5, 0.1 seconds give a scaled delta of 0.05 while the unscaled clock gets
    // the full 0.1. Step also prunes the debug lines, so no separate Prune call is needed.
    Engine::Step(0.1f);
    EXPECT_EQ(Time::FrameCount(), 1);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::UnscaledTime(), 0.1f);
    EXPECT_TRUE(DebugLines::Lines().empty());
}

TEST_F(EngineTest, FindsLiveBehavioursByTypeIncludingInactiveObjects) {
    struct Marker : Behaviour {};
    auto *hidden = SceneObject::Create("Hidden");
    hidden->SetActive(false);
    auto *first = hidden->AddBehaviour<Marker>();
    auto *second = SceneObject::Create("Shown")->AddBehaviour<Marker>();
    EXPECT_EQ(Engine::FindBehaviour<Marker>(), first);
    EXPECT_EQ(Engine::FindBehaviours<Marker>(), (std::vector<Marker *>{first, second}));
    // Lookups skip a behaviour as soon as it is marked for destruction, even though its teardown
    // waits for the end of a frame.
    Engine::Destroy(first);
    EXPECT_EQ(Engine::FindBehaviour<Marker>(), second);
    EXPECT_EQ(Engine::FindBehaviour<Recorder>(), nullptr);
}

TEST_F(EngineTest, ResetFreesEverythingWithoutCallbacks) {
    auto *o = SceneObject::Create("A");
    o->AddBehaviour<Recorder>("A");
    // The weak handle doesn't keep the object alive, so it can tell after the reset whether the
    // object was freed. The raw pointer must not be used from then on.
    WeakHandle<SceneObject> handle(o);
    Take();
    ResetForTests();
    EXPECT_EQ(Take(), Lines{});
    EXPECT_FALSE(handle.IsAlive());
    EXPECT_TRUE(Engine::Objects().empty());
}

} // namespace
} // namespace zemra
