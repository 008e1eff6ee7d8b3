/*
 * timed_passes.h - requirements that the timed search (--spacing) decides
 * on each pass it runs, with no walk of their own: those whose observer
 * keeps nothing from one pass to the next (passByPass, observer.h), so that
 * the product with the search's sets is the search itself. A break becomes a run along the search's path to
 * the pass, with whole-millisecond spacings, confirmed on the real loop as
 * the walk's are (timed_walk.h).
 */
#ifndef DOORLOCK_CHECK_REQUIREMENTS_TIMED_PASSES_H
#define DOORLOCK_CHECK_REQUIREMENTS_TIMED_PASSES_H

#include "../result.h"
#include "../timed_pass.h"
#include "../zones.h"
#include "requirement.h"
#include "timed_recovery.h"
#include "timed_walk.h"

#include <vector>

/* A requirement decided on the search's passes. */
struct PassMember {
    const Requirement *r = nullptr;
    PropertyResult result;
    bool scopeMet = false;
    bool triggerMet = false;
    bool broke = false;
    uint32_t source = 0; /* where it broke: the state the pass ran from, and the pass */
    WalkPass how;
};

/*
 * Every member on one run of a pass of the search from state source (how:
 * the part's cells and range, the input, the run).
 */
void passMembersStep(const TimedPassContext &context, const PassStart &start, const PassResult &run, uint32_t source,
                     const WalkPass &how, std::vector<PassMember> &members);

/*
 * The recovery requirements whose prop holds on one run of a pass (bit i:
 * the i-th), where the pass took its key (or none was pressed).
 */
uint8_t recoveryGoals(const TimedPassContext &context, const PassStart &start, const PassResult &run, int input,
                      const std::vector<const Requirement *> &recoveries);

/* Each member's verdict once the search is over: a break as a run on the search's path, confirmed on the real loop. */
void passMembersDecide(const TimedPassContext &context, const ZoneStore &store, std::vector<PassMember> &members);

/*
 * The requirements the timed search decides, each the way its shape allows:
 * on each pass (passMembers), backwards from the successors (recoveries), or
 * by the walk after the search.
 */
struct TimedPlan {
    std::vector<const Requirement *> planned;
    std::vector<int> onPass;   /* per planned one: its place in passMembers, else -1 */
    std::vector<int> recovery; /* per planned one: its place in recoveries, else -1; -1 in both: the walk's */
    std::vector<PassMember> passMembers;
    std::vector<const Requirement *> recoveries;
    bool passMembersReadMinusOne = false; /* one reads countMinusOne: a run at -1 is stepped apart */
};

void timedPlanAdd(TimedPlan &plan, const TimedTrace &trace, const Requirement *requirement);

/* Every planned requirement's verdict, in order, once the search is over (edges: its successors, for recovery). */
std::vector<PropertyResult> timedPlanDecide(TimedPlan &plan, const TimedWalkInput &input, const TimedEdges &edges);

#endif
