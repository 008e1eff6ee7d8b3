/*
 * borrowed_clocks.cpp - bounded responses timed by the timers' ages; see
 * borrowed_clocks.h.
 */
#include "borrowed_clocks.h"

bool mayBorrowClocks(const Requirement &requirement)
{
    return requirement.pattern == PATTERN_BOUNDED_RESPONSE;
}

uint32_t borrowedAfter(uint32_t before, const ObserverState &next, const TimersAtPass &timers, uint32_t eligible)
{
    if (!next.pending) {
        return 0;
    }
    if (next.age == 0) {
        /* The obligation begins at this pass: every timer running after it is as old as it or older. */
        const uint32_t fresh = timers.atMinusOne ? ~timers.started : ~0u;
        return timers.runningAfter & fresh & eligible;
    }
    return before & timers.runningAfter & ~timers.started;
}
