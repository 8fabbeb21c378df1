/*
 * Pins down the life of behaviours on scene objects: which callbacks run, in what order, and what
 * enabling, object activity, destruction and a reset do to them and to their routines. Recorder
 * writes its callbacks into a shared Journal, and Take returns and empties it, so an expectation
 * covers just what happened since the previous Take. Engine::Step runs one frame. Routines are
 * coroutines that belong to a behaviour, and FrameScheduler::WaitingCount shows whether one is
 * still parked after its owner is gone.
 */
#include "zemra/platform/engine/behaviour.h"

#include "recorder.h"
#include "zemra/base/reset_registry.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/tasks/frame_waits.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

using test::Journal;
using test::Recorder;
using Lines = std::vector<std::string>;

class BehaviourTest : public testing::Test {
protected:
    // The journal is shared by the whole binary, so lines left over from an earlier test are
    // dropped first.
    void SetUp() override { Journal().clear(); }
    static Lines Take() { return std::exchange(Journal(), {}); }
};

TEST_F(BehaviourTest, EnableFlagAndObjectActivityDriveEnableAndDisable) {
    auto *o = SceneObject::Create("A");
    auto *r = o->AddBehaviour<Recorder>("A");
    r->quietFixed = true;
    // Discards the lines written while the behaviour was being added.
    Take();
    r->SetEnabled(false);
    EXPECT_EQ(Take(), Lines{"A.OnDisable"});
    Engine::Step(0.016f);
    EXPECT_EQ(Take(), Lines{}); // not started while disabled
    r->SetEnabled(true);
    EXPECT_EQ(Take(), Lines{"A.OnEnable"});
    Engine::Step(0.016f);
    // The first-frame callback was held back during the disabled step and now runs ahead of the
    // first Update.
    EXPECT_EQ(Take(), (Lines{"A.OnFirstFrame", "A.Update", "A.LateUpdate"}));
    o->SetActive(false);
    EXPECT_EQ(Take(), Lines{"A.OnDisable"});
    // The behaviour's own flag was not touched; the inactive object alone makes this false. That
    // is why activating the object below is enough to bring OnEnable.
    EXPECT_FALSE(r->IsActiveAndEnabled());
    Engine::Step(0.016f);
    EXPECT_EQ(Take(), Lines{});
    o->SetActive(true);
    EXPECT_EQ(Take(), Lines{"A.OnEnable"});
}

TEST_F(BehaviourTest, CreationWaitsUntilTheObjectIsFirstActive) {
    auto *parent = SceneObject::Create("P");
    parent->SetActive(false);
    auto *child = SceneObject::Create("C", parent);
    auto *r = child->AddBehaviour<Recorder>("C");
    EXPECT_EQ(Take(), Lines{});
    // The child was never switched off itself; its inactive parent decides.
    EXPECT_FALSE(child->ActiveInHierarchy());
    // Activating the parent reaches down to the child and runs the postponed creation at once,
    // without a step.
    parent->SetActive(true);
    EXPECT_EQ(Take(), (Lines{"C.OnCreate", "C.OnEnable"}));
    // Destroying a behaviour whose creation never ran skips OnDestroy.
    auto *never = SceneObject::Create("Off");
    // The object is switched off before the behaviour is added, so OnCreate has no chance to run.
    never->SetActive(false);
    never->AddBehaviour<Recorder>("N");
    Engine::DestroyImmediate(never);
    EXPECT_EQ(Take(), Lines{});
    (void)r;
}

TEST_F(BehaviourTest, DestroyMarksDeadAtOnceAndTearsDownAtTheEndOfTheFrame) {
    class Killer : public Behaviour {
    public:
        void Update() override {
            Journal().push_back("Killer.Update");
            Engine::Destroy(victim);
        }
        // A raw pointer, good for the single step this test makes; the victim is torn down at the
        // end of that frame.
        Behaviour *victim = nullptr;
    };
    auto *o = SceneObject::Create("A");
    // The killer is added before the victim because updates run in creation order; the other way
    // round, the victim would still get its Update.
    auto *killer = o->AddBehaviour<Killer>();
    auto *victim = o->AddBehaviour<Recorder>("V");
    victim->quietFixed = true;
    killer->victim = victim;
    // The victim must not be touched after the step, so its death is observed through a weak
    // handle.
    WeakHandle<Recorder> handle(victim);
    Take();
    Engine::Step(0.016f);
    // The victim's Update comes after the killer's in creation order: it no longer runs.
    EXPECT_EQ(Take(), (Lines{"V.OnFirstFrame", "Killer.Update", "V.OnDisable", "V.OnDestroy"}));
    EXPECT_FALSE(handle.IsAlive());
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_EQ(o->GetBehaviour<Recorder>(), nullptr);
    EXPECT_TRUE(o->IsAlive());
}

TEST_F(BehaviourTest, DestroyImmediateFromItsOwnCallbackIsSafe) {
    class SelfDestruct : public Behaviour {
    public:
        void Update() override {
            // OnDestroy runs inside this call, so its line comes before the one pushed next.
            Engine::DestroyImmediate(this);
            Journal().push_back(Alive() ? "alive" : "dead"); // memory still valid here
        }
        bool Alive() const { return IsAlive(); }
        void OnDestroy() override { Journal().push_back("OnDestroy"); }
    };
    auto *o = SceneObject::Create("A");
    o->AddBehaviour<SelfDestruct>();
    Engine::Step(0.016f);
    EXPECT_EQ(Take(), (Lines{"OnDestroy", "dead"}));
    EXPECT_TRUE(o->Behaviours().empty());
}

TEST_F(BehaviourTest, GetBehaviourFindsTheFirstMatchIncludingDerivedTypes) {
    struct Base : Behaviour {};
    struct Derived : Base {};
    auto *o = SceneObject::Create("A");
    auto *d = o->AddBehaviour<Derived>();
    auto *b = o->AddBehaviour<Base>();
    // Matches come in the order of adding. The Derived was added first and is also a Base, so it
    // wins over the exact type.
    EXPECT_EQ(o->GetBehaviour<Base>(), d);
    EXPECT_EQ(o->GetBehaviours<Base>(), (std::vector<Base *>{d, b}));
    EXPECT_EQ(o->GetBehaviour<Derived>(), d);
    EXPECT_EQ(o->GetBehaviour<Recorder>(), nullptr);
}

TEST_F(BehaviourTest, AddingToADestroyedObjectThrows) {
    auto *o = SceneObject::Create("Gone");
    // Destroy only marks the object until the end of the frame. No step follows, so the pointer
    // can still be used and the name is still there for the message.
    Engine::Destroy(o);
    // The inner try checks the text and rethrows, so that the outer macro can check the type.
    EXPECT_THROW(
        {
            try {
                o->AddBehaviour<Recorder>();
            } catch (const ZemraException &e) {
                EXPECT_STREQ(e.what(), "AddBehaviour on a destroyed scene object 'Gone'");
                throw;
            }
        },
        ZemraException);
}

// Never ends by itself. The code before the first wait does not count as a frame, and the counter
// belongs to the caller, so it must live as long as the routine can be resumed.
Task<> CountFrames(int *frames) {
    Journal().push_back("routine started");
    for (;;) {
        co_await NextFrame();
        ++*frames;
    }
}

TEST_F(BehaviourTest, RoutinesRunToTheirFirstWaitAndStopWithTheirBehaviour) {
    auto *o = SceneObject::Create("A");
    auto *owner = o->AddBehaviour<Behaviour>();
    int frames = 0;
    owner->StartRoutine(CountFrames(&frames));
    EXPECT_EQ(Take(), Lines{"routine started"});
    EXPECT_EQ(owner->RoutineCount(), 1u);
    Engine::Step(0.016f);
    Engine::Step(0.016f);
    EXPECT_EQ(frames, 2);
    Engine::Destroy(o);
    Engine::Step(0.016f);
    Engine::Step(0.016f);
    EXPECT_EQ(frames, 2);
    // The wait is taken out of the scheduler as well; a routine that was merely ignored would
    // still be counted here.
    EXPECT_EQ(FrameScheduler::WaitingCount(), 0u);
}

TEST_F(BehaviourTest, StopRoutineStopsOnlyThatOne) {
    auto *b = SceneObject::Create("A")->AddBehaviour<Behaviour>();
    int first = 0, second = 0;
    RoutineId id = b->StartRoutine(CountFrames(&first));
    b->StartRoutine(CountFrames(&second));
    Engine::Step(0.016f);
    b->StopRoutine(id);
    Engine::Step(0.016f);
    // Both routines count the first step; only the second one is left to count the next.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    b->StopRoutine(12345); // unknown: nothing
    EXPECT_EQ(b->RoutineCount(), 1u);
}

TEST_F(BehaviourTest, ARoutineThatThrowsEndsAndIsLoggedNamingItsBehaviour) {
    LogCapture log;
    auto *b = SceneObject::Create("Splash")->AddBehaviour<Recorder>("S");
    // The lambda is called on the spot and its closure dies with this statement, while the
    // coroutine lives on. Captures would dangle after the first wait, so routines written this way
    // take what they need as parameters, which are copied into the coroutine.
    b->StartRoutine([]() -> Task<> {
        co_await NextFrame();
        throw ZemraException("routine broke");
    }());
    Engine::Step(0.016f);
    // The exception surfaced during the step, yet Step returned normally and the routine was
    // removed.
    EXPECT_EQ(b->RoutineCount(), 0u);
    ASSERT_EQ(log.Messages(LogLevel::Exception).size(), 1u);
    EXPECT_EQ(log.Messages(LogLevel::Exception)[0], "ZemraException: routine broke");
    // The context gives the type of the behaviour and the name of its object, not the label "S"
    // passed to Recorder.
    EXPECT_EQ(log.Entries()[0].context, "Recorder on Splash");
}

TEST_F(BehaviourTest, ARoutineThatDestroysItsOwnObjectStopsAtItsNextWait) {
    auto *o = SceneObject::Create("A");
    auto *b = o->AddBehaviour<Behaviour>();
    b->StartRoutine([](SceneObject *self) -> Task<> {
        co_await NextFrame();
        // This destroys the owner of the routine that is running right now. The coroutine must
        // stay valid up to its next co_await, so the line after this still runs and the one after
        // the wait does not.
        Engine::DestroyImmediate(self);
        Journal().push_back("after destroy");
        co_await NextFrame();
        Journal().push_back("never");
    }(o));
    Engine::Step(0.016f);
    Engine::Step(0.016f);
    EXPECT_EQ(Take(), Lines{"after destroy"});
    EXPECT_EQ(FrameScheduler::WaitingCount(), 0u);
}

TEST_F(BehaviourTest, StartingARoutineOnADeadBehaviourThrowsAndStopsIt) {
    auto *b = SceneObject::Create("A")->AddBehaviour<Behaviour>();
    Engine::Destroy(b);
    int frames = 0;
    // Destroy has already marked the behaviour as dead, so the start is refused even though no
    // frame has passed.
    EXPECT_THROW(b->StartRoutine(CountFrames(&frames)), ZemraException);
    Engine::Step(0.016f);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(FrameScheduler::WaitingCount(), 0u);
}

TEST_F(BehaviourTest, ResetDestroysWaitingRoutinesWithTheirBehaviours) {
    // Lives inside the coroutine, whose loop never ends, so its destructor can run only when the
    // coroutine itself is destroyed. It reports through a pointer because the test looks at the
    // flag after the probe is gone.
    struct Probe {
        bool *destroyed;
        ~Probe() { *destroyed = true; }
    };
    bool destroyed = false;
    auto *b = SceneObject::Create("A")->AddBehaviour<Behaviour>();
    b->StartRoutine([](bool *flag) -> Task<> {
        Probe probe{flag};
        for (;;) co_await Delay(1000);
    }(&destroyed));
    ResetForTests();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(FrameScheduler::WaitingCount(), 0u);
}

} // namespace
} // namespace zemra
