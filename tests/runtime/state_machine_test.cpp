/*
 * Drives a state machine over a three-value enum and compares the exact sequence of behaviour
 * calls. Recorder appends its calls to a shared log, and its hooks let a test act on the machine
 * from inside a callback. A switch can come from the value Tick returns or from ChangeState, which
 * leaves a request for Update to carry out; Update then leaves the old state and enters the new
 * one. The fixture registers Idle and Run but not Jump, so Jump serves as the state with no
 * behaviour.
 */
#include "zemra/runtime/state_machine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zemra {
namespace {

enum class Phase { Idle, Run, Jump };

// Shared by all recorders, so calls on different behaviours keep their relative order. SetUp
// empties it before each fixture test.
std::vector<std::string> calls;

struct Recorder : StateBehaviour<Phase> {
    explicit Recorder(std::string name) : name(std::move(name)) {}
    OptionalEnum<Phase> Tick() override {
        calls.push_back(name + ".Tick");
        // The hook runs before next is read. next is then cleared, so one assignment in a test
        // yields one returned state and later ticks stay put.
        if (onTick) onTick();
        auto result = next;
        next = OptionalEnum<Phase>::None();
        return result;
    }
    bool IsNeedFixedUpdate() override { return fixed; }
    void OnEnter() override {
        calls.push_back(name + ".Enter");
        if (onEnter) onEnter();
    }
    void OnLeave() override {
        calls.push_back(name + ".Leave");
        if (onLeave) onLeave();
    }
    void OnDispose() override { calls.push_back(name + ".Dispose"); }
    void OnFixedUpdate() override { calls.push_back(name + ".Fixed"); }

    std::string name;
    OptionalEnum<Phase> next;
    bool fixed = false;
    std::function<void()> onTick, onEnter, onLeave;
};

class StateMachineTest : public testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        machine.RegisterStateBehaviour(Phase::Idle, idle);
        machine.RegisterStateBehaviour(Phase::Run, run);
    }
    std::shared_ptr<Recorder> idle = std::make_shared<Recorder>("Idle");
    std::shared_ptr<Recorder> run = std::make_shared<Recorder>("Run");
    StateMachine<Phase> machine{Phase::Idle};
};

TEST_F(StateMachineTest, FirstUpdateEntersThenTicks) {
    EXPECT_EQ(machine.CurrentState(), Phase::Idle);
    EXPECT_TRUE(calls.empty());
    machine.Update();
    machine.Update();
    EXPECT_EQ(calls, (std::vector<std::string>{"Idle.Enter", "Idle.Tick", "Idle.Tick"}));
}

TEST_F(StateMachineTest, TickReturningAStateSwitchesWithinTheSameUpdate) {
    machine.Update();
    calls.clear();
    idle->next = Phase::Run;
    machine.Update();
    EXPECT_EQ(machine.CurrentState(), Phase::Run);
    // Run is entered but not ticked: its first tick waits for the following update.
    EXPECT_EQ(calls, (std::vector<std::string>{"Idle.Tick", "Idle.Leave", "Run.Enter"}));
    calls.clear();
    machine.Update();
    EXPECT_EQ(calls, (std::vector<std::string>{"Run.Tick"}));
}

TEST_F(StateMachineTest, ChangeStateWaitsForUpdateAndSkipsTheTick) {
    machine.Update();
    calls.clear();
    // Jump has no behaviour, yet nothing throws: the lookup happens in Update, and by then Run has
    // overwritten the request.
    machine.ChangeState(Phase::Jump); // replaced before the update
    machine.ChangeState(Phase::Run);
    EXPECT_EQ(machine.CurrentState(), Phase::Idle);
    EXPECT_TRUE(calls.empty());
    machine.Update();
    EXPECT_EQ(machine.CurrentState(), Phase::Run);
    EXPECT_EQ(calls, (std::vector<std::string>{"Idle.Leave", "Run.Enter"}));
}

TEST_F(StateMachineTest, SwitchToTheSameStateLeavesAndReenters) {
    machine.Update();
    calls.clear();
    machine.ChangeState(Phase::Idle);
    machine.Update();
    EXPECT_EQ(calls, (std::vector<std::string>{"Idle.Leave", "Idle.Enter"}));
}

TEST_F(StateMachineTest, RequestsMadeInsideTheMachineAreNotLost) {
    machine.Update();
    // During the tick: the request wins over the returned state and switches now.
    idle->next = Phase::Idle;
    idle->onTick = [&] { machine.ChangeState(Phase::Run); };
    calls.clear();
    machine.Update();
    EXPECT_EQ(machine.CurrentState(), Phase::Run);
    EXPECT_EQ(calls, (std::vector<std::string>{"Idle.Tick", "Idle.Leave", "Run.Enter"}));
    // During OnEnter: kept for the next update.
    idle->onTick = nullptr;
    idle->onEnter = [&] { machine.ChangeState(Phase::Run); };
    machine.ChangeState(Phase::Idle);
    machine.Update();
    EXPECT_EQ(machine.CurrentState(), Phase::Idle);
    calls.clear();
    idle->onEnter = nullptr;
    // The kept request is taken before any tick, so Idle is left without an Idle.Tick in the log.
    machine.Update();
    EXPECT_EQ(machine.CurrentState(), Phase::Run);
    EXPECT_EQ(calls, (std::vector<std::string>{"Idle.Leave", "Run.Enter"}));
}

TEST_F(StateMachineTest, FixedUpdateOnlyWhenTheBehaviourAsks) {
    machine.FixedUpdate();
    idle->fixed = true;
    machine.FixedUpdate();
    // No Update has run, so Idle was never entered; FixedUpdate reaches the current behaviour
    // without an Enter first.
    EXPECT_EQ(calls, (std::vector<std::string>{"Idle.Fixed"}));
}

TEST_F(StateMachineTest, DisposeReachesOnlyTheCurrentState) {
    machine.Update();
    machine.ChangeState(Phase::Run);
    machine.Update();
    calls.clear();
    machine.Dispose();
    EXPECT_EQ(calls, (std::vector<std::string>{"Run.Dispose"}));
}

TEST_F(StateMachineTest, UnregisteredStateThrowsBeforeAnythingChanges) {
    machine.Update();
    calls.clear();
    machine.ChangeState(Phase::Jump);
    EXPECT_THROW(machine.Update(), ZemraException);
    EXPECT_EQ(machine.CurrentState(), Phase::Idle);
    // The failed lookup comes before OnLeave, so Idle stays entered, and the request stays pending
    // for a later Update to retry.
    EXPECT_TRUE(calls.empty());
    // Registering the state lets the pending switch go through.
    machine.RegisterStateBehaviour(Phase::Jump, std::make_shared<Recorder>("Jump"));
    machine.Update();
    EXPECT_EQ(machine.CurrentState(), Phase::Jump);
    EXPECT_EQ(calls, (std::vector<std::string>{"Idle.Leave", "Jump.Enter"}));

    StateMachine<Phase> empty(Phase::Run);
    EXPECT_THROW(empty.Update(), ZemraException);
}

TEST_F(StateMachineTest, ABehaviourRegisteredFromOnLeaveIsTheOneEntered) {
    machine.Update();
    calls.clear();
    // Replaces the Run behaviour from SetUp while the switch is under way. The behaviour to enter
    // must therefore be looked up after OnLeave; one fetched earlier would log Run.Enter.
    idle->onLeave = [&] { machine.RegisterStateBehaviour(Phase::Run, std::make_shared<Recorder>("NewRun")); };
    machine.ChangeState(Phase::Run);
    machine.Update();
    EXPECT_EQ(calls, (std::vector<std::string>{"Idle.Leave", "NewRun.Enter"}));
}

TEST(OptionalEnumTest, NoneAndValue) {
    EXPECT_FALSE(OptionalEnum<Phase>::None().HasValue());
    // Without a value, Value() gives the enumerator equal to zero, here Idle, so a caller must ask
    // HasValue to tell None from a real Idle.
    EXPECT_EQ(OptionalEnum<Phase>::None().Value(), Phase::Idle);
    OptionalEnum<Phase> jump = Phase::Jump;
    EXPECT_TRUE(jump.HasValue());
    EXPECT_EQ(jump.Value(), Phase::Jump);
    EXPECT_EQ(OptionalEnum<Phase>::Create(Phase::Run).Value(), Phase::Run);
}

} // namespace
} // namespace zemra
