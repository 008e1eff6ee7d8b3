/*
 * zones.cpp - the store of the timed search; see zones.h.
 */
#include "zones.h"

namespace {

const int CELLS = ZONE_SIZE * ZONE_SIZE;
const int BOX = 2 * (ZONE_SIZE - 1);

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

/* Each clock's largest value and its smallest, negated: a set inside another has its box inside the other's. */
void boxOf(const int32_t *cells, int32_t *box)
{
    for (int i = 1; i < ZONE_SIZE; i++) {
        box[2 * (i - 1)] = cells[i * ZONE_SIZE];
        box[2 * (i - 1) + 1] = cells[i];
    }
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

uint64_t exactHash(const PackedState &q, const int32_t *cells)
{
    uint64_t h = stateHash(q);
    for (int k = 0; k < CELLS; k++) {
        h = (h ^ static_cast<uint32_t>(cells[k])) * 0x100000001B3ull;
        h ^= h >> 32;
    }
    return h;
}

const int32_t *cellsOf(const ZoneStore &store, uint32_t node)
{
    return &store.cells[static_cast<size_t>(node) * CELLS];
}

} // namespace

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
    const uint64_t hash = exactHash(q, cells);
    uint64_t exactSlot = 0;
    const uint32_t same = store.exact.find(
        hash, [&](uint32_t at) { return store.nodes[at].q == q && sameCells(cellsOf(store, at), cells); },
        exactSlot);
    if (same != IndexTable::EMPTY && store.nodes[same].covered == 0) {
        return same;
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
    int32_t box[BOX];
    boxOf(cells, box);
    for (size_t k = 0; k < g.live.size(); k++) {
        if (boxWithin(box, &g.boxes[k * BOX]) && cellsWithin(cells, cellsOf(store, g.live[k]))) {
            return g.live[k];
        }
    }
    const uint32_t index = static_cast<uint32_t>(store.nodes.size());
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
    store.nodes.push_back({q, parent, via, NO_NODE, started, 0});
    store.cells.insert(store.cells.end(), cells, cells + CELLS);
    g.live.push_back(index);
    g.boxes.insert(g.boxes.end(), box, box + BOX);
    if (same == IndexTable::EMPTY) {
        store.exact.put(exactSlot, index, store.nodes.size(),
                        [&store](uint32_t at) { return exactHash(store.nodes[at].q, cellsOf(store, at)); });
    }
    added = true;
    return index;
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
