/*
 * exit_status.h - what the exit status of every doorlock program means:
 * doorlock, doorlock-replay and doorlock-check, and the page that runs
 * doorlock-replay (through the wasm module).
 *
 * Header only, constant data.
 */
#ifndef DOORLOCK_TABLES_EXIT_STATUS_H
#define DOORLOCK_TABLES_EXIT_STATUS_H

/* Everything asked was done and held (a scenario's expects, the checker's properties). */
const int EXIT_STATUS_PASSED = 0;
/* The run was done and something did not hold: an expect failed, a property is violated. */
const int EXIT_STATUS_FAILED = 1;
/* Nothing ran: a wrong command line, or an input (a scenario) that was refused. */
const int EXIT_STATUS_USAGE = 2;
/* The run ended, but its output (a transcript, a waveform, a report) could not be written in full. */
const int EXIT_STATUS_OUTPUT = 3;
/* The check ran, nothing was found violated, but a property was left unproven ("not checked"). */
const int EXIT_STATUS_UNPROVEN = 4;

struct ExitStatusFact {
    int status;
    const char *name;    /* one word, for a page's styles and for logs */
    const char *meaning; /* a sentence for a person */
};

constexpr ExitStatusFact EXIT_STATUS_TABLE[] = {
    {EXIT_STATUS_PASSED, "passed", "the run ended and everything asked held"},
    {EXIT_STATUS_FAILED, "failed", "an expect or a property did not hold"},
    {EXIT_STATUS_USAGE, "usage", "a usage or input error: nothing ran"},
    {EXIT_STATUS_OUTPUT, "output", "the output could not be written in full"},
    {EXIT_STATUS_UNPROVEN, "unproven", "no property was violated, but one was left not checked"},
};

const int EXIT_STATUS_COUNT = static_cast<int>(sizeof EXIT_STATUS_TABLE / sizeof EXIT_STATUS_TABLE[0]);

#endif
