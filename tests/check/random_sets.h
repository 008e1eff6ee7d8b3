/*
 * random_sets.h - what the tests of the timed search's sets share: a small
 * deterministic generator, so that a failure repeats, and the set of every
 * point to start a random set from.
 */
#ifndef DOORLOCK_TESTS_CHECK_RANDOM_SETS_H
#define DOORLOCK_TESTS_CHECK_RANDOM_SETS_H

#include "../../check/dbm.h"

#include <stdint.h>

struct Dice {
    uint32_t state;
    int roll(int low, int high)
    {
        state = state * 1664525u + 1013904223u;
        return low + static_cast<int>((state >> 8) % static_cast<uint32_t>(high - low + 1));
    }
};

/* Every point of the clocks: no bound but the diagonal's. */
inline Dbm unboundedSet(int size)
{
    Dbm d;
    dbmZero(d, size);
    for (int i = 0; i < size; i++) {
        for (int j = 0; j < size; j++) {
            d.m[i][j] = i == j ? 0 : DBM_INFINITY;
        }
    }
    return d;
}

#endif
