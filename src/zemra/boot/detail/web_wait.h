// The boot stages' use of a web request: the wait that resumes on the first frame where it reports
// done, whether it failed, and the failure text the stages report ("<error>(<url>)"). The wait is
// built by a function (not a lambda inside the co_await expression) because g++ 12 destroys such
// lambda temporaries of a co_await twice.
#pragma once

#include "zemra/platform/engine/web_request.h"
#include "zemra/platform/tasks/frame_waits.h"

#include <functional>
#include <memory>
#include <string>

namespace zemra::detail {

inline WaitUntilAwaiter WebDone(const std::shared_ptr<WebRequest> &request) {
    return WaitUntil([request] { return request->IsDone(); });
}

// The same wait, running `each` first at every check (the first stage starts later downloads there).
inline WaitUntilAwaiter WebDone(const std::shared_ptr<WebRequest> &request, std::function<void()> each) {
    return WaitUntil([request, each = std::move(each)] {
        each();
        return request->IsDone();
    });
}

inline bool WebFailed(const WebRequest &request) { return !request.Error().empty(); }

inline std::string WebFailureText(const WebRequest &request) { return request.Error() + "(" + request.Url() + ")"; }

} // namespace zemra::detail
