/*
 * state.h - the lock's whole state between two passes, packed into 16 bytes.
 *
 * The packing is derived from the registry of shared variables at start-up:
 * every variable of the registry gets a field sized for its kind, so a
 * variable added to the system (and so to the registry) is stored without a
 * change here, and a value its kind cannot hold is reported, never dropped.
 *
 *   count (tick)     not stored: the count of the pass, kept beside the state
 *   flag             1 bit
 *   code             6 bits (the enumeration, 0 to 34)
 *   digit            4 bits (-1 to 9)
 *   level            1 bit
 *   stamp            12 bits: idle, or the timer's age at the end of the pass
 *
 * A stamp is stored as its age (the count of the pass minus the stamp), so
 * states that differ only in the absolute count are one state. Ages are
 * clipped at STAMP_AGE_CLIP, the longest limit of any timer: a timer that old
 * has run out for every limit at the next pass, whatever the period, so the
 * clip changes no behaviour. An age of -1 is kept: it is what a timer
 * started at the count -1 holds (the stamp is mended to 0 there).
 *
 * The bits above the registry's fields are free for the checker's own
 * records (the key model's memory, the observer of an entry).
 */
#ifndef DOORLOCK_CHECK_STATE_H
#define DOORLOCK_CHECK_STATE_H

#include "../sim/registry.h"
#include "../src/Defind.h"

#include <stdint.h>

const int STATE_WORDS = 2;
const int STATE_BITS = 64 * STATE_WORDS;

constexpr int longerOf(int a, int b)
{
    return a > b ? a : b;
}

/* The longest limit of the system's timers, in ms. */
const int STAMP_AGE_CLIP = longerOf(longerOf(ALARM_TIMEOUT_MS, ENTRY_TIMEOUT_MS), longerOf(AUTO_LOCK_MS, BACKLIGHT_MS));

struct PackedState {
    uint64_t word[STATE_WORDS];
};

inline bool operator==(const PackedState &a, const PackedState &b)
{
    return a.word[0] == b.word[0] && a.word[1] == b.word[1];
}

/* The layout is built from the registry once; false (with a message) when it does not fit. */
bool stateLayoutBuild(const char *&error);

/* Bits used by the registry's fields; the free bits start here. */
int stateRegistryBits();

/* The field of a registry variable: its first bit and its width (0 for the count). */
int stateFieldOffset(int variable);
int stateFieldWidth(int variable);

/*
 * Packs the shared variables as they stand (count is the pass's count, tick).
 * Returns -1 on success, else the index of a variable whose value its field
 * cannot hold. The free bits are left 0.
 */
int statePack(const SharedSnapshot &values, uint32_t count, PackedState &out);

/* Restores every shared variable's value from a packed state, at the given count. */
void stateUnpack(const PackedState &in, uint32_t count, SharedSnapshot &values);

/* One registry variable's value in a packed state, as the system would hold it at the count. */
int stateValue(const PackedState &in, int variable, uint32_t count);

/* A field of free bits (offset from stateRegistryBits() up). */
uint32_t stateBitsGet(const PackedState &state, int offset, int width);
void stateBitsSet(PackedState &state, int offset, int width, uint32_t value);

uint64_t stateHash(const PackedState &state);

#endif
