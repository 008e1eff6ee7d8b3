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
#include "derived.h"
#include "observer.h"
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
 * Decides each requirement on the timed search's runs (one result per
 * requirement, in order), all in one walk where their clocks fit; `not
 * checked` wherever it cannot decide exactly.
 */
void decideTimedRequirements(const TimedWalkInput &input, const std::vector<const Requirement *> &requirements,
                             std::vector<PropertyResult> &results);

/* Why the walk cannot decide the requirement exactly; empty when it can. */
std::string walkUnsupported(const TimedTrace &trace, const Requirement &requirement);

/* A prop of the requirement reads what the sets of ages do not keep (a stamp's value, the count): why; else empty. */
std::string propsUnreadable(const TimedTrace &trace, const Requirement &requirement);

/*
 * A prop of the requirement names the derived term countMinusOne: its
 * observer steps apart on a pass's run at the count -1, even where that run
 * did what the ordinary one did (which the search joins into one successor).
 */
bool readsCountMinusOne(const Requirement &requirement);

/*
 * One run of a pass as its props read it: the variables before and after
 * it (each timer stamp as whether it runs and whether the pass started it,
 * all the sets of ages keep of it), its key, the entry observer.
 */
struct RunRead {
    SharedSnapshot before, after;
    DerivedPass derived;
};
void readRun(const TimedPassContext &context, const PassStart &start, const PassResult &run, int taken, RunRead &read);

/*
 * A break (result violated, its first run the break's description and
 * expect) on the path as a run with whole-ms spacings, confirmed on the
 * real loop; else not checked, with why.
 */
void showBreak(const TimedTrace &trace, const Requirement &requirement, const std::vector<WalkPass> &path,
               const int32_t *bounds, PropertyResult &result);

#endif
