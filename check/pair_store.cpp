/*
 * pair_store.cpp - the store of the timed pair search; see pair_store.h.
 */
#include "pair_store.h"

namespace {

const int CELLS = ZONE_SIZE * ZONE_SIZE;
const int BOX = ZONE_BOX;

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

/* The slot of the pair, or the empty slot where it would go. */
MetPair &metSlot(MetPairs &met, uint32_t first, uint32_t second, uint32_t zone)
{
    uint64_t at = pairHash(first, second, zone) & met.mask;
    for (; met.slots[at].pair != MET_EMPTY; at = (at + 1) & met.mask) {
        const MetPair &other = met.slots[at];
        if (other.zone == zone && other.first == first && other.second == second) {
            break;
        }
    }
    return met.slots[at];
}

/* Counts a pair put in an empty slot; past half full the table doubles. */
void metGrow(MetPairs &met)
{
    if (++met.count * 2 <= met.slots.size()) {
        return;
    }
    std::vector<MetPair> old(met.slots.size() * 2, MetPair{0, 0, 0, MET_EMPTY});
    old.swap(met.slots);
    met.mask = met.slots.size() - 1;
    for (const MetPair &moved : old) {
        if (moved.pair != MET_EMPTY) {
            uint64_t to = pairHash(moved.first, moved.second, moved.zone) & met.mask;
            while (met.slots[to].pair != MET_EMPTY) {
                to = (to + 1) & met.mask;
            }
            met.slots[to] = moved;
        }
    }
}

/* The set's place in the order, placing it (against every set placed) if it fits; NONE past the limit. */
uint32_t placeOf(PairStore &store, const ZoneIds &zones, uint32_t zone)
{
    ZoneOrder &order = store.order;
    if (zone < order.placeOf.size() && order.placeOf[zone] != NumberMap::NONE) {
        return order.placeOf[zone];
    }
    if (order.zones.size() >= store.orderLimit || order.links >= store.orderLinkLimit) {
        return NumberMap::NONE;
    }
    if (zone >= order.placeOf.size()) {
        order.placeOf.resize(static_cast<size_t>(zone) + 1, NumberMap::NONE);
    }
    const uint32_t place = static_cast<uint32_t>(order.zones.size());
    const int32_t *cells = cellsOf(zones, zone);
    int32_t box[BOX];
    zoneBoxOf(cells, box);
    order.wider.emplace_back();
    order.narrower.emplace_back();
    for (uint32_t other = 0; other < place; other++) {
        const int32_t *otherBox = &order.boxes[static_cast<size_t>(other) * BOX];
        const uint32_t otherZone = order.zones[other];
        if (within(box, otherBox, BOX) && within(cells, cellsOf(zones, otherZone), CELLS)) {
            order.wider[place].push_back(otherZone);
            order.narrower[other].push_back(zone);
            order.links += 2;
        } else if (within(otherBox, box, BOX) && within(cellsOf(zones, otherZone), cells, CELLS)) {
            order.narrower[place].push_back(otherZone);
            order.wider[other].push_back(zone);
            order.links += 2;
        }
    }
    order.zones.push_back(zone);
    order.boxes.insert(order.boxes.end(), box, box + BOX);
    order.placeOf[zone] = place;
    return place;
}

/* Links a stored pair at the head of its two lock states' list. */
void listPair(PairStore &store, uint32_t index)
{
    const ZonePair &pair = store.pairs[index];
    const uint64_t lockPair = static_cast<uint64_t>(pair.first) << 32 | pair.second;
    if (store.nextLive.size() <= index) {
        store.nextLive.resize(static_cast<size_t>(index) + 1, NumberMap::NONE);
    }
    uint32_t *head = store.groupOf.valueOf(lockPair);
    if (head != nullptr) {
        store.nextLive[index] = *head;
        *head = index;
    } else {
        store.nextLive[index] = NumberMap::NONE;
        store.groupOf.put(lockPair, index);
    }
}

/* Whether a pair of the list holds the set; if none does, the pairs the set holds are covered. */
bool insideListed(PairStore &store, const ZoneIds &zones, uint32_t first, uint32_t second, uint32_t zone)
{
    uint32_t *head = store.groupOf.valueOf(static_cast<uint64_t>(first) << 32 | second);
    if (head == nullptr) {
        return false;
    }
    const int32_t *cells = cellsOf(zones, zone);
    uint32_t *link = head;
    while (*link != NumberMap::NONE) {
        const ZonePair &stored = store.pairs[*link];
        if (stored.covered != 0) {
            *link = store.nextLive[*link];
        } else if (within(cells, cellsOf(zones, stored.zone), CELLS)) {
            return true;
        } else {
            link = &store.nextLive[*link];
        }
    }
    for (link = head; *link != NumberMap::NONE;) {
        ZonePair &stored = store.pairs[*link];
        if (within(cellsOf(zones, stored.zone), cells, CELLS)) {
            stored.covered = 1;
            *link = store.nextLive[*link];
        } else {
            link = &store.nextLive[*link];
        }
    }
    return false;
}

/*
 * The same through the order: the pair lies inside a stored one when its
 * lock states were met with a set that holds its set (what was met was
 * stored, or found inside a stored pair, or covered by one: each holds it).
 */
bool insideOrdered(PairStore &store, uint32_t place, uint32_t first, uint32_t second)
{
    for (const uint32_t wider : store.order.wider[place]) {
        if (metSlot(store.met, first, second, wider).pair != MET_EMPTY) {
            return true;
        }
    }
    for (const uint32_t narrower : store.order.narrower[place]) {
        const uint32_t stored = metSlot(store.met, first, second, narrower).pair;
        if (stored >= MET_STORED) {
            store.pairs[stored - MET_STORED].covered = 1;
        }
    }
    return false;
}

} // namespace

void pairStorePrefetch(const PairStore &store, uint32_t first, uint32_t second, uint32_t zone)
{
    if (!store.met.slots.empty()) {
        __builtin_prefetch(&store.met.slots[pairHash(first, second, zone) & store.met.mask]);
    }
}

bool pairStoreAdd(PairStore &store, const ZoneIds &zones, uint32_t first, uint32_t second, uint32_t zone)
{
    MetPairs &met = store.met;
    if (met.slots.empty()) {
        met.slots.assign(1u << 16, MetPair{0, 0, 0, MET_EMPTY});
        met.mask = met.slots.size() - 1;
    }
    MetPair &slot = metSlot(met, first, second, zone);
    if (slot.pair != MET_EMPTY) {
        return false;
    }
    const uint32_t place = store.listed ? NumberMap::NONE : placeOf(store, zones, zone);
    if (place == NumberMap::NONE && !store.listed) {
        /* From the first set past the limit on, every pair is compared through the lists. */
        store.listed = true;
        for (uint32_t k = 0; k < store.pairs.size(); k++) {
            if (store.pairs[k].covered == 0) {
                listPair(store, k);
            }
        }
    }
    const bool inside =
        store.listed ? insideListed(store, zones, first, second, zone) : insideOrdered(store, place, first, second);
    const uint32_t index = static_cast<uint32_t>(store.pairs.size());
    /* The lookups above neither add nor move a slot: the pair's is where it was. */
    slot = MetPair{first, second, zone, inside ? MET_INSIDE : index + MET_STORED};
    metGrow(met);
    if (inside) {
        return false;
    }
    store.pairs.push_back({first, second, zone, 0});
    if (store.listed) {
        listPair(store, index);
    }
    return true;
}
