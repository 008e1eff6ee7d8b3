/*
 * recoverable.h - the goal of property 11 (from every state some keys lead
 * back to the lock open, the entry idle and every alarm off) as the timed
 * search decides it (monitors/timed_recoverable.h). The goal is decided
 * from what a person sees and did, never from the controllers' own state:
 * the locking device and the three alarm channels (outputs), the observer's
 * normal phase and no entry running (monitors/pass.h). The explicit search
 * decides the property from requirements/lock.req.
 */
#ifndef DOORLOCK_CHECK_MONITORS_RECOVERABLE_H
#define DOORLOCK_CHECK_MONITORS_RECOVERABLE_H

#include "../vars.h"

/* The goal in a stored state of the timed search: its outputs and its observer's bits. */
bool recoverableGoal(const SystemVars &vars, const PackedState &state);

#endif
