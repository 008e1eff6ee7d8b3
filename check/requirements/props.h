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

/*
 * Each stored state's variables as a prop reads them after a pass
 * (storedValue, a stamp's as STAMP_STARTED where the pass started it), one
 * byte a variable, READABLE_NOT_KEPT for what a byte cannot hold (the
 * count): decoded once, so that the many props read on every edge unpack
 * no state. Kept in the graph (Graph::readable).
 */
const int8_t READABLE_NOT_KEPT = -128;
void graphReadablePrepare(Graph &graph);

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
        if (beforeValues != nullptr) {
            return beforeValues->values[variable];
        }
        /* A stamp started in the pass reads as started only after it: before the pass it ran. */
        const int value = stored(before, variable, false);
        return value == STAMP_STARTED ? STAMP_RUNS : value;
    }
    int valueAfter(int variable) const
    {
        return afterValues != nullptr ? afterValues->values[variable] : stored(after, variable, true);
    }
    /* From the graph's table of what props read (graphReadablePrepare), where it has the variable. */
    int stored(uint32_t state, int variable, bool isAfter) const
    {
        if (!graph.readable.empty()) {
            const int8_t value =
                graph.readable[static_cast<size_t>(state) * SHARED_VARIABLE_COUNT + static_cast<size_t>(variable)];
            if (value != READABLE_NOT_KEPT) {
                return value;
            }
        }
        return storedValue(graph, state, variable, isAfter);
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
