/*
 * key_queue.h - key presses in the order they arrive, one per pass.
 *
 * A pure queue: no input or output, no allocation, no clock of its own; plain
 * functions over a small state that the caller owns. Times are milliseconds
 * of any count that wraps modulo 2^32.
 *
 * Every press that arrives is its own press, none merged and none lost, and
 * the program gets them first come first served, one per pass: at the start
 * of each pass (keyQueueNextPass) the oldest waiting press becomes the pass's
 * key, and for that pass keyQueuePressed answers non-zero for it, as often as
 * it is asked. A key nobody asks about in its pass (a digit while the keypad
 * cover is shut) is gone when the next pass starts, as a key behind a closed
 * cover cannot be pressed: the queue never waits for it, so the arrows go on
 * working behind a closed cover.
 *
 * A key held down is not a stream of presses. What arrives while a key is
 * held is its auto-repeat, and an auto-repeat arrival of a key that is still
 * waiting adds nothing: a held key is taken about once per pass while held,
 * and at most one press of it is left when it is let go. Where the source
 * says which arrivals are repeats (a browser's keydown.repeat), it passes
 * KEY_ARRIVAL_PRESS or KEY_ARRIVAL_REPEAT. A terminal does not say; for it
 * (KEY_ARRIVAL_UNKNOWN) the queue tells auto-repeat from typing by timing:
 *   - auto-repeat starts with a delay (the first repeat comes 250 to 1000 ms
 *     after the press) and then follows fast (every 30 to 40 ms, at most
 *     KEY_REPEAT_GAP_MS). An arrival of the same key as the latest arrival,
 *     within KEY_REPEAT_GAP_MS of it, in a run of that key that has had such
 *     a delay, is a repeat;
 *   - everything else is a press: a key typed again at any speed without
 *     that delay ("55" typed quickly counts twice), and keys that arrive in
 *     the same millisecond (a paste: twenty digits count twenty, in order).
 * So only a key typed again within KEY_REPEAT_DELAY_MS and then once more
 * within KEY_REPEAT_GAP_MS while that earlier press still waits, a rhythm no
 * hand types on one key, is taken for auto-repeat.
 *
 * At most KEY_QUEUE_CAPACITY presses wait; beyond that the oldest waiting
 * press is dropped, and nothing else.
 */
#ifndef DOORLOCK_KEY_QUEUE_H
#define DOORLOCK_KEY_QUEUE_H

#include <stdint.h>

const int KEY_QUEUE_CAPACITY = 64;

/* The longest gap between two auto-repeats of a held key. */
const uint32_t KEY_REPEAT_GAP_MS = 100;
/* The longest delay from a press to its first auto-repeat. */
const uint32_t KEY_REPEAT_DELAY_MS = 1000;

/* What the source knows of an arrival. */
const int KEY_ARRIVAL_UNKNOWN = 0; /* told by timing */
const int KEY_ARRIVAL_PRESS = 1;   /* a new press */
const int KEY_ARRIVAL_REPEAT = 2;  /* an auto-repeat of a key held down */

struct KeyQueue {
    unsigned char waiting[KEY_QUEUE_CAPACITY]; /* key codes, a ring from `first` */
    unsigned char first;
    unsigned char count;
    unsigned char delivered;  /* the key of the current pass, 0 for none */
    unsigned char latestKey;  /* the key of the latest arrival, 0 for none */
    unsigned char repeating;  /* the latest key's run has had an auto-repeat delay */
    uint32_t latestArrivalMs; /* when the latest arrival came */
};

/* Sets the state to its start: nothing waiting, no key in the current pass. */
void keyQueueInit(KeyQueue *queue);

/* A key arrived at nowMs. keyCode is a virtual-key code, 1 to 255; others are ignored. */
void keyQueueArrive(KeyQueue *queue, int keyCode, uint32_t nowMs, int arrival);

/* A new pass starts: the oldest waiting press becomes its key. Returns that key, or 0. */
int keyQueueNextPass(KeyQueue *queue);

/* Non-zero when keyCode is the key of the current pass. */
int keyQueuePressed(const KeyQueue *queue, int keyCode);

/* The number of presses waiting for a later pass. */
int keyQueueWaiting(const KeyQueue *queue);

#endif
