/*
 * timed_pass.h - one real pass of the system for the timed searches: from a
 * lock state with its running timers at chosen ages, at a chosen count, and
 * what the pass did; the parts a set of ages splits into, and the set a
 * part leads to.
 */
#ifndef DOORLOCK_CHECK_TIMED_PASS_H
#define DOORLOCK_CHECK_TIMED_PASS_H

#include "timed_trace.h"
#include "zones.h"

#include "../sim/registry.h"

#include <stdint.h>

#include <vector>

/* The count an ordinary pass runs at: far from -1 and from the wrap, so no stamp reads -1 by chance. */
const uint32_t ORDINARY_COUNT = 0x40000000u;
const uint32_t MINUS_ONE_COUNT = 0xFFFFFFFFu;
/* The parts of a set per spacing range: one per outcome of the limit tests, a bit per timer. */
const int SPLITS = 1 << TIMERS;

struct TimedPassContext {
    const TimedTrace *trace = nullptr;
    int tickVariable = 0;
    int observerOffset = 0; /* the entry observer's bit among the free bits */
};

/* What a pass starts from: the lock state's variables, which timers run, the observer's bit. */
struct PassStart {
    SharedSnapshot before{};
    uint32_t running = 0;
    uint32_t ghost = 0;
};

/* What one real pass did. */
struct PassResult {
    SharedSnapshot after;
    PackedState q;   /* the lock state after, as stored */
    uint8_t started; /* timers started in the pass */
    int taken;       /* the key the pass took, -1 for none */
    uint64_t trace;  /* its trace lines */
    uint32_t ghost;  /* the entry observer's bit after */
    int32_t point[ZONE_SIZE];
    uint32_t count;
};

PassStart timedPassStart(const TimedPassContext &context, const PackedState &q);

/* Sets the shared variables for a pass at the count, the running timers at the point's ages, the key marked. */
void timedPassLoad(const TimedPassContext &context, const PassStart &start, const int32_t *point, uint32_t count,
                   int input);

/*
 * Reads what the pass did into r (its point and count already set); a stamp
 * set to anything but idle, its old value or the pass's start stops the
 * check with status 2: the system would use time otherwise than the premise says.
 */
void timedPassFinish(const TimedPassContext &context, const PassStart &start, PassResult &r);

/* The same lock state after, the same timers started, the same trace lines and key. */
bool timedSameOutcome(const PassResult &a, const PassResult &b);

/* Per spacing range, SPLITS parts (empty where no ages give that outcome): the set advanced, then split. */
void timedParts(const Dbm &set, uint32_t running, const std::vector<SpacingRange> &ranges, std::vector<Dbm> &parts);

/*
 * The set the part leads to after run r: the timers it started at their
 * first age (0, or -1 at the count -1), those it stopped released,
 * extrapolated. minusOne, when not null, did the same at the count -1: its
 * first age -1 is joined in (exactly the points of both).
 */
Dbm timedSuccessor(const TimedPassContext &context, const Dbm &part, const PassResult &r, const PassResult *minusOne);

/* The timers that run in a stored lock state, a bit each. */
uint32_t timedRunning(const TimedPassContext &context, const PackedState &q);

/* The set a part leads to by a pass at the ordinary count that left these timers running and started these. */
Dbm timedStepSet(const TimedPassContext &context, const Dbm &part, uint32_t runningAfter, uint32_t started);

#endif
