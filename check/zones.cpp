/*
 * zones.cpp - the store of the timed search; see zones.h.
 */
#include "zones.h"

namespace {

const int CELLS = ZONE_SIZE * ZONE_SIZE;
const int BOX = ZONE_BOX;

/* The most sets of one lock state compared with a new set for inclusion (see zoneStoreInsert). */
const size_t SCANNED_LIVE = 512;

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

bool sameCells(const int32_t *a, const int32_t *b)
{
    for (int k = 0; k < CELLS; k++) {
        if (a[k] != b[k]) {
            return false;
        }
    }
    return true;
}

bool boxWithin(const int32_t *a, const int32_t *b)
{
    for (int k = 0; k < BOX; k++) {
        if (a[k] > b[k]) {
            return false;
        }
    }
    return true;
}

/* Four lanes, so that the multiplications overlap. */
uint64_t cellsHash(uint64_t seed, const int32_t *cells)
{
    uint64_t lane[4] = {seed, seed ^ 0x9E3779B97F4A7C15ull, seed ^ 0xC2B2AE3D27D4EB4Full, ~seed};
    for (int k = 0; k < CELLS; k += 4) {
        for (int l = 0; l < 4; l++) {
            lane[l] = (lane[l] ^ static_cast<uint32_t>(cells[k + l])) * 0x100000001B3ull;
            lane[l] ^= lane[l] >> 29;
        }
    }
    uint64_t h = lane[0] ^ (lane[1] * 0x9E3779B97F4A7C15ull) ^ (lane[2] * 0xC2B2AE3D27D4EB4Full) ^ (lane[3] << 1);
    h ^= h >> 32;
    h *= 0x165667B19E3779F9ull;
    return h ^ h >> 29;
}

const int32_t *cellsOf(const ZoneStore &store, uint32_t node)
{
    return &store.cells[static_cast<size_t>(node) * CELLS];
}

} // namespace

void zoneBoxOf(const int32_t *cells, int32_t *box)
{
    for (size_t i = 1; i < static_cast<size_t>(ZONE_SIZE); i++) {
        box[2 * (i - 1)] = cells[i * ZONE_SIZE];
        box[2 * (i - 1) + 1] = cells[i];
    }
}

void zoneStoreClear(ZoneStore &store)
{
    store = ZoneStore();
}

void zoneStoreSet(const ZoneStore &store, uint32_t node, Dbm &set)
{
    set.size = ZONE_SIZE;
    const int32_t *cells = cellsOf(store, node);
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
    uint64_t groupSlot = 0;
    uint32_t group = store.table.find(
        stateHash(q), [&](uint32_t at) { return store.groups[at].q == q; }, groupSlot);
    if (group == IndexTable::EMPTY) {
        group = static_cast<uint32_t>(store.groups.size());
        store.groups.push_back(ZoneGroup());
        store.groups.back().q = q;
        store.lockStates = store.groups.size();
        store.table.put(groupSlot, group, store.groups.size(),
                        [&store](uint32_t at) { return stateHash(store.groups[at].q); });
    }
    ZoneGroup &g = store.groups[group];
    /* The same set stored before: it holds the new one, or the later state that covers it does. */
    uint64_t exactSlot = 0;
    const uint32_t same = store.exact.find(
        cellsHash(group, cells),
        [&](uint32_t at) { return store.nodes[at].group == group && sameCells(cellsOf(store, at), cells); }, exactSlot);
    if (same != IndexTable::EMPTY) {
        uint32_t holder = same;
        while (store.nodes[holder].covered != 0) {
            holder = store.nodes[holder].coveredBy;
        }
        return holder;
    }
    const uint32_t index = static_cast<uint32_t>(store.nodes.size());
    const auto keep = [&]() {
        store.nodes.push_back({q, parent, via, NO_NODE, group, started, 0});
        store.cells.insert(store.cells.end(), cells, cells + CELLS);
        store.exact.put(exactSlot, index, store.nodes.size(),
                        [&store](uint32_t at) { return cellsHash(store.nodes[at].group, cellsOf(store, at)); });
        added = true;
        return index;
    };
    int32_t box[BOX];
    zoneBoxOf(cells, box);
    for (size_t k = 0; k < g.live.size(); k++) {
        if (boxWithin(box, &g.boxes[k * BOX]) && cellsWithin(cells, cellsOf(store, g.live[k]))) {
            return g.live[k];
        }
    }
    /*
     * A lock state keeps at most SCANNED_LIVE sets to compare new ones with;
     * past them a set is found again only when equal: comparing each new set
     * with every stored one would cost their number squared (lists of single
     * spacings give a lock state thousands of sets, nearly all single
     * points). An inclusion not found costs a state expanded twice, never a
     * point lost.
     */
    if (g.live.size() >= SCANNED_LIVE) {
        return keep();
    }
    for (size_t k = 0; k < g.live.size();) {
        const uint32_t at = g.live[k];
        if (boxWithin(&g.boxes[k * BOX], box) && cellsWithin(cellsOf(store, at), cells)) {
            store.nodes[at].covered = 1;
            store.nodes[at].coveredBy = index;
            /* Out of the group: the last live state takes its place. */
            g.live[k] = g.live.back();
            g.live.pop_back();
            for (int b = 0; b < BOX; b++) {
                g.boxes[k * BOX + b] = g.boxes[g.live.size() * BOX + b];
            }
            g.boxes.resize(g.live.size() * BOX);
            continue;
        }
        k++;
    }
    g.live.push_back(index);
    g.boxes.insert(g.boxes.end(), box, box + BOX);
    return keep();
}

uint32_t zoneStoreGroup(const ZoneStore &store, const PackedState &q)
{
    uint64_t slot = 0;
    const uint32_t group = store.table.find(
        stateHash(q), [&](uint32_t at) { return store.groups[at].q == q; }, slot);
    return group == IndexTable::EMPTY ? NO_NODE : group;
}

uint64_t zoneStoreBytes(const ZoneStore &store)
{
    uint64_t groups = store.groups.capacity() * sizeof(ZoneGroup);
    for (const ZoneGroup &g : store.groups) {
        groups += g.live.capacity() * sizeof(uint32_t) + g.boxes.capacity() * sizeof(int32_t);
    }
    return store.nodes.capacity() * sizeof(ZoneNode) + store.cells.capacity() * sizeof(int32_t) + groups +
           store.table.bytes() + store.exact.bytes();
}

uint32_t zoneIdOf(ZoneIds &ids, const Dbm &set)
{
    int32_t cells[CELLS];
    for (int i = 0; i < ZONE_SIZE; i++) {
        for (int j = 0; j < ZONE_SIZE; j++) {
            cells[i * ZONE_SIZE + j] = set.m[i][j];
        }
    }
    uint64_t slot = 0;
    const uint32_t found = ids.table.find(
        cellsHash(0, cells), [&](uint32_t at) { return sameCells(&ids.cells[static_cast<size_t>(at) * CELLS], cells); },
        slot);
    if (found != IndexTable::EMPTY) {
        return found;
    }
    const uint32_t id = static_cast<uint32_t>(ids.cells.size() / CELLS);
    ids.cells.insert(ids.cells.end(), cells, cells + CELLS);
    ids.table.put(slot, id, id + 1u,
                  [&ids](uint32_t at) { return cellsHash(0, &ids.cells[static_cast<size_t>(at) * CELLS]); });
    return id;
}

void zoneIdSet(const ZoneIds &ids, uint32_t id, Dbm &set)
{
    set.size = ZONE_SIZE;
    const int32_t *cells = &ids.cells[static_cast<size_t>(id) * CELLS];
    for (int i = 0; i < ZONE_SIZE; i++) {
        for (int j = 0; j < ZONE_SIZE; j++) {
            set.m[i][j] = cells[i * ZONE_SIZE + j];
        }
    }
}
