// The boot stages' wait on a web request: resumes on the first frame where it reports done.
// Built by a function (not a lambda inside the co_await expression) because g++ 12 destroys such
// lambda temporaries of a co_await twice.
#pragma once

#include "zemra/platform/engine/web_request.h"
#include "zemra/platform/tasks/frame_waits.h"

#include <memory>

namespace zemra::detail {

inline WaitUntilAwaiter WebDone(const std::shared_ptr<WebRequest> &request) {
    return WaitUntil([request] { return request->IsDone(); });
}

} // namespace zemra::detail
