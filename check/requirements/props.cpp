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

/* A term (no operator) on the pass. */
bool termHolds(const PropNode &node, const PassRead &pass)
{
    switch (node.op) {
    case PROP_TRUE:
        return true;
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
    default:
        return false;
    }
}

// NOLINTNEXTLINE(misc-no-recursion): a prop's tree is at most REQUIREMENT_PROP_NODES_MAX nodes deep
bool nodeHolds(const Prop &prop, int index, const PassRead &pass)
{
    const PropNode &node = prop.nodes[static_cast<size_t>(index)];
    switch (node.op) {
    case PROP_NOT:
        return !nodeHolds(prop, node.left, pass);
    case PROP_AND:
        return nodeHolds(prop, node.left, pass) && nodeHolds(prop, node.right, pass);
    case PROP_OR:
        return nodeHolds(prop, node.left, pass) || nodeHolds(prop, node.right, pass);
    default:
        return termHolds(node, pass);
    }
}

/*
 * The steps of node `index`, entered when it is read, going on to onTrue or
 * onFalse with its value: a term is a step; `a and b` reads a, then b only
 * where a holds; `a or b` reads b only where a does not; `not a` swaps the
 * two ways on. So the steps read the terms the tree would, in its order.
 */
// NOLINTNEXTLINE(misc-no-recursion): a prop's tree is at most REQUIREMENT_PROP_NODES_MAX nodes deep
int nodeSteps(const Prop &prop, int index, int onTrue, int onFalse)
{
    const PropNode &node = prop.nodes[static_cast<size_t>(index)];
    switch (node.op) {
    case PROP_TRUE:
        return onTrue;
    case PROP_FALSE:
        return onFalse;
    case PROP_NOT:
        return nodeSteps(prop, node.left, onFalse, onTrue);
    case PROP_AND:
        return nodeSteps(prop, node.left, nodeSteps(prop, node.right, onTrue, onFalse), onFalse);
    case PROP_OR:
        return nodeSteps(prop, node.left, onTrue, nodeSteps(prop, node.right, onTrue, onFalse));
    default:
        prop.steps.steps.push_back(PropStep{node, onTrue, onFalse});
        return static_cast<int>(prop.steps.steps.size()) - 1;
    }
}

/* The prop's steps, made at its first read. */
const PropSteps &stepsOf(const Prop &prop)
{
    if (!prop.steps.made) {
        prop.steps.steps.clear();
        prop.steps.first = nodeSteps(prop, prop.root, PROP_STEP_TRUE, PROP_STEP_FALSE);
        prop.steps.made = true;
    }
    return prop.steps;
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

void graphReadablePrepare(Graph &graph)
{
    const size_t states = graph.states();
    graph.readable.assign(states * SHARED_VARIABLE_COUNT, READABLE_NOT_KEPT);
    for (int variable = 0; variable < SHARED_VARIABLE_COUNT; variable++) {
        if (sharedVariable(variable).kind == SHARED_COUNT) {
            continue; /* the count of a state, which a byte cannot hold (and no prop may read) */
        }
        for (uint32_t s = 0; s < states; s++) {
            const int value = storedValue(graph, s, variable, true);
            if (value > READABLE_NOT_KEPT && value <= INT8_MAX) {
                graph.readable[static_cast<size_t>(s) * SHARED_VARIABLE_COUNT + static_cast<size_t>(variable)] =
                    static_cast<int8_t>(value);
            }
        }
    }
}

PassRead passRead(const Graph &graph, uint32_t s, uint32_t how)
{
    int taken = graph.keyOf(how);
    if (taken >= 0 && taken <= 9 &&
        (graph.readable.empty() ? graph.value(s, graph.vars.cover)
                                : graph.readable[static_cast<size_t>(s) * SHARED_VARIABLE_COUNT +
                                                 static_cast<size_t>(graph.vars.cover)]) == CLOSED) {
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
    if (!prop.present()) {
        return true;
    }
    const PropSteps &steps = stepsOf(prop);
    int at = steps.first;
    while (at >= 0) {
        const PropStep &step = steps.steps[static_cast<size_t>(at)];
        at = termHolds(step.term, pass) ? step.onTrue : step.onFalse;
    }
    return at == PROP_STEP_TRUE;
}

bool propExpect(const Prop &prop, const PassRead &pass, bool wanted, std::string &name, int &value)
{
    return prop.present() && nodeHolds(prop, prop.root, pass) != wanted &&
           nodeExpect(prop, prop.root, pass, wanted, false, name, value);
}
