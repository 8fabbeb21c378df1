// The closing log line of a hot-update stage, written by each stage's OnCompleted: on Success an
// info line "<label> Success with <seconds> seconds" (two decimals, since `startTime` on the real-time
// clock), otherwise an error line "<label> <result> with error <error>.". Main thread only.
#pragma once

#include "zemra/core/request.h"

#include <string>
#include <string_view>

namespace zemra::detail {

void LogStageOutcome(std::string_view label, Request::Result result, const std::string &error, float startTime);

} // namespace zemra::detail
