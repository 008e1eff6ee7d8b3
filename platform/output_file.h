/*
 * output_file.h - every file a program writes where the user points it
 * (doorlock --record, doorlock-replay --vcd and --junit, doorlock-check's
 * counterexamples), written the one careful way:
 *
 *   - a regular file, or a name that does not exist yet, is written whole or
 *     not at all: into a temporary file beside it ("NAME.part-PID-N"), which
 *     takes the file's name (rename) only once everything is written; an
 *     existing file keeps its permissions, and one the user may not write to
 *     is refused;
 *   - what is not a regular file (a device such as /dev/null or /dev/full, a
 *     FIFO, a socket) is written straight into, never replaced;
 *   - a symbolic link is followed to its target, which is written as above
 *     (a link to a missing file creates that file); the link stays;
 *   - "-", where the program allows it, is standard output;
 *   - a folder is refused.
 *
 * No exceptions and no heap: the paths are kept in fixed buffers. A board
 * or a web page has no such files to protect; there the same calls write
 * straight into the file (output_file_plain.cpp).
 */
#ifndef DOORLOCK_OUTPUT_FILE_H
#define DOORLOCK_OUTPUT_FILE_H

#include <stddef.h>
#include <stdio.h>

/* The longest path taken, with its terminating zero. */
const size_t OUTPUT_PATH_MAX = 4096;

struct OutputFile {
    int fd = -1;            /* open while writing */
    FILE *stream = nullptr; /* the stream over fd, after outputStream */
    bool standardOutput = false;
    bool replacing = false; /* written under temporary, renamed to target at the end */
    int slot = -1;          /* its place among the temporary files removed on a signal */
    char target[OUTPUT_PATH_MAX] = {};
    char temporary[OUTPUT_PATH_MAX] = {};
};

/*
 * Opens path for writing as the header says ("-" is standard output only
 * when allowStandardOutput). Returns 0, or the system's reason (an errno
 * value: EISDIR for a folder, EACCES for a file the user may not write).
 * Blocks, as a shell's redirection does, on a FIFO that nobody reads yet.
 */
int outputOpen(OutputFile &out, const char *path, bool allowStandardOutput);

/* A stdio stream over the open file (fully buffered); null when none can be made. */
FILE *outputStream(OutputFile &out);

/* Writes all of data: 0, or the system's reason. */
int outputWrite(OutputFile &out, const void *data, size_t size);

/*
 * Ends the file: flushes and closes it, and gives a temporary file its
 * name. Returns 0, or the system's reason, in which case a temporary file
 * is removed and the file named by the user is as it was.
 */
int outputClose(OutputFile &out);

/* Ends the file without keeping it: a temporary file is removed, the file named by the user stays as it was. */
void outputDiscard(OutputFile &out);

/*
 * Removes every temporary file still being written: for a signal handler
 * before the program ends (async-signal-safe: unlink only).
 */
void outputRemoveTemporaries();

/*
 * On SIGINT, SIGTERM and SIGHUP (each one not ignored when called): calls
 * beforeEnd (null for none; it must be async-signal-safe), removes the
 * temporary files, and ends the program by the same signal, as it would have
 * ended without the handler (status 128 + the signal's number in a shell).
 */
void outputRemoveOnSignals(void (*beforeEnd)(int signalNumber));

#endif
