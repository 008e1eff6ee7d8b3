/*
 * timed_recovery.h - recovery requirements (`from every state, keys can
 * make [p] hold`) on the timed search's states, whatever the spacings:
 * lock.req's `recoverable` (property 11) and those of the files.
 *
 * The keys and the spacings are chosen. The search marks each successor it
 * found with the requirements whose prop held on its pass. A symbolic state
 * is recoverable when a key makes the prop hold, or leads to a recoverable
 * state, from a part of the pass that every point of its set reaches by
 * some spacing (and whose lowest and highest runs agree); when for some key
 * every pass, whatever the spacing, makes the prop hold or leads to a
 * recoverable state; or when a state whose set holds its set is
 * recoverable. Found backwards from the passes that make the prop hold, so
 * every state shown has, for each of its points, keys and spacings that
 * make it hold; a state not shown is reported as not shown (`not checked`),
 * not as a violation: its way might need spacings chosen point by point.
 */
#ifndef DOORLOCK_CHECK_REQUIREMENTS_TIMED_RECOVERY_H
#define DOORLOCK_CHECK_REQUIREMENTS_TIMED_RECOVERY_H

#include "../result.h"
#include "../zones.h"

#include <vector>

/* The most recovery requirements one search marks its successors for: a bit each. */
const int MOST_TIMED_RECOVERIES = 8;

/*
 * Every successor the search found: from a state, by an input, to a state;
 * whether keys and spacings can choose it; the recovery requirements whose
 * prop held on its pass (bit i: the i-th).
 */
struct TimedEdges {
    std::vector<uint32_t> source;
    std::vector<uint32_t> target;
    std::vector<uint8_t> input;
    std::vector<uint8_t> chosen;
    std::vector<uint8_t> goals;
};

/* The verdict of the recovery requirement whose bit in the edges' goals is goal. */
PropertyResult checkTimedRecovery(const ZoneStore &store, const TimedEdges &edges, int inputs, int goal);

#endif
