/*
 * key_queue.cpp - key presses in the order they arrive, one per pass
 * (key_queue.h).
 */
#include "key_queue.h"

namespace {

bool isWaiting(const KeyQueue *queue, unsigned char keyCode)
{
    for (int i = 0; i < queue->count; i++) {
        if (queue->waiting[(queue->first + i) % KEY_QUEUE_CAPACITY] == keyCode) {
            return true;
        }
    }
    return false;
}

void append(KeyQueue *queue, unsigned char keyCode)
{
    if (queue->count == KEY_QUEUE_CAPACITY) {
        /* Full: the oldest waiting press makes room. */
        queue->first = static_cast<unsigned char>((queue->first + 1) % KEY_QUEUE_CAPACITY);
        queue->count--;
    }
    queue->waiting[(queue->first + queue->count) % KEY_QUEUE_CAPACITY] = keyCode;
    queue->count++;
}

/* Whether an arrival that the source cannot tell is an auto-repeat; keeps the run's record. */
bool guessRepeat(KeyQueue *queue, unsigned char keyCode, uint32_t nowMs)
{
    const uint32_t gap = nowMs - queue->latestArrivalMs;
    if (keyCode != queue->latestKey || gap > KEY_REPEAT_DELAY_MS) {
        queue->repeating = 0;
        return false;
    }
    if (gap > KEY_REPEAT_GAP_MS) {
        queue->repeating = 1; /* perhaps the first repeat: it counts, and fast ones after it are repeats */
        return false;
    }
    return gap > 0 && queue->repeating != 0;
}

} // namespace

void keyQueueInit(KeyQueue *queue)
{
    for (unsigned char &slot : queue->waiting) {
        slot = 0;
    }
    queue->first = 0;
    queue->count = 0;
    queue->delivered = 0;
    queue->latestKey = 0;
    queue->repeating = 0;
    queue->latestArrivalMs = 0;
}

void keyQueueArrive(KeyQueue *queue, int keyCode, uint32_t nowMs, int arrival)
{
    if (keyCode <= 0 || keyCode > 255) {
        return;
    }
    const unsigned char code = static_cast<unsigned char>(keyCode);
    bool repeat = arrival == KEY_ARRIVAL_REPEAT;
    if (arrival == KEY_ARRIVAL_UNKNOWN) {
        repeat = guessRepeat(queue, code, nowMs);
    } else if (code != queue->latestKey) {
        queue->repeating = 0;
    }
    queue->latestKey = code;
    queue->latestArrivalMs = nowMs;
    /* A repeat of a key still waiting adds nothing; one taken already comes again once. */
    if (repeat && isWaiting(queue, code)) {
        return;
    }
    append(queue, code);
}

int keyQueueNextPass(KeyQueue *queue)
{
    queue->delivered = 0;
    if (queue->count > 0) {
        queue->delivered = queue->waiting[queue->first];
        queue->first = static_cast<unsigned char>((queue->first + 1) % KEY_QUEUE_CAPACITY);
        queue->count--;
    }
    return queue->delivered;
}

int keyQueuePressed(const KeyQueue *queue, int keyCode)
{
    return queue->delivered != 0 && keyCode == queue->delivered ? 1 : 0;
}

int keyQueueWaiting(const KeyQueue *queue)
{
    return queue->count;
}
