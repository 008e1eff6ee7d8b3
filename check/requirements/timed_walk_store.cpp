/*
 * timed_walk_store.cpp - the requirements' walk's store of states: a state
 * is kept unless a stored one of the same lock and observer states holds
 * its set; see timed_walk_state.h.
 */
#include "timed_walk_state.h"

#include "borrowed_clocks.h"

namespace {

uint64_t walkKey(const PackedState &q, const uint32_t *observers, size_t count)
{
    uint64_t hash = stateHash(q);
    for (size_t i = 0; i < count; i++) {
        hash = (hash ^ (static_cast<uint64_t>(observers[i]) + 1)) * 0x9E3779B97F4A7C15ull;
    }
    return hash;
}

/* A hash as the map's key: the one value the map keeps for "empty" is folded onto its neighbour. */
uint64_t chainKey(uint64_t hash)
{
    return hash == NumberMap::EMPTY ? hash - 1 : hash;
}

uint32_t chainHead(const NumberMap &heads, uint64_t hash)
{
    return heads.find(chainKey(hash)); /* NumberMap::NONE is NO_NODE */
}

/* The chain of the hash starts at index now. */
void chainStart(NumberMap &heads, uint64_t hash, uint32_t index)
{
    uint32_t *head = heads.valueOf(chainKey(hash));
    if (head != nullptr) {
        *head = index;
    } else {
        heads.put(chainKey(hash), index);
    }
}

bool sameState(const Walk &w, uint32_t at, const PackedState &q, const uint32_t *observers)
{
    const size_t n = w.members.size();
    if (!(w.states[at].q == q)) {
        return false;
    }
    for (size_t i = 0; i < n; i++) {
        if (w.observers[at * n + i] != observers[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

/* The waiting members whose obligation is open in these observer states, a bit each. */
uint32_t openMembers(const Walk &w, const uint32_t *observers)
{
    uint32_t bits = 0;
    for (size_t i = 0; i < w.members.size(); i++) {
        const Member &m = w.members[i];
        const ObserverState state = observerOfPacked(observers[i]);
        if (m.waiting >= 0 && !m.done && state.pending && state.phase == PHASE_OPEN) {
            bits |= 1u << m.waiting;
        }
    }
    return bits;
}

/* A pass that keeps the obligations of these waiting members open: an edge of the graph of their cycles. */
void openEdge(Walk &w, uint32_t from, uint32_t to, uint32_t members, const WalkPass &pass)
{
    w.open.from.push_back(from);
    w.open.to.push_back(to);
    w.open.members.push_back(members);
    w.open.passes.push_back(pass);
}

/*
 * Adds the state unless a stored one of the same lock and observer states
 * holds its set: an equal set is found by its hash, inclusions among the
 * live sets of the same states (live_sets.h); a stored set inside the new
 * one is covered: not expanded, as what it leads to the new one leads to.
 * Returns the state that holds the set.
 */
uint32_t walkInsert(Walk &w, const PackedState &q, const uint32_t *observers, const Dbm &set, uint32_t from,
                    const WalkPass &how)
{
    const size_t n = w.members.size();
    const uint64_t byLock = walkKey(q, observers, n);
    const uint64_t exact = byLock ^ dbmHash(set) * 0xC2B2AE3D27D4EB4Full;
    for (uint32_t at = chainHead(w.exactHead, exact); at != NO_NODE; at = w.exactNext[at]) {
        if (sameState(w, at, q, observers) && dbmEqual(w.states[at].set, set)) {
            return at;
        }
    }
    /*
     * Where a waiting obligation is open, sets are kept as they come: a set
     * inside a bigger one would join a cycle of the bigger one that no run
     * of its own takes, and the cycles that keep an obligation open must be
     * runs (timed_cycles.h).
     */
    const uint32_t index = static_cast<uint32_t>(w.states.size());
    if (openMembers(w, observers) == 0) {
        uint32_t group = chainHead(w.liveOf, byLock);
        if (group == NO_NODE) {
            group = static_cast<uint32_t>(w.live.size());
            w.live.emplace_back();
            chainStart(w.liveOf, byLock, group);
        }
        const size_t width = liveWidth(set);
        int32_t box[2 * DBM_MAX_SIZE] = {};
        liveBox(set, box);
        const uint32_t holder = liveHolder(w.live[group], box, width, [&](uint32_t at) {
            return sameState(w, at, q, observers) && dbmIncluded(set, w.states[at].set);
        });
        if (holder != NO_NODE) {
            return holder;
        }
        liveAdd(w.live[group], box, width, index, [&](uint32_t at) {
            const bool inside = sameState(w, at, q, observers) && dbmIncluded(w.states[at].set, set);
            w.covered[at] = inside ? 1 : w.covered[at];
            return inside;
        });
    }
    w.states.push_back({q, set});
    w.observers.insert(w.observers.end(), observers, observers + n);
    w.parent.push_back(from);
    w.via.push_back(how);
    w.covered.push_back(0);
    w.exactNext.push_back(chainHead(w.exactHead, exact));
    chainStart(w.exactHead, exact, index);
    return index;
}
