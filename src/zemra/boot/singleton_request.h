// The pattern shared by the boot stages' requests: one request of each class per process, kept in
// the class's static slot. Acquire creates, stores and sends it on first use (registering the
// completion callback); a later call on a request already Complete schedules one more Complete()
// through ActionRequest::CallAsync (its OnCompleted runs again on a later scheduler pass) and does
// not register the callback it was given. Reset empties the slot so that the next call creates a
// fresh request. Main thread only; the slot is reset between tests.
#pragma once

#include "zemra/base/reset_registry.h"
#include "zemra/base/type_name.h"
#include "zemra/core/action_request.h"
#include "zemra/core/request.h"
#include "zemra/platform/tasks/task.h"

#include <functional>
#include <memory>
#include <string>

namespace zemra {

template <typename T> class SingletonRequest : public Request {
public:
    static void Reset() { Slot().reset(); }
    static std::shared_ptr<T> Current() { return Slot(); }

protected:
    template <typename Make> static std::shared_ptr<T> Acquire(Make &&make, std::function<void(Request &)> completed) {
        auto &slot = Slot();
        if (!slot) {
            slot = make();
            slot->SendRequest();
            slot->SetCompleted(std::move(completed));
        } else if (slot->status() == Status::Complete) {
            std::weak_ptr<T> weak = slot;
            ActionRequest::CallAsync([weak] {
                if (auto request = weak.lock()) request->Complete();
            });
        }
        return slot;
    }

    std::shared_ptr<T> Self() { return std::static_pointer_cast<T>(shared_from_this()); }
    void Fail(std::string message) { SetResult(Result::Failed, std::move(message)); }

    // Runs a stage's routine so that an unexpected exception (a folder that cannot be created, a
    // copy that cannot be removed) ends the request Failed with its message instead of leaving it
    // running for ever.
    static Task<> FailOnException(std::shared_ptr<T> self, Task<> (*routine)(std::shared_ptr<T>)) {
        try {
            co_await routine(self);
        } catch (const std::exception &e) {
            self->Fail(e.what());
        }
    }

private:
    static std::shared_ptr<T> &Slot() {
        static std::shared_ptr<T> slot;
        static const bool registered =
            ResetRegistry::Register("SingletonRequest " + TypeName<T>(), [] { slot.reset(); });
        (void)registered;
        return slot;
    }
};

} // namespace zemra
