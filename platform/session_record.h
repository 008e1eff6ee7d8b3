/*
 * session_record.h - a live session written down as a scenario that
 * doorlock-replay plays back to the same transcript.
 *
 * A pure formatter: no input or output, no allocation; plain functions over
 * a small state that the caller owns, writing text into the caller's buffer.
 * Safe to call from a signal handler.
 *
 * The caller reports every pass once, after the program has asked about its
 * keys: the millisecond count the pass read and the key the program took in
 * it (the one key answered pressed when asked; getInput takes at most one).
 * The text is a scenario of these steps:
 *   start COUNT    the first pass's count
 *   period MS      before a pass whose count is MS after the one before, when
 *                  that spacing differs from the last one written
 *   tap KEY        before the pass that took KEY
 *   pass / pass N  one pass, or a run of N passes at one spacing of which at
 *                  most the first took a key: quiet stretches take one line
 *                  (at most PASS_RUN_MAX passes, the format's limit on N)
 * Lines are handed out as they are complete. The run of passes still open is
 * written by sessionRecordEnd, so the text so far plus the end is a whole
 * scenario at every moment.
 */
#ifndef DOORLOCK_SESSION_RECORD_H
#define DOORLOCK_SESSION_RECORD_H

#include <stddef.h>
#include <stdint.h>

/* Room enough for the text of any one pass, or of the end. */
const size_t SESSION_RECORD_TEXT_MAX = 96;

struct SessionRecord {
    uint32_t lastCount; /* the count of the latest pass */
    uint32_t period;    /* the spacing in force in the text written */
    uint32_t openRun;   /* passes of the open run, not yet written; 0 before the first pass */
};

/* The state before the first pass. */
void sessionRecordInit(SessionRecord *record);

/*
 * One pass that read `count` and took `keyCode` (a virtual-key code, 0 for
 * none). Writes the lines it completes into text (room of at least
 * SESSION_RECORD_TEXT_MAX) and returns their length, 0 for none.
 */
size_t sessionRecordPass(SessionRecord *record, uint32_t count, int keyCode, char *text);

/* The line that closes the open run (text of SESSION_RECORD_TEXT_MAX); 0 when none is open. */
size_t sessionRecordEnd(const SessionRecord *record, char *text);

/* The scenario's name of a key ("0" to "9", "left", "down", "up", "right"), or null for another code. */
const char *sessionRecordKeyName(int keyCode);

#endif
