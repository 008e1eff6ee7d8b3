/*
 * trace.cpp - counterexamples from the stored graph; see trace.h.
 */
#include "trace.h"

// The period is looked up in the options' periods by the action's period index; an action whose
// key is negative gives a pass with no key pressed.
CounterStep graphStep(const Graph &graph, uint32_t how)
{
    CounterStep step;
    step.period = graph.options->periods[static_cast<size_t>(graph.periodOf(how))];
    const int pressed = graph.keyOf(how);
    if (pressed >= 0) {
        step.keys.push_back(pressed);
    }
    return step;
}

// The stored path's actions come first, so the run replays start-up to the state and then the
// further actions in the given order.
CounterRun graphRun(const Graph &graph, uint32_t state, const std::vector<uint32_t> &more)
{
    CounterRun run;
    for (uint32_t how : storePathTo(graph.store, state)) {
        run.steps.push_back(graphStep(graph, how));
    }
    for (uint32_t how : more) {
        run.steps.push_back(graphStep(graph, how));
    }
    return run;
}

bool graphLastPass(const Graph &graph, const CounterRun &run, uint32_t &source, uint32_t &how)
{
    uint32_t at = 0;
    for (size_t i = 0; i < run.steps.size(); i++) {
        const CounterStep &step = run.steps[i];
        bool found = false;
        // The first action whose key (none, or exactly one) and period match the step is taken, so
        // two actions alike in both are never told apart.
        for (uint32_t a = 0; a < static_cast<uint32_t>(graph.actions) && !found; a++) {
            const int pressed = graph.keyOf(a);
            const bool sameKeys = step.keys.empty() ? pressed < 0 : step.keys.size() == 1 && step.keys[0] == pressed;
            if (sameKeys && graphStep(graph, a).period == step.period) {
                found = true;
                source = at;
                how = a;
            }
        }
        // A step no action matches, a graph without full edges, or an edge not yet searched ends
        // the replay with false.
        if (!found || !graph.fullEdges || !graph.searched(source, how)) {
            return false;
        }
        at = graph.edgeTarget[graph.edge(source, how)];
    }
    return !run.steps.empty();
}
