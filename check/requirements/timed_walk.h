/*
 * timed_walk.h - requirements decided by the timed search (--spacing): the
 * product of its symbolic states with the requirements' observers
 * (observer.h), each observer's discrete state joined to the lock state and
 * the age of a timed one one more clock of the sets of ages, split at the
 * requirement's bound as the timers' ages are split at their limits. The
 * walk runs no pass of its own: every pass it needs is one the search ran
 * and kept (by lock state, key, cells and timers at age 0). A break becomes
 * a run with whole-millisecond spacings, confirmed on the real loop. See
 * docs/requirements.md, "Under --spacing".
 */
#ifndef DOORLOCK_CHECK_REQUIREMENTS_TIMED_WALK_H
#define DOORLOCK_CHECK_REQUIREMENTS_TIMED_WALK_H

#include "../number_map.h"
#include "../result.h"
#include "../timed_pass.h"
#include "requirement.h"
#include "timed_walk_run.h"

#include <vector>

/* What the walk reads of a finished timed search. */
struct TimedWalkInput {
    const TimedPassContext *context = nullptr;
    const ZoneStore *store = nullptr;
    const NumberMap *knownOf = nullptr;
    const std::vector<KnownRuns> *knownRuns = nullptr;
};

/*
 * Decides each selected requirement of the options on the timed search's
 * runs (one result per requirement, in order; skipped where --property left
 * it out); `not checked` wherever it cannot decide exactly.
 */
void decideTimedRequirements(const TimedWalkInput &input, std::vector<PropertyResult> &results);

#endif
