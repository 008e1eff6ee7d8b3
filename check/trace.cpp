/*
 * trace.cpp - counterexamples from the stored graph; see trace.h.
 */
#include "trace.h"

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

PropertyResult passFindingResult(const Graph &graph, const PassFindings::First &first)
{
    PropertyResult result;
    if (!first.found) {
        return result;
    }
    result.verdict = VERDICT_VIOLATED;
    result.note = first.note;
    CounterRun run = graphRun(graph, first.source, {first.how});
    run.expectName = first.expectName;
    run.expectValue = first.expectValue;
    result.runs.push_back(run);
    return result;
}
