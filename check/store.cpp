/*
 * store.cpp - the seen-state store; see store.h.
 */
#include "store.h"

#include <algorithm>

uint32_t storeInsert(Store &store, const PackedState &state, uint32_t stateCount, uint32_t from, uint32_t how,
                     bool &added)
{
    uint64_t slot = 0;
    // The find returns either the index already held or EMPTY, and sets slot to where a new index
    // belongs.
    const uint32_t found = store.table.find(
        stateHash(state), [&](uint32_t at) { return store.states[at] == state; }, slot);
    if (found != IndexTable::EMPTY) {
        added = false;
        return found;
    }
    // A state's index is its position, and the four vectors grow together, so each index addresses
    // them all.
    const uint32_t index = static_cast<uint32_t>(store.states.size());
    store.states.push_back(state);
    store.count.push_back(stateCount);
    store.parent.push_back(from);
    store.via.push_back(how);
    // The hash callback recomputes hashes from the stored states, so the table stores indices
    // only.
    store.table.put(slot, index, store.states.size(), [&](uint32_t i) { return stateHash(store.states[i]); });
    added = true;
    return index;
}

uint64_t storeBytes(const Store &store)
{
    // Capacities rather than sizes, so reserved memory counts too.
    return store.states.capacity() * sizeof(PackedState) + store.count.capacity() * 4 + store.parent.capacity() * 4 +
           store.via.capacity() * 4 + store.table.bytes();
}

std::vector<uint32_t> storePathTo(const Store &store, uint32_t state)
{
    std::vector<uint32_t> hows;
    // State 0, start-up, ends the walk. If state 5 came from 2 via x, and 2 came from 0 via y, the
    // reversed result is y, x.
    while (state != 0) {
        hows.push_back(store.via[state]);
        state = store.parent[state];
    }
    std::reverse(hows.begin(), hows.end());
    return hows;
}
