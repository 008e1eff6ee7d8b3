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
    /* The sequence so far: the keys arrived, and those the passes so far delivered. */
    int arrived[MOST_PASSES * MOST_BURST] = {};
    int arrivedCount = 0;
    int delivered[MOST_PASSES * MOST_BURST + 1] = {};
    int deliveredCount = 0;
};

/* After the last pass: drains the queue and compares what it delivered with what arrived. */
void finishSequence(Enumeration &e, KeyQueue queue)
{
    int count = e.deliveredCount;
    while (keyQueueWaiting(&queue) > 0 && count <= e.arrivedCount) {
        e.delivered[count++] = keyQueueNextPass(&queue);
    }
    bool inOrder = count == e.arrivedCount;
    for (int i = 0; i < e.arrivedCount && inOrder; i++) {
        inOrder = e.delivered[i] == e.arrived[i];
    }
    e.checked++;
    if (!inOrder && e.failure.empty()) {
        e.failure = "arrived";
        for (int i = 0; i < e.arrivedCount; i++) {
            e.failure += " " + std::to_string(e.arrived[i]);
        }
        e.failure += ", delivered";
        for (int i = 0; i < count; i++) {
            e.failure += " " + std::to_string(e.delivered[i]);
        }
    }
}

/*
 * Every sequence of at most burst keys before each pass, from the given pass
 * on, gapLength of them before it so far. The queue is as the sequence so
 * far left it: a sequence shares the queue's work on its beginning with
 * every other that begins alike. The recursion is bounded: at most
 * passes * (burst + 1) deep.
 */
void enumerate(Enumeration &e, const KeyQueue &queue, int pass, int gapLength, // NOLINT(misc-no-recursion)
               uint32_t now)
{
    /* The gap as it stands is one choice: the pass takes its key. */
    KeyQueue next = queue;
    const int deliveredBefore = e.deliveredCount;
    const int key = keyQueueNextPass(&next);
    if (key != 0) {
        e.delivered[e.deliveredCount++] = key;
    }
    /* passes is at most MOST_PASSES; the second bound says so to the compiler. */
    if (pass + 1 >= e.passes || pass + 1 >= MOST_PASSES) {
        finishSequence(e, next);
    } else {
        enumerate(e, next, pass + 1, 0, now + DEFAULT_PERIOD_MS);
    }
    e.deliveredCount = deliveredBefore;
    if (gapLength >= e.burst || e.arrivedCount >= MOST_PASSES * MOST_BURST) {
        return;
    }
    for (int k = 0; k < e.keyCount; k++) {
        /* Of the alike keys not arrived yet only the first given: the others are its renamings. */
        if (k < e.alike && k > e.alikeArrived) {
            continue;
        }
        const bool firstArrival = k < e.alike && k == e.alikeArrived;
        e.alikeArrived += firstArrival ? 1 : 0;
        next = queue;
        keyQueueArrive(&next, e.keys[k], now, e.arrival);
        e.arrived[e.arrivedCount++] = e.keys[k];
        enumerate(e, next, pass, gapLength + 1, now);
        e.arrivedCount--;
        e.alikeArrived -= firstArrival ? 1 : 0;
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
        KeyQueue start;
        keyQueueInit(&start);
        enumerate(e, start, 0, 0, 1000); /* the first keys arrive at 1000 ms */
        checked += e.checked;
        if (failure.empty() && !e.failure.empty()) {
            failure = e.failure;
        }
    }
    return checked;
}
