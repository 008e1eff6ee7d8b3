/*
 * recoverable.h - property 11: from every state some keys lead back to the
 * lock open, the entry idle and every alarm off. The goal is decided from
 * what a person sees and did, never from the controllers' own state: the
 * locking device and the three alarm channels (outputs), the observer's
 * normal phase and no entry running (monitors/pass.h). A breadth-first search backwards from those states over the
 * reversed edges of the stored graph. Its counterexample is the path to a
 * state that no keys lead back from, then the keys that lead a correct lock
 * back from any state of its normal phase, and an expect that they did.
 */
#ifndef DOORLOCK_CHECK_MONITORS_RECOVERABLE_H
#define DOORLOCK_CHECK_MONITORS_RECOVERABLE_H

#include "../explore.h"
#include "../result.h"
#include "../vars.h"

/* The goal in a stored state (either search's): its outputs and its observer's bits. */
bool recoverableGoal(const SystemVars &vars, const PackedState &state);

/* Needs the graph's full edges. */
PropertyResult checkRecoverable(const Graph &graph);

#endif
