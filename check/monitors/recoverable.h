/*
 * recoverable.h - property 11: from every state some keys lead back to the
 * lock open, the entry idle (STATE_PW_SET, no time-out pending) and every
 * alarm off. A breadth-first search backwards from those states over the
 * reversed edges of the stored graph. Its counterexample is the path to a
 * state that no keys lead back from, then the keys that lead a correct lock
 * back from any state of its normal phase, and an expect that they did.
 */
#ifndef DOORLOCK_CHECK_MONITORS_RECOVERABLE_H
#define DOORLOCK_CHECK_MONITORS_RECOVERABLE_H

#include "../explore.h"
#include "../search.h"

/* Needs the graph's full edges. */
PropertyResult checkRecoverable(const Graph &graph);

#endif
