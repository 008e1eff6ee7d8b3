/*
 * timed_recovery.cpp - recovery requirements on the timed search; see
 * timed_recovery.h.
 */
#include "timed_recovery.h"

namespace {

/* first[s]..first[s + 1] - 1 index, in order, what lists s (keys: the list's owners). */
void buckets(size_t owners, const std::vector<uint32_t> &owner, std::vector<uint32_t> &first, std::vector<uint32_t> &of)
{
    first.assign(owners + 1, 0);
    for (uint32_t o : owner) {
        first[o + 1]++;
    }
    for (size_t s = 0; s < owners; s++) {
        first[s + 1] += first[s];
    }
    of.assign(owner.size(), 0);
    std::vector<uint32_t> fill(first.begin(), first.end() - 1);
    for (uint32_t e = 0; e < owner.size(); e++) {
        of[fill[owner[e]]++] = e;
    }
}

/* The states each state covers (a covered state is recoverable when the state that covers it is), as buckets. */
void coveredBuckets(const ZoneStore &store, std::vector<uint32_t> &first, std::vector<uint32_t> &of)
{
    const size_t states = store.nodes.size();
    std::vector<uint32_t> coverer(states, 0);
    for (size_t n = 0; n < states; n++) {
        coverer[n] = store.nodes[n].coveredBy != NO_NODE ? store.nodes[n].coveredBy : static_cast<uint32_t>(n);
    }
    buckets(states, coverer, first, of);
}

} // namespace

PropertyResult checkTimedRecovery(const ZoneStore &store, const TimedEdges &edges, int inputs, int goal)
{
    PropertyResult result;
    result.where = "symbolic states";
    const size_t states = store.nodes.size();
    /* Per (state, input): the successors not yet shown recoverable. */
    std::vector<uint32_t> pending(states * static_cast<size_t>(inputs), 0);
    for (size_t e = 0; e < edges.source.size(); e++) {
        pending[static_cast<size_t>(edges.source[e]) * inputs + edges.input[e]]++;
    }
    std::vector<uint32_t> first;
    std::vector<uint32_t> into;
    buckets(states, edges.target, first, into);
    std::vector<uint32_t> coveredFirst;
    std::vector<uint32_t> covered;
    coveredBuckets(store, coveredFirst, covered);

    std::vector<uint8_t> shown(states, 0);
    std::vector<uint32_t> queue;
    auto show = [&shown, &queue](uint32_t n) {
        if (shown[n] == 0) {
            shown[n] = 1;
            queue.push_back(n);
        }
    };
    /* A successor that made the prop hold, or leads to a state shown: its source is shown when it is chosen, or
       when every successor of its input is such. */
    const auto reaches = [&](uint32_t e) {
        const uint32_t source = edges.source[e];
        if (edges.chosen[e] != 0 || --pending[static_cast<size_t>(source) * inputs + edges.input[e]] == 0) {
            show(source);
        }
    };
    for (uint32_t e = 0; e < edges.source.size(); e++) {
        if ((edges.goals[e] >> goal & 1) != 0) {
            reaches(e);
        }
    }
    for (size_t head = 0; head < queue.size(); head++) {
        const uint32_t n = queue[head];
        for (uint32_t i = first[n]; i < first[n + 1]; i++) {
            const uint32_t e = into[i];
            if ((edges.goals[e] >> goal & 1) == 0) {
                reaches(e); /* a goal's successor was counted already */
            }
        }
        for (uint32_t i = coveredFirst[n]; i < coveredFirst[n + 1]; i++) {
            show(covered[i]);
        }
    }
    result.checked = states;
    const uint64_t unshown = states - queue.size();
    if (unshown != 0) {
        result.verdict = VERDICT_NOT_CHECKED;
        result.note =
            std::to_string(unshown) +
            " symbolic states from which keys and spacings chosen for their whole set were not shown to make the "
            "prop hold";
    }
    return result;
}
