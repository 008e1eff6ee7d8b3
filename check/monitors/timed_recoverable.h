/*
 * timed_recoverable.h - property 11 on the timed search's states: from every
 * state some keys lead back to the lock open, the entry idle and every alarm
 * off, whatever the spacings.
 *
 * A symbolic state is recoverable when it is a goal, when a state whose set
 * holds its set is, or when for some key every part of the pass (every
 * spacing of the ranges, every outcome of the limit tests) leads to a
 * recoverable state: the least such set, found backwards from the goals.
 * That asks more than property 11, whose keys may pick the spacings too; a
 * state it cannot show is reported, not taken for a violation.
 */
#ifndef DOORLOCK_CHECK_MONITORS_TIMED_RECOVERABLE_H
#define DOORLOCK_CHECK_MONITORS_TIMED_RECOVERABLE_H

#include "../search.h"
#include "../vars.h"
#include "../zones.h"

#include <vector>

/* Every successor of the timed search: the state expanded, the input of the pass, the state it led to. */
struct TimedEdges {
    std::vector<uint32_t> source;
    std::vector<uint32_t> target;
    std::vector<uint8_t> input;
};

PropertyResult checkTimedRecoverable(const ZoneStore &store, const SystemVars &vars, const TimedEdges &edges,
                                     int inputs);

#endif
