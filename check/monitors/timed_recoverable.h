/*
 * timed_recoverable.h - property 11 on the timed search's states: from every
 * state some keys lead back to the lock open, the entry idle and every alarm
 * off, whatever the spacings.
 *
 * The keys and the spacings are chosen. A symbolic state is recoverable
 * when it is a goal; when a state whose set holds its set is; when a key
 * leads to a recoverable state from a part of the pass that every point of
 * its set reaches by some spacing (and whose lowest and highest runs agree);
 * or when for some key every successor, whatever the spacing, is
 * recoverable. Found backwards from the goals, so every state shown has,
 * for each of its points, keys and spacings back; a state not shown is
 * reported as not shown, not as a violation: its way back might need
 * spacings chosen point by point.
 */
#ifndef DOORLOCK_CHECK_MONITORS_TIMED_RECOVERABLE_H
#define DOORLOCK_CHECK_MONITORS_TIMED_RECOVERABLE_H

#include "../result.h"
#include "../vars.h"
#include "../zones.h"

#include <vector>

/* Every successor the search found: from a state, by an input, to a state; whether keys and spacings can choose it. */
struct TimedEdges {
    std::vector<uint32_t> source;
    std::vector<uint32_t> target;
    std::vector<uint8_t> input;
    std::vector<uint8_t> chosen;
};

PropertyResult checkTimedRecoverable(const ZoneStore &store, const SystemVars &vars, const TimedEdges &edges,
                                     int inputs);

#endif
