/*
 * recoverable.cpp - property 11; see recoverable.h.
 */
#include "recoverable.h"

#include "../../sim/scenario.h"
#include "../../src/Defind.h"
#include "../trace.h"
#include "pass.h"
#include "response.h"

#include <array>

namespace {

/*
 * The goal, one condition each, as a person sees it: the locking device
 * open and every alarm channel off (outputs), and, from the observer, the
 * password set and no entry running (so no time-out pending). An output
 * condition has the expect that shows it unmet; the observer's has none.
 */
struct GoalCondition {
    int index; /* the output, or -1 for the observer's entry */
    const char *name;
    int wanted;
};

std::array<GoalCondition, 5> goalConditions(const SystemVars &v)
{
    return {{{v.lock, "lock", OPENED},
             {v.alarm[0], ALARM_NAMES[0], OFF},
             {v.alarm[1], ALARM_NAMES[1], OFF},
             {v.alarm[2], ALARM_NAMES[2], OFF},
             {-1, "", 0}}};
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

/* The reversed edges: the sources of state s are from[first[s]] to from[first[s + 1] - 1]. */
void reverseEdges(const Graph &graph, std::vector<uint32_t> &first, std::vector<uint32_t> &from)
{
    const uint32_t states = graph.states();
    const uint64_t edges = static_cast<uint64_t>(states) * graph.actions;
    first.assign(static_cast<size_t>(states) + 1, 0);
    for (uint64_t e = 0; e < edges; e++) {
        first[graph.edgeTarget[e] + 1]++;
    }
    for (uint32_t s = 0; s < states; s++) {
        first[s + 1] += first[s];
    }
    from.assign(edges, 0);
    std::vector<uint32_t> fill(first.begin(), first.end() - 1);
    for (uint32_t s = 0; s < states; s++) {
        for (int a = 0; a < graph.actions; a++) {
            from[fill[graph.edgeTarget[graph.edge(s, static_cast<uint32_t>(a))]]++] = s;
        }
    }
}

/*
 * The keys that lead a correct lock back from every state of its normal
 * phase: the key sensor opens the lock (and stops the auto-lock), then idle
 * passes let a running entry time out and the last alarm end.
 */
std::vector<uint32_t> recoveryAttempt(const Graph &graph)
{
    int keySensor = 0;
    while (graph.inputKeys[static_cast<size_t>(keySensor)] != SCENARIO_KEY_LEFT) {
        keySensor++;
    }
    const int32_t idle = responsePasses(ENTRY_TIMEOUT_MS + ALARM_TIMEOUT_MS, graph.options->periods[0], true) + 1;
    std::vector<uint32_t> attempt{graph.action(keySensor, 0)};
    attempt.insert(attempt.end(), static_cast<size_t>(idle), graph.action(0, 0));
    return attempt;
}

/*
 * The counterexample from a state no keys lead back from: the path to it,
 * then the recovery attempt, and an expect of the first condition of the
 * goal the attempt leaves unmet (every state reached from there misses one).
 */
CounterRun unrecoverableRun(const Graph &graph, uint32_t s)
{
    const std::vector<uint32_t> attempt = recoveryAttempt(graph);
    CounterRun run = graphRun(graph, s, attempt);
    uint32_t end = s;
    for (uint32_t how : attempt) {
        end = graph.edgeTarget[graph.edge(end, how)];
    }
    const std::array<GoalCondition, 5> goal = goalConditions(graph.vars);
    const GoalCondition *missed = goalMissed(goal, graph.store.states[end]);
    if (missed != nullptr && missed->index >= 0) {
        run.expectName = missed->name;
        run.expectValue = missed->wanted;
    }
    return run;
}

} // namespace

bool recoverableGoal(const SystemVars &vars, const PackedState &state)
{
    return goalMissed(goalConditions(vars), state) == nullptr;
}

PropertyResult checkRecoverable(const Graph &graph)
{
    PropertyResult result;
    result.where = "states";
    const uint32_t states = graph.states();
    std::vector<uint32_t> first;
    std::vector<uint32_t> from;
    reverseEdges(graph, first, from);
    std::vector<uint8_t> back(states, 0);
    std::vector<uint32_t> queue;
    const std::array<GoalCondition, 5> goal = goalConditions(graph.vars);
    for (uint32_t s = 0; s < states; s++) {
        if (goalMissed(goal, graph.store.states[s]) == nullptr) {
            back[s] = 1;
            queue.push_back(s);
        }
    }
    for (size_t head = 0; head < queue.size(); head++) {
        const uint32_t s = queue[head];
        for (uint32_t i = first[s]; i < first[s + 1]; i++) {
            if (back[from[i]] == 0) {
                back[from[i]] = 1;
                queue.push_back(from[i]);
            }
        }
    }
    result.checked = states;
    for (uint32_t s = 0; s < states; s++) {
        if (back[s] == 0) {
            result.verdict = VERDICT_VIOLATED;
            result.note = "from this state no keys lead back to the lock open, the entry idle and every alarm off";
            result.runs.push_back(unrecoverableRun(graph, s));
            break;
        }
    }
    return result;
}
