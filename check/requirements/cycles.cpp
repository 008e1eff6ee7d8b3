/*
 * cycles.cpp - cycles of a graph of edge lists; see cycles.h.
 */
#include "cycles.h"

#include <algorithm>

namespace {

/* Tarjan's bookkeeping, one entry a state. */
struct Components {
    std::vector<uint32_t> index, low;
    std::vector<uint64_t> next; /* the next edge to follow from the state */
    std::vector<uint8_t> onStack;
    std::vector<uint32_t> stack, call;
    uint32_t counter = 0;
};

/* State v seen for the first time: numbered, on the stack, its edges to follow from firstEdge. */
void visit(Components &c, uint32_t v, uint64_t firstEdge)
{
    c.index[v] = c.low[v] = c.counter++;
    c.next[v] = firstEdge;
    c.stack.push_back(v);
    c.onStack[v] = 1;
    c.call.push_back(v);
}

} // namespace

uint32_t stateOnCycle(const EdgeLists &graph)
{
    const uint32_t n = static_cast<uint32_t>(graph.first.size() - 1);
    Components c;
    c.index.assign(n, NO_CYCLE_STATE);
    c.low.assign(n, 0);
    c.next.assign(n, 0);
    c.onStack.assign(n, 0);
    for (uint32_t root = 0; root < n; root++) {
        if (c.index[root] != NO_CYCLE_STATE) {
            continue;
        }
        visit(c, root, graph.first[root]);
        while (!c.call.empty()) {
            const uint32_t v = c.call.back();
            if (c.next[v] < graph.first[v + 1]) {
                const uint32_t w = graph.target[c.next[v]++];
                if (w == NO_CYCLE_STATE) {
                    continue;
                }
                if (w == v) {
                    return v; /* a pass that leaves everything as it was, forever */
                }
                if (c.index[w] == NO_CYCLE_STATE) {
                    visit(c, w, graph.first[w]);
                } else if (c.onStack[w] != 0) {
                    c.low[v] = std::min(c.low[v], c.index[w]);
                }
                continue;
            }
            c.call.pop_back();
            if (!c.call.empty()) {
                c.low[c.call.back()] = std::min(c.low[c.call.back()], c.low[v]);
            }
            if (c.low[v] == c.index[v]) {
                if (c.stack.back() != v) {
                    return v; /* a component of more than one state */
                }
                c.stack.pop_back();
                c.onStack[v] = 0;
            }
        }
    }
    return NO_CYCLE_STATE;
}

std::vector<uint64_t> cycleThrough(const EdgeLists &graph, uint32_t x)
{
    const size_t n = graph.first.size() - 1;
    const uint64_t none = ~0ull;
    std::vector<uint64_t> via(n, none); /* the edge a state was first reached by */
    std::vector<uint32_t> queue{x};
    for (size_t head = 0; head < queue.size(); head++) {
        const uint32_t v = queue[head];
        for (uint64_t e = graph.first[v]; e < graph.first[v + 1]; e++) {
            const uint32_t w = graph.target[e];
            if (w == NO_CYCLE_STATE || via[w] != none) {
                continue;
            }
            via[w] = e;
            if (w == x) {
                std::vector<uint64_t> cycle;
                /* Back along the edges: each edge's source is the state whose edge list holds it. */
                for (uint32_t at = x;;) {
                    const uint64_t edge = via[at];
                    cycle.push_back(edge);
                    const uint32_t from = static_cast<uint32_t>(
                        std::upper_bound(graph.first.begin(), graph.first.end(), edge) - graph.first.begin() - 1);
                    if (from == x) {
                        break;
                    }
                    at = from;
                }
                std::reverse(cycle.begin(), cycle.end());
                return cycle;
            }
            queue.push_back(w);
        }
    }
    return {};
}
