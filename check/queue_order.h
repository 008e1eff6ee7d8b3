/*
 * queue_order.h - the shared key queue (platform/key_queue.h) delivers the
 * keys in the order they arrive: checked on the real queue code, over every
 * way a few presses can arrive between passes.
 *
 * This is what reduces opens-only-by-typed-password under the queued key
 * model (the terminal and web backends) to opens-only-by-right: if the
 * system is given the typed keys one per pass in typed order, the input
 * codes it takes are those of single presses, which the input-code search
 * covers.
 */
#ifndef DOORLOCK_CHECK_QUEUE_ORDER_H
#define DOORLOCK_CHECK_QUEUE_ORDER_H

#include <stdint.h>

#include <string>

/*
 * Every sequence of arrivals of the given keys (virtual-key codes), at most
 * burst of them before each of `passes` passes, arriving as presses (as a
 * browser tells them) and with nothing told (as a terminal's bytes, all of a
 * burst in one millisecond, passes 200 ms apart): the queue must deliver at
 * most one key per pass and, once drained, every key in arrival order.
 *
 * The first `alike` keys (the digit keys) are alike to the queue, which
 * compares key codes only for equality: a sequence and its renaming among
 * them are delivered alike, so of them only the sequences where they first
 * arrive in the order given are run (the first of them to arrive is the
 * first given, the next new one the second, ...), one per class.
 *
 * Returns the number of arrival sequences run; failure describes the first
 * that broke the order (empty when none did).
 */
uint64_t queueDeliversTypedOrder(const int *keyCodes, int keyCount, int alike, int burst, int passes,
                                 std::string &failure);

#endif
