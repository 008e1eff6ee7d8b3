/*
 * trace_sink.h - where the system's writes go while the checker runs it.
 *
 * The checker defines the standard output functions the system writes with
 * (puts, printf, putchar), so nothing the system writes is formatted into a
 * terminal: the trace lines of a pass are hashed, and the status panel,
 * which main writes after them and which starts with its separator line, is
 * counted and left unformatted. The checker writes its own report with
 * fputs, fprintf and fwrite, which stay the C library's.
 */
#ifndef DOORLOCK_CHECK_TRACE_SINK_H
#define DOORLOCK_CHECK_TRACE_SINK_H

#include <stdint.h>

/* A new pass: no trace line yet, the panel not begun. */
void traceSinkBeginPass();

/* The hash of the trace lines written so far in this pass (0 for none). */
uint64_t traceSinkHash();

#endif
