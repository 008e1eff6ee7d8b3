/*
 * queue_order.cpp - the key queue's order, checked on the real queue code;
 * see queue_order.h.
 */
#include "queue_order.h"

#include "../platform/key_queue.h"

#include <vector>

namespace {

struct Enumeration {
    const int *keys;
    int keyCount;
    int burst;
    int passes;
    int arrival;
    uint64_t checked = 0;
    std::string failure;
    std::vector<std::vector<int>> gaps; /* the keys arriving before each pass */
};

/* Runs one arrangement through a fresh queue and compares what it delivers with what arrived. */
void runArrangement(Enumeration &e)
{
    KeyQueue queue;
    keyQueueInit(&queue);
    std::vector<int> arrived;
    std::vector<int> delivered;
    uint32_t now = 1000;
    for (const std::vector<int> &gap : e.gaps) {
        for (int key : gap) {
            keyQueueArrive(&queue, key, now, e.arrival);
            arrived.push_back(key);
        }
        const int key = keyQueueNextPass(&queue);
        if (key != 0) {
            delivered.push_back(key);
        }
        now += 200;
    }
    while (keyQueueWaiting(&queue) > 0) {
        delivered.push_back(keyQueueNextPass(&queue));
    }
    e.checked++;
    if (delivered != arrived && e.failure.empty()) {
        e.failure = "arrived";
        for (int key : arrived) {
            e.failure += " " + std::to_string(key);
        }
        e.failure += ", delivered";
        for (int key : delivered) {
            e.failure += " " + std::to_string(key);
        }
    }
}

/* Every sequence of at most burst keys before each pass, from the given pass on. */
void enumerate(Enumeration &e, int pass, std::vector<int> &gap)
{
    if (pass == e.passes) {
        runArrangement(e);
        return;
    }
    e.gaps[static_cast<size_t>(pass)] = gap;
    std::vector<int> none;
    enumerate(e, pass + 1, none);
    if (static_cast<int>(gap.size()) < e.burst) {
        for (int k = 0; k < e.keyCount; k++) {
            gap.push_back(e.keys[k]);
            enumerate(e, pass, gap);
            gap.pop_back();
        }
    }
}

} // namespace

uint64_t queueDeliversTypedOrder(const int *keyCodes, int keyCount, int burst, int passes, std::string &failure)
{
    uint64_t checked = 0;
    failure.clear();
    for (int arrival : {KEY_ARRIVAL_PRESS, KEY_ARRIVAL_UNKNOWN}) {
        Enumeration e;
        e.keys = keyCodes;
        e.keyCount = keyCount;
        e.burst = burst;
        e.passes = passes;
        e.arrival = arrival;
        e.gaps.assign(static_cast<size_t>(passes), std::vector<int>());
        std::vector<int> gap;
        enumerate(e, 0, gap);
        checked += e.checked;
        if (failure.empty() && !e.failure.empty()) {
            failure = e.failure;
        }
    }
    return checked;
}
