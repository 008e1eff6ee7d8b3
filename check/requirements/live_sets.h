/*
 * live_sets.h - the sets of ages of one lock and observer state of a
 * requirements' walk that no later set holds, each with its box (every
 * clock's largest value and its smallest, negated) side by side, as the
 * timed search's store keeps them (zones.h): a new set is compared with
 * these, reading the boxes in a row and whole sets only where the boxes
 * allow it.
 */
#ifndef DOORLOCK_CHECK_REQUIREMENTS_LIVE_SETS_H
#define DOORLOCK_CHECK_REQUIREMENTS_LIVE_SETS_H

#include "../zones.h"

#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <vector>

/* The most sets of one state compared with a new set (the search's store compares as many). */
const size_t MOST_LIVE_SETS = 512;

struct LiveSets {
    std::vector<uint32_t> at;   /* the walk's states */
    std::vector<int32_t> boxes; /* their boxes, liveWidth numbers each */
};

/* How many numbers a box of the set has. */
inline size_t liveWidth(const Dbm &set)
{
    return 2 * static_cast<size_t>(set.size - 1);
}

inline void liveBox(const Dbm &set, int32_t *box)
{
    for (int i = 1; i < set.size; i++) {
        box[2 * (i - 1)] = set.m[i][0];
        box[2 * (i - 1) + 1] = set.m[0][i];
    }
}

/* A set inside another has its box inside the other's. */
inline bool liveBoxWithin(const int32_t *a, const int32_t *b, size_t width)
{
    for (size_t k = 0; k < width; k++) {
        if (a[k] > b[k]) {
            return false;
        }
    }
    return true;
}

/* The live state whose box holds the box and whose set holds(at) the new one; NO_NODE when none does. */
template <class Holds>
uint32_t liveHolder(const LiveSets &live, const int32_t *box, size_t width, Holds holds)
{
    for (size_t k = 0; k < live.at.size(); k++) {
        if (liveBoxWithin(box, &live.boxes[k * width], width) && holds(live.at[k])) {
            return live.at[k];
        }
    }
    return NO_NODE;
}

/*
 * Takes out of the list every live state whose box is inside the box and
 * whose set is inside(at) the new one (the last live state takes its
 * place), then adds the new state: not when the list is full, where a set
 * is found again only when equal (one not found costs a state expanded
 * twice, never a point).
 */
template <class Inside>
void liveAdd(LiveSets &live, const int32_t *box, size_t width, uint32_t index, Inside inside)
{
    if (live.at.size() >= MOST_LIVE_SETS) {
        return;
    }
    for (size_t k = 0; k < live.at.size();) {
        if (liveBoxWithin(&live.boxes[k * width], box, width) && inside(live.at[k])) {
            live.at[k] = live.at.back();
            live.at.pop_back();
            std::copy(live.boxes.end() - static_cast<long>(width), live.boxes.end(),
                      live.boxes.begin() + static_cast<long>(k * width));
            live.boxes.resize(live.at.size() * width);
            continue;
        }
        k++;
    }
    live.at.push_back(index);
    live.boxes.insert(live.boxes.end(), box, box + width);
}

#endif
