/*
 * idle_walk.cpp - a bounded response that a key ends, globally, at one
 * spacing, decided along the idle passes instead of by the walk of the
 * product (walk.cpp); see observer.h. What it decides is what observerStep
 * says for that pattern: a key ends every obligation, so an obligation lives
 * only along passes that take no key, and at one spacing the pass that takes
 * no key from a state is one pass (a digit behind the closed cover is that
 * same pass). So every obligation's fate is the chain of idle passes from
 * the state its trigger's pass left: it breaks when its response holds on
 * none of the first `due` passes of that chain, `due` the bound in passes
 * (the first whose age is the bound or more). An obligation begun while an
 * older one is open adds nothing: the older one is due first along the same
 * chain, and met by the same response. The first trigger (in the order the
 * search found the states) whose chain breaks gives a shortest run: the run
 * to its pass, then `due` idle passes.
 */
#include "idle_walk.h"
#include "../trace.h"
#include "props.h"

namespace {

const int32_t UNKNOWN = -1;

/*
 * Per state, how many idle passes from it until the first that meets q (1:
 * the next), or due + 1 when none of the first due passes does (a chain
 * that cycles without q never does): each state once.
 */
std::vector<int32_t> passesToResponse(const Graph &graph, const Requirement &r, uint32_t idle, int32_t due)
{
    const int32_t late = due + 1;
    std::vector<int32_t> distance(graph.states(), UNKNOWN);
    std::vector<uint32_t> chain;
    for (uint32_t s = 0; s < graph.states(); s++) {
        chain.clear();
        uint32_t at = s;
        while (distance[at] == UNKNOWN) {
            const PassRead pass = passRead(graph, at, idle);
            if (propHolds(r.q, pass)) {
                distance[at] = 1;
                break;
            }
            distance[at] = late; /* on the chain: back here means a cycle that never meets q */
            chain.push_back(at);
            at = pass.after;
        }
        int32_t tail = distance[at];
        for (size_t i = chain.size(); i-- > 0;) {
            tail = tail >= late ? late : tail + 1;
            distance[chain[i]] = tail;
        }
    }
    return distance;
}

} // namespace

bool decidedAlongIdlePasses(const Graph &graph, const Requirement &r)
{
    return graph.periodCount == 1 && r.scope == SCOPE_GLOBALLY && r.pattern == PATTERN_BOUNDED_RESPONSE && r.unlessKey;
}

IdleChains idleChains(const Graph &graph, const Requirement &r)
{
    IdleChains chains;
    const uint64_t spacing = graph.options->periods.front();
    chains.due = static_cast<int32_t>((static_cast<uint64_t>(r.timeMs) + spacing - 1) / spacing);
    chains.distance = passesToResponse(graph, r, graph.action(0, 0), chains.due);
    return chains;
}

bool idleTriggerBreaks(const Requirement &r, const IdleChains &chains, const PassRead &pass)
{
    return !propHolds(r.q, pass) && chains.distance[pass.after] > chains.due;
}

void idleBreak(const Graph &graph, const Requirement &r, const IdleChains &chains, uint32_t s, uint32_t how,
               PropertyResult &result)
{
    std::vector<uint32_t> actions = storePathTo(graph.store, s);
    actions.push_back(how);
    actions.insert(actions.end(), static_cast<size_t>(chains.due), graph.action(0, 0));
    breakAt(graph, r, actions, BREAK_Q_FAILS, result);
}
