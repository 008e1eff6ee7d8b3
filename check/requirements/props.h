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

    int valueBefore(int variable) const
    {
        return beforeValues != nullptr ? beforeValues->values[variable] : graph.value(before, variable);
    }
    int valueAfter(int variable) const
    {
        return afterValues != nullptr ? afterValues->values[variable] : graph.value(after, variable);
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
