/*
 * timed_trace.h - counterexamples of the timed search: a violation found on
 * a set of ages becomes one run with whole-millisecond spacings, which is
 * then run on the real loop to confirm it; and the count of concrete states
 * the symbolic ones stand for.
 */
#ifndef DOORLOCK_CHECK_TIMED_TRACE_H
#define DOORLOCK_CHECK_TIMED_TRACE_H

#include "pass_times.h"
#include "result.h"
#include "timed_pass.h"
#include "zones.h"

#include <string>
#include <vector>

/* The first violation of a property: the pass (from source, how) and the ages at it that show it. */
struct TimedViolation {
    bool found = false;
    uint32_t source = 0;
    uint32_t via = 0;
    int32_t point[ZONE_SIZE] = {};
    std::string expectName;
    int expectValue = 0;
    std::string note;
};

/*
 * The run to the violation: the path's inputs, and spacings that give every
 * limit test on the path its outcome and the timers at the last pass the
 * violation's ages (difference constraints on the passes' times, solved by
 * shortest paths). False, with why, when there are none (the violation is
 * spurious).
 */
bool timedWitness(const TimedTrace &trace, const TimedViolation &violation, CounterRun &run, std::string &why);

/*
 * Runs the counterexample on the system's real loop: whether its last pass
 * breaks the property and its last expect fails there. A response due with
 * its timer not running has no expect yet: the run is followed by idle passes
 * of the longest spacing until its limit has passed, and ends with the
 * expect of the response that has not come (false when it came).
 */
bool timedConfirm(const TimedTrace &trace, int property, CounterRun &run);

/*
 * The concrete states the stored sets stand for: their whole-number points,
 * each age counted up to its extrapolation limit + 1, summed over the sets
 * that are not covered (sets of one lock state may overlap: an upper bound).
 */
uint64_t timedConcreteStates(const TimedTrace &trace);

/*
 * Pass j's limit tests of timer t, started at pass s (late: at the count
 * -1, its stamp 1 ms after the pass), as bounds on the times between them:
 * the ages stay in the cell the pass's run stands for.
 */
void cellConstraints(uint32_t cells, int t, int j, int s, int64_t late, std::vector<TimeConstraint> &out);

/*
 * Starts pass `step` of a counterexample run on the real loop: the shared
 * variables before it into before, the step's keys pressed, the trace lines
 * begun; returns the pass's count (the run's start, or count plus the
 * step's period).
 */
uint32_t counterPassStart(const CounterRun &run, size_t step, uint32_t count, SharedSnapshot &before);

/*
 * The next pass of a counterexample run on the real loop, at the clock read
 * before it: pass `step` started (counterPassStart) and step moved on; after
 * the last, done set and the loop ended (harnessEnd).
 */
uint32_t counterPassNext(const CounterRun &run, size_t &step, uint32_t count, SharedSnapshot &before, bool &done);

#endif
