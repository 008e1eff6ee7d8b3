/*
 * trace.h - counterexamples: the path through the stored graph from
 * start-up to a state, and the actions after it, as the run the report
 * writes as a scenario (report.h).
 */
#ifndef DOORLOCK_CHECK_TRACE_H
#define DOORLOCK_CHECK_TRACE_H

#include "explore.h"
#include "result.h"

#include <vector>

/* One action of the input-code search as a pass of a scenario. */
CounterStep graphStep(const Graph &graph, uint32_t how);

/* The run from start-up to the state, then the given further actions. */
CounterRun graphRun(const Graph &graph, uint32_t state, const std::vector<uint32_t> &more);

/* The state the last pass of a run of the graph (one key a pass) starts from, and its action: false when not one. */
bool graphLastPass(const Graph &graph, const CounterRun &run, uint32_t &source, uint32_t &how);

#endif
