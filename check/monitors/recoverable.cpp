/*
 * recoverable.cpp - property 11; see recoverable.h.
 */
#include "recoverable.h"

#include "../../src/Defind.h"
#include "../trace.h"

namespace {

bool isGoal(const Graph &graph, uint32_t s)
{
    const SystemVars &v = graph.vars;
    const PackedView state = graph.view(s);
    return state(v.lockState) == STATE_LOCK_OPEN && state(v.lock) == OPENED && state(v.passwordState) == STATE_PW_SET &&
           state(v.passwordTick) == -1 && state(v.alarm[0]) == OFF && state(v.alarm[1]) == OFF &&
           state(v.alarm[2]) == OFF;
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

} // namespace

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
    for (uint32_t s = 0; s < states; s++) {
        if (isGoal(graph, s)) {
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
            result.runs.push_back(graphRun(graph, s, {}));
            break;
        }
    }
    return result;
}
