/*
 * props.h - a requirement's prop read on one pass of the stored graph: the
 * shared variables after the pass and before it, the key it took and the
 * derived terms (derived.h).
 */
#ifndef DOORLOCK_CHECK_REQUIREMENTS_PROPS_H
#define DOORLOCK_CHECK_REQUIREMENTS_PROPS_H

#include "../explore.h"
#include "derived.h"
#include "requirement.h"

#include <string>

/*
 * A variable of a stored state as a prop reads it: a timer stamp as
 * STAMP_IDLE, STAMP_RUNS or (after the pass, where the pass started it: its
 * age 0, or -1 at the count -1) STAMP_STARTED, from the age the state keeps.
 * Its value would need the count of the pass, which a state reached at
 * several counts does not have; = -1, becomes -1 and changes read the same
 * on these as on the real stamps (names.h: termUnreadable refuses the rest).
 */
const int STAMP_IDLE = -1, STAMP_RUNS = -2, STAMP_STARTED = -3;
int storedStamp(const Graph &graph, uint32_t state, int variable, bool isAfter);
inline int storedValue(const Graph &graph, uint32_t state, int variable, bool isAfter)
{
    return sharedVariable(variable).kind == SHARED_STAMP ? storedStamp(graph, state, variable, isAfter)
                                                         : graph.value(state, variable);
}

/* One pass: from state `before` by action `how` to state `after`. */
struct PassRead {
    const Graph &graph;
    uint32_t before;
    uint32_t after;
    int taken; /* the key the pass took (a row of KEY_TABLE), -1 for none */
    /* The derived terms' inputs, read from the two states when a prop first names a term on this pass. */
    mutable DerivedPass derived;
    mutable bool derivedRead;
    /* When set, the variables before and after the pass are read from these instead of the graph's states. */
    const SharedSnapshot *beforeValues = nullptr;
    const SharedSnapshot *afterValues = nullptr;
    bool countMinusOne = false; /* the pass read the count -1 (the stored graph's passes; derivedOf reads it) */

    /* The variables read from the graph's states so far (bit per variable, before and after), kept for the next prop.
     */
    mutable uint64_t readBefore = 0, readAfter = 0;
    mutable int keptBefore[SHARED_VARIABLE_COUNT] = {};
    mutable int keptAfter[SHARED_VARIABLE_COUNT] = {};

    int valueBefore(int variable) const
    {
        return beforeValues != nullptr ? beforeValues->values[variable]
                                       : kept(before, variable, false, readBefore, keptBefore);
    }
    int valueAfter(int variable) const
    {
        return afterValues != nullptr ? afterValues->values[variable]
                                      : kept(after, variable, true, readAfter, keptAfter);
    }
    int kept(uint32_t state, int variable, bool isAfter, uint64_t &read, int *values) const
    {
        const uint64_t bit = uint64_t{1} << variable;
        if ((read & bit) == 0) {
            values[variable] = storedValue(graph, state, variable, isAfter);
            read |= bit;
        }
        return values[variable];
    }
};

/*
 * The pass from s by action how; a digit behind a closed cover is the idle
 * pass (explore.cpp).
 */
PassRead passRead(const Graph &graph, uint32_t s, uint32_t how);

bool propHolds(const Prop &prop, const PassRead &pass);

/*
 * An expect that fails after the pass when the prop does not come out as
 * `wanted`, from a term of the prop that decides it: false with no expect
 * when none can say it (a key, a derived term, an order comparison).
 */
bool propExpect(const Prop &prop, const PassRead &pass, bool wanted, std::string &name, int &value);

#endif
