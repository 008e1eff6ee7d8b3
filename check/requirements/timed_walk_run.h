/*
 * timed_walk_run.h - the passes of the requirements' walk under --spacing
 * (timed_walk.h) as runs of the system: the whole-millisecond spacings that
 * give a path of the walk its tests' outcomes, and such a run on the real
 * loop, read pass by pass as the observers read passes.
 */
#ifndef DOORLOCK_CHECK_REQUIREMENTS_TIMED_WALK_RUN_H
#define DOORLOCK_CHECK_REQUIREMENTS_TIMED_WALK_RUN_H

#include "../result.h"
#include "../timed_pass.h"
#include "requirement.h"

#include <vector>

/* The observers' clocks a walk holds at most: the sets' clocks beyond the timers' and the spacing. */
const int MOST_OBSERVER_CLOCKS = DBM_MAX_SIZE - ZONE_SIZE;

/* One pass of a walk's path: how the walk took it, for the run that shows a break. */
struct WalkPass {
    uint32_t cells = 0;       /* the cells of the timers' ages it ran at */
    uint8_t input = 0;        /* the input (TimedTrace::inputKeys) */
    uint8_t range = 0;        /* the spacing range before it */
    uint8_t run = 0;          /* RUN_ORDINARY or RUN_MINUS_ONE */
    uint8_t joined = 0;       /* 1: its run at the count -1 did the same, and its ages were joined in */
    uint8_t started = 0;      /* the timers it started */
    uint8_t runningAfter = 0; /* the timers running after it */
    uint8_t tested = 0;       /* the observers' clocks tested against their bounds at it, a bit each */
    uint8_t reached = 0;      /* of those, the ones at their bound or past it */
    uint8_t reset = 0;        /* the observers' clocks it set to 0 */
};

/*
 * The passes' whole-millisecond spacings that give every limit test on the
 * path and every observer's bound test its outcome (bounds[c]: clock c's
 * bound), as a run of the system; false, with why, when there are none. A
 * pass whose ages at the count -1 were joined in is tried at that count too.
 */
bool walkWitness(const TimedTrace &trace, const std::vector<WalkPass> &path, const int32_t *bounds, CounterRun &run,
                 std::string &why);

/*
 * Runs the run on the real loop with the requirement's observer on its real
 * passes: true when the observer breaks at its last pass, and no earlier,
 * and its expect (when it has one) fails there.
 */
bool walkConfirm(const TimedTrace &trace, const Requirement &requirement, const CounterRun &run);

/* A run on the real loop, pass by pass: the count each ran at, the shared variables before and after it, its key. */
struct RealPasses {
    std::vector<uint32_t> counts;
    std::vector<SharedSnapshot> befores, afters;
    std::vector<int> taken;
    std::vector<uint32_t> ghosts; /* the entry observer (monitors/pass.h) after each pass */
};

/* Runs the run on the real loop; false when it did not run to its end. */
bool walkRunReal(const TimedTrace &trace, const CounterRun &run, RealPasses &passes);

struct PassRead;

/* Pass j of a real run as a prop reads it. */
PassRead realPassRead(const TimedTrace &trace, const RealPasses &passes, size_t j);

#endif
