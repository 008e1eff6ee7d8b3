/*
 * timed_cycles.cpp - obligations open forever under --spacing; see
 * timed_cycles.h.
 *
 * A cycle of the walk's graph is a cycle of sets of ages: its passes can be
 * taken again and again from some point of the set it begins in, but a set
 * is convex and its ages grow along the cycle, so one turn need not end
 * where it began. What makes the repetition real is the state of the system
 * at the end of a turn: the same shared variables, each running timer the
 * same age or past every limit it is tested against (its extrapolation:
 * beyond it no test tells ages apart), the same entry observer and the same
 * observer of the requirement. Two such states do the same for ever under
 * the same keys and spacings, so from the first of them the turn's keys and
 * spacings repeat for ever with the obligation open. The run is solved for
 * enough turns that every timer can get past its limits, run on the real
 * loop, and searched for two turn ends that agree.
 */
#include "timed_cycles.h"

#include "../../sim/registry.h"
#include "cycles.h"
#include "observer.h"
#include "props.h"

#include <algorithm>

namespace {

/* The longest run tried, in passes: the turns are cut to stay within it. */
const size_t MOST_LASSO_PASSES = 4000;

/* The open edges of one requirement as lists by source, and each list entry's edge in OpenEdges. */
void edgesOf(const WalkGraph &walk, int bit, EdgeLists &lists, std::vector<uint32_t> &edgeOf)
{
    const OpenEdges &e = *walk.edges;
    lists.first.assign(static_cast<size_t>(walk.states) + 1, 0);
    for (size_t i = 0; i < e.from.size(); i++) {
        if ((e.members[i] >> bit & 1) != 0) {
            lists.first[e.from[i] + 1]++;
        }
    }
    for (size_t v = 0; v < walk.states; v++) {
        lists.first[v + 1] += lists.first[v];
    }
    lists.target.assign(lists.first.back(), NO_CYCLE_STATE);
    edgeOf.assign(lists.first.back(), 0);
    std::vector<uint64_t> fill(lists.first.begin(), lists.first.end() - 1);
    for (size_t i = 0; i < e.from.size(); i++) {
        if ((e.members[i] >> bit & 1) != 0) {
            const uint64_t at = fill[e.from[i]]++;
            lists.target[at] = e.to[i];
            edgeOf[at] = static_cast<uint32_t>(i);
        }
    }
}

/* Two ends of turns that do the same for ever: the same variables, each timer the same age or past its limits. */
bool sameFuture(const TimedTrace &trace, const RealPasses &passes, size_t a, size_t b)
{
    if (passes.ghosts[a] != passes.ghosts[b]) {
        return false;
    }
    const SharedSnapshot &x = passes.afters[a];
    const SharedSnapshot &y = passes.afters[b];
    for (int v = 0; v < SHARED_VARIABLE_COUNT; v++) {
        const bool stamp = sharedVariable(v).kind == SHARED_STAMP;
        if (!stamp && x.values[v] != y.values[v] && std::string(sharedVariable(v).name) != "tick") {
            return false;
        }
    }
    for (int t = 0; t < TIMERS; t++) {
        const int v = trace.stamps[t];
        if ((x.values[v] == -1) != (y.values[v] == -1)) {
            return false;
        }
        if (x.values[v] == -1) {
            continue;
        }
        const int64_t ageA = static_cast<uint32_t>(passes.counts[a] - static_cast<uint32_t>(x.values[v]));
        const int64_t ageB = static_cast<uint32_t>(passes.counts[b] - static_cast<uint32_t>(y.values[v]));
        const int64_t limit = trace.extrapolation[t + 1];
        if (ageA != ageB && (ageA < limit || ageB < limit)) {
            return false;
        }
    }
    return true;
}

/* The stem from start-up to x (the passes that first reached it). */
std::vector<WalkPass> stemTo(const WalkGraph &walk, uint32_t x)
{
    std::vector<WalkPass> stem;
    for (uint32_t at = x; (*walk.parent)[at] != NO_NODE; at = (*walk.parent)[at]) {
        stem.push_back((*walk.via)[at]);
    }
    std::reverse(stem.begin(), stem.end());
    return stem;
}

/* How many turns of a cycle of `passes` passes let every timer get past its limits, and two more. */
size_t turnsFor(const TimedTrace &trace, size_t stem, size_t passes)
{
    int64_t most = 0;
    for (int t = 0; t < TIMERS; t++) {
        most = std::max<int64_t>(most, trace.extrapolation[t + 1]);
    }
    uint32_t low = trace.options->spacing.front().low;
    for (const SpacingRange &range : trace.options->spacing) {
        low = std::min(low, range.low);
    }
    const int64_t turn = static_cast<int64_t>(passes) * std::max<uint32_t>(low, 1);
    const size_t wanted = static_cast<size_t>(most / turn) + 3;
    const size_t room = stem + passes >= MOST_LASSO_PASSES ? 2 : (MOST_LASSO_PASSES - stem) / passes;
    return std::max<size_t>(2, std::min(wanted, room));
}

/*
 * The real run of stem and turns: the first turn end from which one more turn
 * comes back to the same future with the obligation open all along; the
 * number of passes up to the later end, or 0 for none.
 */
size_t comesBack(const TimedTrace &trace, const Requirement &r, const CounterRun &run, const RealPasses &passes,
                 size_t stem, size_t cycle)
{
    std::vector<ObserverState> after;
    std::vector<bool> open;
    ObserverState state = observerStart(r);
    for (size_t j = 0; j < passes.afters.size(); j++) {
        const PassRead pass = realPassRead(trace, passes, j);
        const ObserverStep step = observerStep(r, state, observerProps(r, pass, run.steps[j].period));
        if (step.broke != BREAK_NONE) {
            return 0;
        }
        open.push_back(staysOpen(r, state, step.next, pass.taken >= 0));
        state = step.next;
        after.push_back(state);
    }
    for (size_t a = stem == 0 ? stem + cycle - 1 : stem - 1; a + cycle < passes.afters.size(); a += cycle) {
        const size_t b = a + cycle;
        bool allOpen = true;
        for (size_t j = a + 1; j <= b; j++) {
            allOpen = allOpen && open[j];
        }
        if (allOpen && observerStatePack(after[a]) == observerStatePack(after[b]) && sameFuture(trace, passes, a, b)) {
            return b + 1;
        }
    }
    return 0;
}

/* The run of the stem and the turns, solved, run and cut where it comes back; false with why when it does not. */
bool lassoRun(const WalkGraph &walk, const Requirement &r, const std::vector<WalkPass> &stem,
              const std::vector<WalkPass> &cycle, CounterRun &run, RealPasses &passes, std::string &why)
{
    const TimedTrace &trace = *walk.trace;
    std::vector<WalkPass> path = stem;
    const size_t turns = turnsFor(trace, stem.size(), cycle.size());
    for (size_t k = 0; k < turns; k++) {
        path.insert(path.end(), cycle.begin(), cycle.end());
    }
    if (!walkWitness(trace, path, walk.bounds, run, why)) {
        return false;
    }
    if (!walkRunReal(trace, run, passes)) {
        why = "its run did not run to its end on the real loop";
        return false;
    }
    const size_t end = comesBack(trace, r, run, passes, stem.size(), cycle.size());
    if (end == 0) {
        why =
            "its run on the real loop did not come back to a state it left within " + std::to_string(turns) + " turns";
        return false;
    }
    run.steps.resize(end);
    return true;
}

} // namespace

bool decideOpenCycle(const WalkGraph &walk, int bit, const Requirement &r, PropertyResult &result)
{
    EdgeLists lists;
    std::vector<uint32_t> edgeOf;
    edgesOf(walk, bit, lists, edgeOf);
    const uint32_t x = stateOnCycle(lists);
    if (x == NO_CYCLE_STATE) {
        return false;
    }
    const OpenEdges &e = *walk.edges;
    std::vector<WalkPass> cycle;
    for (const uint64_t at : cycleThrough(lists, x)) {
        cycle.push_back(e.passes[edgeOf[at]]);
    }
    const Prop &awaited = r.pattern == PATTERN_EXISTENCE ? r.p : r.q;
    CounterRun run;
    RealPasses passes;
    std::string why;
    if (cycle.empty() || !lassoRun(walk, r, stemTo(walk, x), cycle, run, passes, why)) {
        result.verdict = VERDICT_NOT_CHECKED;
        result.note = "a cycle of sets of ages keeps " + awaited.text + " waiting, but " +
                      (why.empty() ? "no whole-millisecond spacings give the outcomes of its tests" : why);
        result.runs.clear();
        return true;
    }
    propExpect(awaited, realPassRead(*walk.trace, passes, run.steps.size() - 1), true, run.expectName, run.expectValue);
    result.verdict = VERDICT_VIOLATED;
    result.note =
        (cycle.size() == 1 ? std::string("the last pass") : "the last " + std::to_string(cycle.size()) + " passes") +
        " can repeat forever and " + awaited.text + " never holds" + (r.unlessKey ? " (they take no key)" : "") +
        " (confirmed on the real loop: they come back to the state they began in)";
    result.runs.assign(1, run);
    return true;
}
