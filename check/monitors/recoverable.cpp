/*
 * recoverable.cpp - the goal of property 11 for the timed search; see
 * recoverable.h.
 */
#include "recoverable.h"

#include "../../src/Defind.h"
#include "pass.h"

#include <array>

namespace {

/*
 * The goal, one condition each, as a person sees it: the locking device
 * open and every alarm channel off (outputs), and, from the observer, the
 * password set and no entry running (so no time-out pending).
 */
struct GoalCondition {
    int index; /* the output, or -1 for the observer's entry */
    int wanted;
};

std::array<GoalCondition, 5> goalConditions(const SystemVars &v)
{
    return {{{v.lock, OPENED}, {v.alarm[0], OFF}, {v.alarm[1], OFF}, {v.alarm[2], OFF}, {-1, 0}}};
}

bool entryIdle(const PackedState &state)
{
    const Observer observer = observerUnpack(stateBitsGet(state, stateRegistryBits(), OBSERVER_BITS));
    return observer.normalPhase() && observer.entryDigits == 0;
}

/* The first condition of the goal the state misses, or null. */
const GoalCondition *goalMissed(const std::array<GoalCondition, 5> &goal, const PackedState &state)
{
    for (const GoalCondition &condition : goal) {
        const bool met =
            condition.index < 0 ? entryIdle(state) : stateValue(state, condition.index, 0) == condition.wanted;
        if (!met) {
            return &condition;
        }
    }
    return nullptr;
}

} // namespace

bool recoverableGoal(const SystemVars &vars, const PackedState &state)
{
    return goalMissed(goalConditions(vars), state) == nullptr;
}
