/*
 * pair_store.cpp - the store of the timed pair search; see pair_store.h.
 */
#include "pair_store.h"

namespace {

const int CELLS = ZONE_SIZE * ZONE_SIZE;

uint64_t pairHash(uint32_t first, uint32_t second, uint32_t zone)
{
    uint64_t h = (static_cast<uint64_t>(first) << 32 | second) * 0x9E3779B97F4A7C15ull;
    h ^= (h >> 29) ^ (static_cast<uint64_t>(zone) * 0xC2B2AE3D27D4EB4Full);
    h *= 0x165667B19E3779F9ull;
    return h ^ h >> 32;
}

const int32_t *cellsOf(const ZoneIds &zones, uint32_t zone)
{
    return &zones.cells[static_cast<size_t>(zone) * CELLS];
}

bool within(const int32_t *a, const int32_t *b, int n)
{
    for (int k = 0; k < n; k++) {
        if (a[k] > b[k]) {
            return false;
        }
    }
    return true;
}

/* Whether the pair was met before; if not, it is from now on. */
bool metBefore(MetPairs &met, uint32_t first, uint32_t second, uint32_t zone)
{
    if (met.slots.empty()) {
        met.slots.assign(1u << 16, MetPair{0, 0, 0, 0});
        met.mask = met.slots.size() - 1;
    }
    uint64_t at = pairHash(first, second, zone) & met.mask;
    for (; met.slots[at].used != 0; at = (at + 1) & met.mask) {
        const MetPair &other = met.slots[at];
        if (other.zone == zone && other.first == first && other.second == second) {
            return true;
        }
    }
    met.slots[at] = MetPair{first, second, zone, 1};
    if (++met.count * 2 > met.slots.size()) {
        std::vector<MetPair> old(met.slots.size() * 2, MetPair{0, 0, 0, 0});
        old.swap(met.slots);
        met.mask = met.slots.size() - 1;
        for (const MetPair &moved : old) {
            if (moved.used != 0) {
                uint64_t to = pairHash(moved.first, moved.second, moved.zone) & met.mask;
                while (met.slots[to].used != 0) {
                    to = (to + 1) & met.mask;
                }
                met.slots[to] = moved;
            }
        }
    }
    return false;
}

} // namespace

bool pairStoreAdd(PairStore &store, const ZoneIds &zones, uint32_t first, uint32_t second, uint32_t zone)
{
    if (metBefore(store.met, first, second, zone)) {
        return false;
    }
    const uint64_t lockPair = static_cast<uint64_t>(first) << 32 | second;
    uint32_t *head = store.groupOf.valueOf(lockPair);
    const uint32_t index = static_cast<uint32_t>(store.pairs.size());
    const int32_t *cells = cellsOf(zones, zone);
    if (head != nullptr) {
        for (uint32_t at = *head; at != NumberMap::NONE; at = store.pairs[at].nextLive) {
            if (within(cells, cellsOf(zones, store.pairs[at].zone), CELLS)) {
                return false;
            }
        }
        /* The stored sets inside the new one are covered and leave the group's list. */
        uint32_t *link = head;
        while (*link != NumberMap::NONE) {
            ZonePair &stored = store.pairs[*link];
            if (within(cellsOf(zones, stored.zone), cells, CELLS)) {
                stored.covered = 1;
                *link = stored.nextLive;
            } else {
                link = &stored.nextLive;
            }
        }
    }
    store.pairs.push_back({first, second, zone, head != nullptr ? *head : NumberMap::NONE, 0});
    if (head != nullptr) {
        *head = index;
    } else {
        store.groupOf.put(lockPair, index);
    }
    return true;
}

void pairStorePrefetch(const PairStore &store, uint32_t first, uint32_t second, uint32_t zone)
{
#if defined(__GNUC__) || defined(__clang__)
    if (!store.met.slots.empty()) {
        __builtin_prefetch(&store.met.slots[pairHash(first, second, zone) & store.met.mask]);
        __builtin_prefetch(store.groupOf.placeOf(static_cast<uint64_t>(first) << 32 | second));
    }
#else
    (void)store;
    (void)first;
    (void)second;
    (void)zone;
#endif
}
