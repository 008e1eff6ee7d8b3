/*
 * idle_walk.h - the one pattern the stored graph decides without the walk
 * of its product with the observer: globally, a bounded response that a key
 * ends, at one spacing (the built-in responses' form). Its obligations live
 * along the idle passes, a chain from each state, so it is decided per state
 * and per pass (idle_walk.cpp; its triggers read in the sweep of walk.cpp),
 * with the verdict, the break and the shortest run the walk would give; only
 * the count of passes differs (the graph's, not the product's).
 */
#ifndef DOORLOCK_CHECK_REQUIREMENTS_IDLE_WALK_H
#define DOORLOCK_CHECK_REQUIREMENTS_IDLE_WALK_H

#include "observer.h"
#include "props.h"

/* The requirement is one this decides on the graph (one spacing, every edge kept). */
bool decidedAlongIdlePasses(const Graph &graph, const Requirement &requirement);

/* Per state, how many idle passes until the response (due + 1: not within due); due, the bound in passes. */
struct IdleChains {
    int32_t due = 0;
    std::vector<int32_t> distance;
};
IdleChains idleChains(const Graph &graph, const Requirement &requirement);

/*
 * On a pass where the trigger holds (the sweep reads it, walk.cpp): the
 * obligation it begins breaks, its response not met on this pass nor on the
 * first `due` idle passes after it.
 */
bool idleTriggerBreaks(const Requirement &requirement, const IdleChains &chains, const PassRead &pass);

/* The violation of that trigger's pass, from state s by action how: the run to it, then due idle passes. */
void idleBreak(const Graph &graph, const Requirement &requirement, const IdleChains &chains, uint32_t s, uint32_t how,
               PropertyResult &result);

#endif
