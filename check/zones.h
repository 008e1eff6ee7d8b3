/*
 * zones.h - the store of the timed search: symbolic states, each a lock
 * state (the packed shared variables, every timer stamp reduced to idle or
 * running) and a set of the running timers' ages (a difference-bound
 * matrix, dbm.h), in the order found.
 *
 * States with the same lock state keep a list of sets. A new set inside a
 * stored one adds nothing; a stored set inside a new one is marked covered
 * and is not expanded (what it leads to, the new one leads to). A set equal
 * to a stored one is found by its hash; inclusions are looked for among
 * the first sets of a lock state only (zones.cpp), as lists of single
 * spacings give a lock state thousands of sets. Every state
 * keeps the state it was first reached from and how, so the path back to
 * start-up is a breadth-first, shortest, counterexample.
 */
#ifndef DOORLOCK_CHECK_ZONES_H
#define DOORLOCK_CHECK_ZONES_H

#include "dbm.h"
#include "state.h"
#include "store.h"

#include <stdint.h>

#include <vector>

/* Clocks of a set: 1 to 4 the timers in the registry's order of stamps, 5 the spacing since the last pass. */
const int TIMERS = 4;
const int SPACING_CLOCK = TIMERS + 1;
const int ZONE_SIZE = TIMERS + 2;
const uint32_t NO_NODE = 0xFFFFFFFFu;

/* Which run of a pass led to a state: at the ordinary count, or at the count -1 (RUN_TWIN checks the first). */
enum PassRun { RUN_ORDINARY, RUN_TWIN, RUN_MINUS_ONE, RUN_MINUS_ONE_TWIN, PASS_RUNS };

/* How a state was reached: the input, the spacing range, the run, the cells of the ages (timed_pass.h). */
inline uint32_t encodeVia(int input, uint32_t cells, int range, int run)
{
    return static_cast<uint32_t>(input) | static_cast<uint32_t>(range) << 4 | static_cast<uint32_t>(run) << 7 |
           cells << 9;
}
inline int viaInput(uint32_t via)
{
    return static_cast<int>(via & 0xF);
}
/* The cell code of the ages the pass ran at. */
inline uint32_t viaSplit(uint32_t via)
{
    return via >> 9;
}
inline int viaRange(uint32_t via)
{
    return static_cast<int>((via >> 4) & 0x7);
}
inline int viaRun(uint32_t via)
{
    return static_cast<int>((via >> 7) & 0x3);
}

struct ZoneNode {
    PackedState q;
    uint32_t parent;
    uint32_t via;
    uint32_t coveredBy; /* the later state whose set holds its set, NO_NODE while none does */
    uint32_t group;     /* its lock state's group: the same for every state of one lock state */
    uint8_t started;    /* the timers the pass that reached it started */
    uint8_t covered;    /* coveredBy is set */
};

/*
 * The states of one lock state not covered yet, each with its set's box
 * (every clock's bounds, 2 * (ZONE_SIZE - 1) numbers): kept side by side,
 * so that the inclusion checks read the boxes in a row and compare whole
 * sets only where the boxes allow it.
 */
struct ZoneGroup {
    PackedState q;
    std::vector<uint32_t> live;
    std::vector<int32_t> boxes;
};

struct ZoneStore {
    std::vector<ZoneNode> nodes;
    std::vector<int32_t> cells; /* ZONE_SIZE * ZONE_SIZE bounds per state */
    std::vector<ZoneGroup> groups;
    IndexTable table; /* the group of each lock state */
    IndexTable exact; /* every state by its lock state and set: an equal set is found at once */
    uint64_t lockStates = 0;
};

void zoneStoreClear(ZoneStore &store);

/* The set of a stored state. */
void zoneStoreSet(const ZoneStore &store, uint32_t node, Dbm &set);

/* Adds (q, set) unless a stored set of q holds it; returns the state that holds it, and whether it is new. */
uint32_t zoneStoreInsert(ZoneStore &store, const PackedState &q, const Dbm &set, uint32_t parent, uint32_t via,
                         uint8_t started, bool &added);

uint64_t zoneStoreBytes(const ZoneStore &store);

/* The group of a lock state, NO_NODE when none of its states is stored. */
uint32_t zoneStoreGroup(const ZoneStore &store, const PackedState &q);

/* Each clock's largest value and its smallest, negated (ZONE_BOX numbers): a set inside another has its box inside the
 * other's. */
const int ZONE_BOX = 2 * (ZONE_SIZE - 1);
void zoneBoxOf(const int32_t *cells, int32_t *box);

/* Sets by number, each distinct matrix once: for a search that keys its states by a set's number. */
struct ZoneIds {
    std::vector<int32_t> cells; /* ZONE_SIZE * ZONE_SIZE bounds per set */
    IndexTable table;
};

/* The number of the set, given the next one when new. */
uint32_t zoneIdOf(ZoneIds &ids, const Dbm &set);

void zoneIdSet(const ZoneIds &ids, uint32_t id, Dbm &set);

#endif
