/*
 * Checks the life cycle of a Request without a scheduler. Start moves it from Wait to Processing,
 * SetResult with anything but Default moves it to Complete, and Complete() runs the stored
 * callbacks and marks it finished. SetResult does not run callbacks, so the tests call Complete()
 * after it. Reset returns the request to Wait for another use.
 */
#include "zemra/core/request.h"

#include "zemra/core/zemra_exception.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zemra {
namespace {

using Status = Request::Status;
using Result = Request::Result;

// Counts the hooks, so a test can tell a call that acted from one that was ignored.
class Counting : public Request {
public:
    int starts = 0, updates = 0, completions = 0;

protected:
    void OnStart() override { ++starts; }
    void OnUpdated() override { ++updates; }
    void OnCompleted() override { ++completions; }
};

TEST(RequestTest, SetResultMovesTheStatus) {
    struct Case {
        Result value;
        Status status;
    };
    // Default is the one result that leaves the status at Wait, although the error text and
    // progress are set all the same.
    for (Case c : {Case{Result::Default, Status::Wait}, Case{Result::Success, Status::Complete},
                   Case{Result::Failed, Status::Complete}, Case{Result::Cancelled, Status::Complete}}) {
        SCOPED_TRACE(ToString(c.value));
        Request request;
        request.SetResult(c.value, "why");
        EXPECT_EQ(request.status(), c.status);
        EXPECT_EQ(request.result(), c.value);
        EXPECT_EQ(request.error(), "why");
        EXPECT_FLOAT_EQ(request.progress(), 1);
        EXPECT_EQ(request.isDone(), c.status == Status::Complete);
        // MoveNext is the opposite of isDone: true means there is still something to wait for.
        EXPECT_EQ(request.MoveNext(), !request.isDone());
    }
    Request request;
    request.SetResult(Result::Failed, "first");
    request.SetResult(Result::Failed, nullptr); // a null message replaces the last one
    EXPECT_EQ(request.error(), "");
}

TEST(RequestTest, StartActsOnlyOnAWaitingRequest) {
    Counting request;
    request.Start();
    request.Start();
    EXPECT_EQ(request.starts, 1);
    EXPECT_EQ(request.status(), Status::Processing);
    EXPECT_TRUE(request.Update());
    request.SetResult(Result::Failed, "broken");
    // Once complete, Update returns false and skips the OnUpdated hook, so the count stays at 1.
    EXPECT_FALSE(request.Update());
    EXPECT_EQ(request.updates, 1);
    request.Start();
    EXPECT_EQ(request.starts, 1);
}

TEST(RequestTest, CompleteRunsCallbacksInOrderOnceThenFinishes) {
    Counting request;
    std::vector<std::string> calls;
    request.SetCompleted([&](Request &r) {
        EXPECT_EQ(&r, &request);
        EXPECT_FALSE(r.CompletedFinished());
        calls.push_back("first");
        // Added while completing: the request is Complete, so it runs at once and is not kept.
        r.SetCompleted([&](Request &) { calls.push_back("nested"); });
    });
    request.SetCompleted([&](Request &) { calls.push_back("second"); });
    // A null callback is accepted and must not disturb the run.
    request.SetCompleted(nullptr);
    request.SetResult(Result::Success);
    request.Complete();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "nested", "second"}));
    EXPECT_EQ(request.completions, 1);
    EXPECT_TRUE(request.CompletedFinished());
    EXPECT_TRUE(request.completed.empty());
    request.SetCompleted([&](Request &) { calls.push_back("late"); });
    EXPECT_EQ(calls.back(), "late");
    EXPECT_TRUE(request.completed.empty());
}

TEST(RequestTest, ThrowingCallbackKeepsTheCallbacksAndNeverFinishes) {
    Request request;
    int after = 0;
    request.SetCompleted([](Request &) { throw std::runtime_error("callback failed"); });
    request.SetCompleted([&](Request &) { ++after; });
    request.SetResult(Result::Success);
    EXPECT_THROW(request.Complete(), std::runtime_error);
    EXPECT_EQ(after, 0);
    EXPECT_FALSE(request.CompletedFinished());
    // The list is cleared only after all callbacks have returned, so the exception leaves both
    // entries in place, including the one that never ran.
    EXPECT_EQ(request.completed.size(), 2u);
}

TEST(RequestTest, ResetRearmsButKeepsResultAndError) {
    Request request;
    request.SetCompleted([](Request &) {});
    request.SetResult(Result::Failed, "bad");
    request.Complete();
    request.SetCompleted([](Request &) {}); // ran at once
    request.Reset();
    EXPECT_EQ(request.status(), Status::Wait);
    EXPECT_FLOAT_EQ(request.progress(), 0);
    EXPECT_FALSE(request.CompletedFinished());
    EXPECT_TRUE(request.completed.empty());
    // After Reset, result and error still describe the previous run, so code must look at the
    // status to know whether the new one is done.
    EXPECT_EQ(request.result(), Result::Failed);
    EXPECT_EQ(request.error(), "bad");
    EXPECT_EQ(request.Current(), nullptr);
}

TEST(RequestTest, RearmedInsideItsOwnCallbacksIsNotMarkedFinished) {
    Request request;
    // Complete() has to notice that a callback put the request back to Wait and leave the finished
    // flag unset. Pooled requests rely on this when they are reused from their own callback.
    request.SetCompleted([](Request &r) { r.Reset(); });
    request.SetResult(Result::Success);
    request.Complete();
    EXPECT_FALSE(request.CompletedFinished());
    EXPECT_EQ(request.status(), Status::Wait);
}

TEST(RequestTest, SendRequestNeedsASharedOwner) {
    // A local object has no shared_ptr owner, so SendRequest throws.
    Request request;
    EXPECT_THROW(request.SendRequest(), ZemraException);
}

} // namespace
} // namespace zemra
