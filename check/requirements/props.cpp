/*
 * props.cpp - props read on a pass; see props.h.
 */
#include "props.h"

#include "../../sim/registry.h"
#include "../../src/Defind.h"

namespace {

bool compareHolds(int compare, int actual, int value)
{
    switch (compare) {
    case COMPARE_EQ:
        return actual == value;
    case COMPARE_NE:
        return actual != value;
    case COMPARE_LT:
        return actual < value;
    case COMPARE_LE:
        return actual <= value;
    case COMPARE_GT:
        return actual > value;
    default:
        return actual >= value;
    }
}

/* The derived terms' inputs of the pass, read once. */
const DerivedPass &derivedOf(const PassRead &pass)
{
    if (!pass.derivedRead) {
        const Graph &graph = pass.graph;
        DerivedPass &derived = pass.derived;
        derived.before =
            observerUnpack(stateBitsGet(graph.store.states[pass.before], graph.observerOffset, OBSERVER_BITS));
        derived.after =
            observerUnpack(stateBitsGet(graph.store.states[pass.after], graph.observerOffset, OBSERVER_BITS));
        derived.taken = pass.taken;
        derived.lockBefore = graph.value(pass.before, graph.vars.lock);
        derived.countMinusOne = pass.countMinusOne;
        for (int i = 0; i < PASSWORD_DIGITS; i++) {
            derived.passwordBefore[i] = graph.value(pass.before, graph.vars.password[i]);
        }
        pass.derivedRead = true;
    }
    return pass.derived;
}

// NOLINTNEXTLINE(misc-no-recursion): a prop's tree is at most REQUIREMENT_PROP_NODES_MAX nodes deep
bool nodeHolds(const Prop &prop, int index, const PassRead &pass)
{
    const PropNode &node = prop.nodes[static_cast<size_t>(index)];
    switch (node.op) {
    case PROP_TRUE:
        return true;
    case PROP_FALSE:
        return false;
    case PROP_COMPARE:
        return compareHolds(node.compare, pass.valueAfter(node.variable), node.value);
    case PROP_BECOMES:
        return pass.valueAfter(node.variable) == node.value && pass.valueBefore(node.variable) != node.value;
    case PROP_CHANGES:
        return pass.valueAfter(node.variable) != pass.valueBefore(node.variable);
    case PROP_PRESSED:
        return pass.taken == node.value;
    case PROP_ANY_KEY:
        return pass.taken >= 0;
    case PROP_NO_KEY:
        return pass.taken < 0;
    case PROP_DERIVED:
        return derivedTermHolds(node.value, derivedOf(pass));
    case PROP_NOT:
        return !nodeHolds(prop, node.left, pass);
    case PROP_AND:
        return nodeHolds(prop, node.left, pass) && nodeHolds(prop, node.right, pass);
    default:
        return nodeHolds(prop, node.left, pass) || nodeHolds(prop, node.right, pass);
    }
}

/* The other value of a two-valued variable (a level, a flag), or -1. */
int otherValue(int variable, int value)
{
    const int kind = sharedVariable(variable).kind;
    return kind == SHARED_LEVEL || kind == SHARED_FLAG ? 1 - value : -1;
}

/*
 * An expect that fails because node `index` does not come out as `wanted` (it
 * does not). With changedOnly, only a term about what this pass changed
 * ("becomes", "changes") is taken: of the operands that decide a conjunction or a
 * disjunction, that one tells this run from a correct one best.
 */
// NOLINTNEXTLINE(misc-no-recursion): a prop's tree is at most REQUIREMENT_PROP_NODES_MAX nodes deep
bool nodeExpect(const Prop &prop, int index, const PassRead &pass, bool wanted, bool changedOnly, std::string &name,
                int &value)
{
    const PropNode &node = prop.nodes[static_cast<size_t>(index)];
    if (node.op == PROP_NOT) {
        return nodeExpect(prop, node.left, pass, !wanted, changedOnly, name, value);
    }
    if (node.op == PROP_AND || node.op == PROP_OR) {
        /* A conjunction wanted true fails by a false operand; a disjunction wanted false by a true one. */
        for (const bool changed : {true, changedOnly}) {
            for (const int operand : {node.left, node.right}) {
                if (nodeHolds(prop, operand, pass) != wanted &&
                    nodeExpect(prop, operand, pass, wanted, changed, name, value)) {
                    return true;
                }
            }
        }
        return false;
    }
    if (node.op == PROP_CHANGES) {
        /* A change that must not happen: the value before the pass is the one wanted after it (a stamp's, read
           only as running or not, is no value an expect can name). */
        if (wanted || sharedVariable(node.variable).kind == SHARED_STAMP) {
            return false;
        }
        name = sharedVariable(node.variable).name;
        value = pass.valueBefore(node.variable);
        return true;
    }
    const bool equal = node.op == PROP_BECOMES || (node.op == PROP_COMPARE && node.compare == COMPARE_EQ);
    const bool notEqual = node.op == PROP_COMPARE && node.compare == COMPARE_NE;
    if ((!equal && !notEqual) || (changedOnly && node.op != PROP_BECOMES)) {
        return false;
    }
    /* The expect states what the term wanted: its value, or the other one of two. */
    const int now = pass.valueAfter(node.variable);
    const bool wantEqual = equal == wanted;
    const int wantedValue = wantEqual ? node.value : otherValue(node.variable, node.value);
    if (wantedValue < 0 || wantedValue == now) {
        return false; /* a "becomes" wanted that failed only by the value before: no expect after the pass says it */
    }
    name = sharedVariable(node.variable).name;
    value = wantedValue;
    return true;
}

} // namespace

int storedStamp(const Graph &graph, uint32_t state, int variable, bool isAfter)
{
    /* Read at a count far from 0 and -1: idle reads -1, a running timer the count less its age (-1 to the clip). */
    const uint32_t at = 0x40000000u;
    const int value = stateValue(graph.store.states[state], variable, at);
    if (value == -1) {
        return STAMP_IDLE;
    }
    return isAfter && value >= static_cast<int>(at) ? STAMP_STARTED : STAMP_RUNS;
}

PassRead passRead(const Graph &graph, uint32_t s, uint32_t how)
{
    int taken = graph.keyOf(how);
    if (taken >= 0 && taken <= 9 && graph.value(s, graph.vars.cover) == CLOSED) {
        taken = -1;
    }
    const uint32_t after = graph.edgeTarget[graph.edge(s, how)];
    /* The count the search ran the pass at (explore.cpp): the first pass at --start, each other its spacing on. */
    const uint32_t count =
        s == 0 ? graph.options->start
               : graph.store.count[s] + graph.options->periods[static_cast<size_t>(graph.periodOf(how))];
    return PassRead{graph, s, after, taken, DerivedPass{}, false, nullptr, nullptr, count == 0xFFFFFFFFu};
}

bool propHolds(const Prop &prop, const PassRead &pass)
{
    return !prop.present() || nodeHolds(prop, prop.root, pass);
}

bool propExpect(const Prop &prop, const PassRead &pass, bool wanted, std::string &name, int &value)
{
    return prop.present() && nodeHolds(prop, prop.root, pass) != wanted &&
           nodeExpect(prop, prop.root, pass, wanted, false, name, value);
}
