/*
 * timed_cycles.h - existence and response without a bound under --spacing,
 * in a scope that need not close: an obligation that can stay open forever
 * is a cycle of the requirements' walk (timed_walk.h), reachable from
 * start-up, whose passes keep it open. Where such an obligation is open the
 * walk keeps every set as it comes (none joins a bigger one), so its passes
 * from there are those of the sets of ages themselves: every run that keeps
 * the obligation open forever goes round a cycle of them, and no such cycle
 * means no such run. A cycle found is shown by a run with whole-millisecond
 * spacings that, on the real loop, comes back to the state the cycle began
 * in, or the requirement is not checked.
 */
#ifndef DOORLOCK_CHECK_REQUIREMENTS_TIMED_CYCLES_H
#define DOORLOCK_CHECK_REQUIREMENTS_TIMED_CYCLES_H

#include "timed_walk_run.h"

/* The walk's transitions that keep a waiting obligation open, a bit for each waiting requirement of the walk. */
struct OpenEdges {
    std::vector<uint32_t> from, to;
    std::vector<uint32_t> members; /* bit i: the walk's i-th waiting requirement stays open */
    std::vector<WalkPass> passes;  /* the pass taken */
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
