/*
 * borrowed_clocks.h - a bounded response under --spacing timed by the
 * timers' own ages instead of a clock of its own.
 *
 * A clock of its own, set to 0 where the obligation begins, runs apart from
 * the timers' wherever a key or the door begins it again without starting a
 * timer, and the walk then keeps a set of ages for every way the two can
 * differ: several times the timed search itself. But every timer that runs
 * at the pass where the obligation begins is at least as old as the
 * obligation, and stays so while it runs without starting again. So the
 * walk keeps, in the observer's state, the timers that do (those it may
 * borrow), and takes the obligation's bound as reached only where each of
 * them has reached it: never where the obligation's own clock has not, so a
 * walk that finds no break proves the requirement. Where it finds one, or
 * where no timer is left to borrow while the obligation is open, the
 * requirement is walked again with a clock of its own, which decides it
 * exactly (and gives the counterexample). A timer started at the count -1
 * runs 1 ms longer than its age says: one started in that pass is not
 * borrowed.
 */
#ifndef DOORLOCK_CHECK_REQUIREMENTS_BORROWED_CLOCKS_H
#define DOORLOCK_CHECK_REQUIREMENTS_BORROWED_CLOCKS_H

#include "observer.h"
#include "requirement.h"

#include <stdint.h>

/* The requirements a walk times by borrowed clocks at most: a bit each of the step's outcomes. */
const int MOST_BORROWING = 8;

/* A walk's packed observer state: the observer's own bits below, the borrowed timers (a bit each) above. */
const uint32_t BORROWED_SHIFT = 24;

inline ObserverState observerOfPacked(uint32_t packed)
{
    return observerStateUnpack(packed & ((1u << BORROWED_SHIFT) - 1));
}

inline uint32_t borrowedOfPacked(uint32_t packed)
{
    return packed >> BORROWED_SHIFT;
}

/* The requirement may be walked with borrowed clocks first: a bounded response. */
bool mayBorrowClocks(const Requirement &requirement);

/* What a pass did to the timers, as the borrowing reads it. */
struct TimersAtPass {
    uint32_t runningAfter; /* the timers running after it, a bit each */
    uint32_t started;      /* the timers it started (again) */
    bool atMinusOne;       /* its ages may be those of the count -1 (its run there, or joined in) */
};

/*
 * The timers an obligation open after the step may borrow: of the eligible
 * ones (those whose ages the sets tell apart up to the requirement's
 * bound), all that run where it begins (but those started in the pass at
 * the count -1), else those of before that still run and did not start
 * again. 0 when none is open, or when one is open with none to borrow.
 */
uint32_t borrowedAfter(uint32_t before, const ObserverState &next, const TimersAtPass &timers, uint32_t eligible);

#endif
