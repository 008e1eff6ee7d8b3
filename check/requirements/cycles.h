/*
 * cycles.h - cycles of a graph given as lists of edges, for the obligations
 * that wait without a bound: one open on a cycle of the product of the
 * system with its observer can stay open forever. The explicit walk
 * (walk.cpp) and the timed one (timed_cycles.cpp) keep the edges that leave
 * an obligation open and ask these two questions of them.
 */
#ifndef DOORLOCK_CHECK_REQUIREMENTS_CYCLES_H
#define DOORLOCK_CHECK_REQUIREMENTS_CYCLES_H

#include <stdint.h>

#include <vector>

/* The edges of state v are first[v] to first[v + 1] - 1; an edge's target may be NO_CYCLE_STATE (no edge). */
struct EdgeLists {
    std::vector<uint64_t> first; /* states + 1 offsets */
    std::vector<uint32_t> target;
};

const uint32_t NO_CYCLE_STATE = 0xFFFFFFFFu;

/* A state on a cycle (Tarjan's strongly connected components, without recursion), or NO_CYCLE_STATE. */
uint32_t stateOnCycle(const EdgeLists &graph);

/* The edges (indices in target) of a shortest cycle from x back to x; empty when x is on none. */
std::vector<uint64_t> cycleThrough(const EdgeLists &graph, uint32_t x);

#endif
