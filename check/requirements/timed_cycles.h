/*
 * timed_cycles.h - existence and response without a bound under --spacing,
 * in a scope that need not close: an obligation that can stay open forever
 * is a cycle of the requirements' walk (timed_walk.h), reachable from
 * start-up, whose passes keep it open. The walk's graph over-approximates the
 * runs (a set of ages found inside a stored one joins it), so no such cycle
 * means no run keeps the obligation open forever; a cycle found is shown by
 * a run with whole-millisecond spacings that, on the real loop, comes back
 * to the state the cycle began in, or the requirement is not checked.
 */
#ifndef DOORLOCK_CHECK_REQUIREMENTS_TIMED_CYCLES_H
#define DOORLOCK_CHECK_REQUIREMENTS_TIMED_CYCLES_H

#include "timed_walk.h"

/* The walk's transitions that keep a waiting obligation open, a bit for each waiting requirement of the walk. */
struct OpenEdges {
    std::vector<uint32_t> from, to;
    std::vector<uint32_t> members; /* bit i: the walk's i-th waiting requirement stays open */
    std::vector<WalkPass> passes;  /* the pass taken (none where covering) */
    std::vector<uint8_t> covering; /* 1: no pass: the set at `from` lies inside the newer set at `to` */
};

/* The waiting requirements a walk holds at most: a bit each of OpenEdges::members. */
const int MOST_WAITING = 32;

/* What the search for an open cycle reads of a finished walk. */
struct WalkGraph {
    const TimedTrace *trace = nullptr;
    const int32_t *bounds = nullptr; /* the observers' clocks' bounds, for the run's spacings */
    uint32_t states = 0;
    const std::vector<uint32_t> *parent = nullptr; /* how each state was first reached */
    const std::vector<WalkPass> *via = nullptr;
    const OpenEdges *edges = nullptr;
};

/*
 * The waiting requirement of bit `bit`: false when no cycle keeps it open
 * (the result as it was); true with its verdict in result when one does:
 * violated, with the run to the cycle and around it to where it came back
 * on the real loop, or not checked, with why no run was found.
 */
bool decideOpenCycle(const WalkGraph &walk, int bit, const Requirement &requirement, PropertyResult &result);

#endif
