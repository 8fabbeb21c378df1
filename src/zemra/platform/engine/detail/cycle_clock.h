// A monotonic clock cheaper to read than the steady clock: the processor's invariant time-stamp
// counter, converted to seconds with a rate measured once against the steady clock; the steady
// clock itself where no invariant counter exists. For measuring short spans (frame budgets), not
// for wall time: its zero is arbitrary and its rate may differ from the steady clock's by a
// fraction of a per cent. Any thread.
#pragma once

namespace zemra::detail {

double CycleClockSeconds();

} // namespace zemra::detail
