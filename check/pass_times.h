/*
 * pass_times.h - the times of a run's passes from differences between them:
 * a counterexample of the timed search is a path through sets of ages, and
 * each limit test on it bounds the time between two of its passes. Solving
 * those bounds gives whole-millisecond spacings that take the same path.
 */
#ifndef DOORLOCK_CHECK_PASS_TIMES_H
#define DOORLOCK_CHECK_PASS_TIMES_H

#include <stdint.h>

#include <vector>

/* T[later] - T[earlier] <= bound, over the times of the passes. */
struct TimeConstraint {
    int later;
    int earlier;
    int64_t bound;
};

/*
 * Times for passes 0 to passes - 1 that meet every constraint, the first at
 * 0 (shortest paths from a source joined to every pass at 0, Bellman-Ford);
 * false when the constraints contradict.
 */
bool solveTimes(int passes, const std::vector<TimeConstraint> &constraints, std::vector<int64_t> &times);

#endif
