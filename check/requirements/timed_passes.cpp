/*
 * timed_passes.cpp - requirements decided on each pass of the timed search;
 * see timed_passes.h.
 */
#include "timed_passes.h"

#include "props.h"

// Decides each pass-by-pass requirement on this one pass alone: the observer is started fresh, so
// a break needs nothing from earlier passes. A member stays broken at its first break and is
// skipped on every later pass.
void passMembersStep(const TimedPassContext &context, const PassStart &start, const PassResult &run, uint32_t source,
                     const WalkPass &how, std::vector<PassMember> &members)
{
    const int taken = context.trace->inputKeys[how.input];
    RunRead read;
    bool readYet = false;
    // PassRead holds a graph reference, but with both snapshots set, valueBefore and valueAfter
    // never read the graph, so an empty one serves.
    static const Graph none;
    for (PassMember &m : members) {
        if (m.broke) {
            continue;
        }
        // The run is read once per pass, and not at all when every member has already broken.
        if (!readYet) {
            readRun(context, start, run, taken, read);
            readYet = true;
        }
        // Built in field order: no states, the key taken, the derived terms already read
        // (derivedRead true), and the variables before and after from the snapshots; countMinusOne
        // stays false.
        const PassRead pass{none, 0, 0, taken, read.derived, true, &read.before, &read.after};
        const ObserverStep out = observerStep(*m.r, observerStart(*m.r), observerProps(*m.r, pass, 0));
        m.result.checked++;
        m.scopeMet = m.scopeMet || out.scope;
        m.triggerMet = m.triggerMet || out.trigger;
        // The break's source state and pass are kept so that passMembersDecide can rebuild the
        // path to it.
        if (out.broke != BREAK_NONE) {
            m.broke = true;
            m.source = source;
            m.how = how;
            m.result.verdict = VERDICT_VIOLATED;
            CounterRun shown;
            describeBreak(*m.r, out.broke, pass, m.result, shown);
            m.result.runs.assign(1, shown);
        }
    }
}

// A bit for each recovery requirement, bit i for recoveries[i], set when its p holds after the
// pass. It is 0 when there are no recoveries, or when the input names a key but the pass took
// none.
uint8_t recoveryGoals(const TimedPassContext &context, const PassStart &start, const PassResult &run, int input,
                      const std::vector<const Requirement *> &recoveries)
{
    const int keyOf = context.trace->inputKeys[static_cast<size_t>(input)];
    if (recoveries.empty() || (keyOf >= 0 && run.taken < 0)) {
        return 0;
    }
    RunRead read;
    readRun(context, start, run, keyOf, read);
    static const Graph none;
    const PassRead pass{none, 0, 0, keyOf, read.derived, true, &read.before, &read.after};
    uint8_t goals = 0;
    for (size_t i = 0; i < recoveries.size(); i++) {
        goals = static_cast<uint8_t>(goals | (propHolds(recoveries[i]->p, pass) ? 1u << i : 0u));
    }
    return goals;
}

namespace {

/* The search's passes from start-up to the state, then the break's own. */
std::vector<WalkPass> searchPath(const TimedPassContext &context, const ZoneStore &store, const PassMember &m)
{
    // Starts with the break's own pass, then walks parent links back to start-up. Reversing gives
    // start-up first and the break last.
    std::vector<WalkPass> path{m.how};
    for (uint32_t at = m.source; store.nodes[at].parent != NO_NODE; at = store.nodes[at].parent) {
        const ZoneNode &node = store.nodes[at];
        WalkPass pass;
        pass.cells = viaSplit(node.via);
        pass.input = static_cast<uint8_t>(viaInput(node.via));
        pass.range = static_cast<uint8_t>(viaRange(node.via));
        pass.run = static_cast<uint8_t>(viaRun(node.via));
        pass.started = node.started;
        pass.runningAfter = static_cast<uint8_t>(timedRunning(context, node.q));
        path.push_back(pass);
    }
    return std::vector<WalkPass>(path.rbegin(), path.rend());
}

} // namespace

// Members that never broke get a vacuity verdict from whether their scope or trigger was ever met.
// Broken ones are shown along the search's path.
void passMembersDecide(const TimedPassContext &context, const ZoneStore &store, std::vector<PassMember> &members)
{
    const TimedTrace &trace = *context.trace;
    const int32_t noBounds[DBM_MAX_SIZE] = {};
    for (PassMember &m : members) {
        PropertyResult &result = m.result;
        result.where = "symbolic transitions";
        if (!m.broke) {
            vacuityResult(*m.r, m.scopeMet, m.triggerMet, result);
            continue;
        }
        showBreak(trace, *m.r, searchPath(context, store, m), noBounds, result);
    }
}

// Keeps three parallel lists. For each planned requirement, its index in passMembers, its index in
// recoveries, or -1 in each. A recovery past MOST_TIMED_RECOVERIES falls to the walk.
void timedPlanAdd(TimedPlan &plan, const TimedTrace &trace, const Requirement *r)
{
    const bool onPass = passByPass(*r) && walkUnsupported(trace, *r).empty();
    const bool recovery = r->pattern == PATTERN_RECOVERABLE && propsUnreadable(trace, *r).empty() &&
                          plan.recoveries.size() < static_cast<size_t>(MOST_TIMED_RECOVERIES);
    plan.planned.push_back(r);
    plan.onPass.push_back(onPass ? static_cast<int>(plan.passMembers.size()) : -1);
    plan.recovery.push_back(recovery ? static_cast<int>(plan.recoveries.size()) : -1);
    if (onPass) {
        plan.passMembers.emplace_back();
        plan.passMembers.back().r = r;
        plan.passMembersReadMinusOne = plan.passMembersReadMinusOne || readsCountMinusOne(*r);
    }
    if (recovery) {
        plan.recoveries.push_back(r);
    }
}

// Results keep the planned order. For example, planned [A pass, B walk, C recovery, D walk] gives
// walked [B, D]. A comes from passMembers[0], B from walkResults[0], C from checkTimedRecovery
// with 0, and D from walkResults[1].
std::vector<PropertyResult> timedPlanDecide(TimedPlan &plan, const TimedWalkInput &input, const TimedEdges &edges)
{
    passMembersDecide(*input.context, *input.store, plan.passMembers);
    std::vector<const Requirement *> walked;
    for (size_t i = 0; i < plan.planned.size(); i++) {
        if (plan.onPass[i] < 0 && plan.recovery[i] < 0) {
            walked.push_back(plan.planned[i]);
        }
    }
    std::vector<PropertyResult> walkResults;
    decideTimedRequirements(input, walked, walkResults);
    std::vector<PropertyResult> results;
    const int inputs = static_cast<int>(input.context->trace->inputKeys.size());
    for (size_t i = 0, next = 0; i < plan.planned.size(); i++) {
        if (plan.onPass[i] >= 0) {
            results.push_back(plan.passMembers[static_cast<size_t>(plan.onPass[i])].result);
        } else if (plan.recovery[i] >= 0) {
            results.push_back(checkTimedRecovery(*input.store, edges, inputs, plan.recovery[i]));
        } else {
            results.push_back(walkResults[next++]);
        }
    }
    return results;
}
