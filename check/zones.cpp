/*
 * zones.cpp - the store of the timed search; see zones.h.
 */
#include "zones.h"

namespace {

const int CELLS = ZONE_SIZE * ZONE_SIZE;

/* Whether every bound of a is at most b's (a's set inside b's). */
bool cellsWithin(const int32_t *a, const int32_t *b)
{
    for (int k = 0; k < CELLS; k++) {
        if (a[k] > b[k]) {
            return false;
        }
    }
    return true;
}

void grow(ZoneStore &store)
{
    std::vector<uint32_t> latest;
    for (uint32_t at : store.table) {
        if (at != NO_NODE) {
            latest.push_back(at);
        }
    }
    store.table.assign(store.table.size() * 2, NO_NODE);
    store.mask = store.table.size() - 1;
    for (uint32_t at : latest) {
        uint64_t slot = stateHash(store.nodes[at].q) & store.mask;
        while (store.table[slot] != NO_NODE) {
            slot = (slot + 1) & store.mask;
        }
        store.table[slot] = at;
    }
}

} // namespace

void zoneStoreClear(ZoneStore &store)
{
    store = ZoneStore();
    store.table.assign(1u << 16, NO_NODE);
    store.mask = store.table.size() - 1;
}

void zoneStoreSet(const ZoneStore &store, uint32_t node, Dbm &set)
{
    set.size = ZONE_SIZE;
    const int32_t *cells = &store.cells[static_cast<size_t>(node) * CELLS];
    for (int i = 0; i < ZONE_SIZE; i++) {
        for (int j = 0; j < ZONE_SIZE; j++) {
            set.m[i][j] = cells[i * ZONE_SIZE + j];
        }
    }
}

uint32_t zoneStoreInsert(ZoneStore &store, const PackedState &q, const Dbm &set, uint32_t parent, uint32_t via,
                         uint8_t started, bool &added)
{
    added = false;
    int32_t cells[CELLS];
    for (int i = 0; i < ZONE_SIZE; i++) {
        for (int j = 0; j < ZONE_SIZE; j++) {
            cells[i * ZONE_SIZE + j] = set.m[i][j];
        }
    }
    uint64_t slot = stateHash(q) & store.mask;
    while (store.table[slot] != NO_NODE && !(store.nodes[store.table[slot]].q == q)) {
        slot = (slot + 1) & store.mask;
    }
    const uint32_t latest = store.table[slot];
    for (uint32_t at = latest; at != NO_NODE; at = store.nodes[at].nextSame) {
        const int32_t *stored = &store.cells[static_cast<size_t>(at) * CELLS];
        if (store.nodes[at].covered == 0 && cellsWithin(cells, stored)) {
            return at;
        }
    }
    for (uint32_t at = latest; at != NO_NODE; at = store.nodes[at].nextSame) {
        if (store.nodes[at].covered == 0 && cellsWithin(&store.cells[static_cast<size_t>(at) * CELLS], cells)) {
            store.nodes[at].covered = 1;
            store.nodes[at].coveredBy = static_cast<uint32_t>(store.nodes.size());
        }
    }
    const uint32_t index = static_cast<uint32_t>(store.nodes.size());
    store.nodes.push_back({q, parent, via, latest, NO_NODE, started, 0});
    store.cells.insert(store.cells.end(), cells, cells + CELLS);
    store.table[slot] = index;
    added = true;
    if (latest == NO_NODE && ++store.lockStates * 2 > store.table.size()) {
        grow(store);
    }
    return index;
}

uint64_t zoneStoreBytes(const ZoneStore &store)
{
    return store.nodes.capacity() * sizeof(ZoneNode) + store.cells.capacity() * sizeof(int32_t) +
           store.table.capacity() * sizeof(uint32_t);
}
