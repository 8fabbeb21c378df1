/*
 * Writes one log line for a finished stage and picks its level from the result; the start time is
 * read only on Success, the error text only for other results.
 */
#include "zemra/boot/detail/stage_outcome.h"

#include "zemra/base/format.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/time.h"

namespace zemra::detail {

void LogStageOutcome(std::string_view label, Request::Result result, const std::string &error, float startTime) {
    std::string name(label), status(ToString(result));
    if (result == Request::Result::Success) {
        LogConsole::Info(FormatComposite("{0} {1} with {2} seconds",
                                         {name, status, FormatFixed(Time::RealtimeSinceStartup() - startTime, 2)}));
    } else {
        LogConsole::Error(FormatComposite("{0} {1} with error {2}.", {name, status, error}));
    }
}

} // namespace zemra::detail
