/*
 * queue_order.cpp - the key queue's order, checked on the real queue code;
 * see queue_order.h.
 */
#include "queue_order.h"

#include "../platform/key_queue.h"
#include "../tables/timing.h"

namespace {

const int MOST_PASSES = 4;
const int MOST_BURST = 8;

struct Enumeration {
    const int *keys;
    int keyCount;
    int alike;
    int alikeArrived = 0; /* the alike keys in the sequence so far: the first this many */
    int burst;
    int passes;
    int arrival;
    uint64_t checked = 0;
    std::string failure;
    int gap[MOST_PASSES][MOST_BURST] = {}; /* the keys arriving before each pass */
    int gapLength[MOST_PASSES] = {};
};

/* Runs one arrangement through a fresh queue and compares what it delivers with what arrived. */
void runArrangement(Enumeration &e)
{
    KeyQueue queue;
    keyQueueInit(&queue);
    int arrived[MOST_PASSES * MOST_BURST];
    int delivered[MOST_PASSES * MOST_BURST + 1];
    int arrivedCount = 0;
    int deliveredCount = 0;
    bool inOrder = true;
    uint32_t now = 1000;
    for (int pass = 0; pass < e.passes; pass++) {
        for (int i = 0; i < e.gapLength[pass]; i++) {
            keyQueueArrive(&queue, e.gap[pass][i], now, e.arrival);
            arrived[arrivedCount++] = e.gap[pass][i];
        }
        const int key = keyQueueNextPass(&queue);
        if (key != 0) {
            delivered[deliveredCount++] = key;
        }
        now += DEFAULT_PERIOD_MS;
    }
    while (keyQueueWaiting(&queue) > 0 && deliveredCount <= arrivedCount) {
        delivered[deliveredCount++] = keyQueueNextPass(&queue);
    }
    inOrder = deliveredCount == arrivedCount;
    for (int i = 0; i < arrivedCount && inOrder; i++) {
        inOrder = delivered[i] == arrived[i];
    }
    e.checked++;
    if (!inOrder && e.failure.empty()) {
        e.failure = "arrived";
        for (int i = 0; i < arrivedCount; i++) {
            e.failure += " " + std::to_string(arrived[i]);
        }
        e.failure += ", delivered";
        for (int i = 0; i < deliveredCount; i++) {
            e.failure += " " + std::to_string(delivered[i]);
        }
    }
}

/*
 * Every sequence of at most burst keys before each pass, from the given pass
 * on. The recursion is bounded: at most passes * (burst + 1) deep.
 */
void enumerate(Enumeration &e, int pass) // NOLINT(misc-no-recursion): bounded, see above
{
    /* passes is at most MOST_PASSES; the second bound says so to the
       compiler, which otherwise warns of indexes past the arrays. */
    if (pass >= e.passes || pass >= MOST_PASSES) {
        runArrangement(e);
        return;
    }
    /* The gap as it stands is one choice; the next pass's starts empty. */
    if (pass + 1 < e.passes && pass + 1 < MOST_PASSES) {
        e.gapLength[pass + 1] = 0;
    }
    enumerate(e, pass + 1);
    if (e.gapLength[pass] < e.burst) {
        for (int k = 0; k < e.keyCount; k++) {
            /* Of the alike keys not arrived yet only the first given: the others are its renamings. */
            if (k < e.alike && k > e.alikeArrived) {
                continue;
            }
            const bool firstArrival = k < e.alike && k == e.alikeArrived;
            e.alikeArrived += firstArrival ? 1 : 0;
            e.gap[pass][e.gapLength[pass]++] = e.keys[k];
            enumerate(e, pass);
            e.gapLength[pass]--;
            e.alikeArrived -= firstArrival ? 1 : 0;
        }
    }
}

} // namespace

uint64_t queueDeliversTypedOrder(const int *keyCodes, int keyCount, int alike, int burst, int passes,
                                 std::string &failure)
{
    if (passes > MOST_PASSES) {
        passes = MOST_PASSES;
    }
    if (burst > MOST_BURST) {
        burst = MOST_BURST;
    }
    uint64_t checked = 0;
    failure.clear();
    for (int arrival : {KEY_ARRIVAL_PRESS, KEY_ARRIVAL_UNKNOWN}) {
        Enumeration e;
        e.keys = keyCodes;
        e.keyCount = keyCount;
        e.alike = alike;
        e.burst = burst;
        e.passes = passes;
        e.arrival = arrival;
        e.gapLength[0] = 0;
        enumerate(e, 0);
        checked += e.checked;
        if (failure.empty() && !e.failure.empty()) {
            failure = e.failure;
        }
    }
    return checked;
}
