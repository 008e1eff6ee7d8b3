/*
 * timed_walk_state.h - the state of one requirements' walk under --spacing
 * (timed_walk.h), shared by the walk (timed_walk.cpp) and its store of
 * states (timed_walk_store.cpp).
 */
#ifndef DOORLOCK_CHECK_REQUIREMENTS_TIMED_WALK_STATE_H
#define DOORLOCK_CHECK_REQUIREMENTS_TIMED_WALK_STATE_H

#include "../number_map.h"
#include "../result.h"
#include "live_sets.h"
#include "requirement.h"
#include "timed_cycles.h"
#include "timed_walk_run.h"

#include <string>
#include <vector>

struct TimedWalkInput;
/* Past this many states a walk stops: its requirements are not checked (bounded memory). */
const size_t MOST_WALK_STATES = 4000000;
/* A requirement in a walk. */
struct Member {
    const Requirement *r = nullptr;
    PropertyResult *result = nullptr;
    int clock = -1;             /* its clock in the sets, -1 for an untimed pattern */
    int waiting = -1;           /* an obligation without a bound that may stay open forever: its bit in OpenEdges */
    int borrow = -1;            /* timed by borrowed clocks (borrowed_clocks.h): its bit in Step::borrowReached */
    uint32_t eligible = 0;      /* the timers it may borrow: those whose ages the sets tell apart up to its bound */
    bool readsMinusOne = false; /* its props name countMinusOne */
    bool lost = false;          /* borrowed clocks could not decide it: walked again with a clock of its own */
    bool done = false;
    bool scopeMet = false;
    bool triggerMet = false;
    uint32_t breakState = 0; /* where it broke: the state, and the pass from it */
    WalkPass breakPass;
};

struct WalkState {
    PackedState q;
    Dbm set;
};

struct Walk {
    const TimedWalkInput *in = nullptr;
    std::vector<Member> members;
    int32_t extrapolation[DBM_MAX_SIZE] = {};
    int32_t bounds[DBM_MAX_SIZE] = {};
    std::vector<WalkState> states;
    std::vector<uint32_t> observers; /* members.size() packed observer states per state */
    std::vector<uint32_t> parent;
    std::vector<WalkPass> via;
    std::vector<uint8_t> covered;
    /* Chains of states by lock state, observer states and set (exact). */
    NumberMap exactHead;
    std::vector<uint32_t> exactNext;
    /* By lock state and observer states (their hash): the states whose sets no later set holds. */
    NumberMap liveOf;
    std::vector<LiveSets> live;
    uint64_t transitions = 0;
    std::vector<uint32_t> scratch; /* the observers' states after a pass */
    std::string stopped;           /* why the walk stopped before its end, if it did */
    bool readsMinusOne = false;    /* a member reads countMinusOne: a run at -1 may be stepped apart (stepPart) */
    OpenEdges open;                /* the passes that keep a waiting member's obligation open */
};

/* The waiting members whose obligation is open in these observer states, a bit each. */
uint32_t openMembers(const Walk &w, const uint32_t *observers);

/* A pass that keeps the obligations of these waiting members open: an edge of the graph of their cycles. */
void openEdge(Walk &w, uint32_t from, uint32_t to, uint32_t members, const WalkPass &pass);

/*
 * Adds the state unless a stored one of the same lock and observer states
 * holds its set; returns the state that holds it (timed_walk_store.cpp).
 */
uint32_t walkInsert(Walk &w, const PackedState &q, const uint32_t *observers, const Dbm &set, uint32_t from,
                    const WalkPass &how);

#endif
