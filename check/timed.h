/*
 * timed.h - the timed search: every state of the lock for every spacing of
 * its passes in the ranges of --spacing at once, the timers' ages held as
 * sets (difference-bound matrices) instead of one value each; see
 * docs/checker.md, "Every spacing at once".
 */
#ifndef DOORLOCK_CHECK_TIMED_H
#define DOORLOCK_CHECK_TIMED_H

#include "options.h"
#include "result.h"

/* Runs the whole check with options.spacing (not empty) instead of options.periods. */
void runTimedCheck(const CheckOptions &options, CheckReport &report);

#endif
