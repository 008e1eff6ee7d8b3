/*
 * command_line.h - the command-line convention of doorlock's programs
 * (doorlock, doorlock-replay, doorlock-check), kept here once:
 *
 *   - `--help` (or `-h`) prints the usage on standard output and ends with
 *     status 0; `--version` prints "PROGRAM VERSION", the version of the
 *     build (CMake's project version);
 *   - every message on standard error reads "PROGRAM: error: MESSAGE";
 *   - every usage error ends with status 2, the message followed by the usage;
 *   - an option that takes a value takes it as the next argument or after
 *     '=' (`--vcd FILE`, `--vcd=FILE`; a short one also joined, `-j2`);
 *   - an option given twice is refused, naming it, unless it is marked as
 *     one that adds up (given once per item);
 *   - `--` ends the options; `-` alone is an operand (standard input).
 *
 * Plain C++ over stdio: no exceptions and no heap, so that a board's build
 * (no exceptions, no allocator) uses it as a host's does.
 */
#ifndef DOORLOCK_COMMAND_LINE_H
#define DOORLOCK_COMMAND_LINE_H

#include "../tables/exit_status.h"

#include <stdint.h>

struct CliOption {
    const char *name;      /* "--vcd" */
    const char *shortName; /* "-j", or null */
    const char *valueName; /* what follows it, as in "--vcd needs a file": "a file"; null for a flag */
    bool repeatable;       /* may be given more than once, each use handled in turn */
};

struct CliProgram {
    const char *name;  /* "doorlock-replay" */
    const char *usage; /* the whole --help text */
    const CliOption *options;
    int optionCount;      /* at most 32 */
    int writeErrorStatus; /* the status when --help or --version cannot be written */
};

/* The version of the build, as --version prints it. */
const char *cliVersion();

/* Prints "PROGRAM: error: " and the formatted message, and a line end, on standard error. */
void cliError(const CliProgram &program, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

/*
 * The one form of an error about a file: "PROGRAM: error: PATH: WHAT: WHY",
 * WHY the system's reason for the errno value error ("cannot create",
 * "No such file or directory").
 */
void cliFileError(const CliProgram &program, const char *path, const char *what, int error);

/* As cliError, then the usage; returns EXIT_STATUS_USAGE. */
int cliUsageError(const CliProgram &program, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

/* Prints text (the usage, the version line) on standard output: 0, or the program's writeErrorStatus, said why. */
int cliPrint(const CliProgram &program, const char *what, const char *text);

/* --version: "PROGRAM VERSION" on standard output; the status to end with. */
int cliPrintVersion(const CliProgram &program);

/*
 * Whether an option may be used now: marks it in `given` (a bit per index
 * of the program's options), and refuses a second use of one that does not
 * add up with a usage error naming it. Returns 0, or the status to end with.
 * For a program that reads its own arguments; cliNext calls it.
 */
int cliFirstUse(const CliProgram &program, int option, uint32_t &given);

enum CliItem {
    CLI_OPTION,  /* an option: index and value (null for a flag) */
    CLI_OPERAND, /* an argument that is no option: value */
    CLI_END,     /* no more arguments */
    CLI_EXIT     /* --help, --version or a usage error: end with status */
};

struct CliParser {
    const CliProgram *program;
    int argc;
    char **argv;
    int next;          /* the index of the next argument */
    bool optionsEnded; /* after "--" */
    uint32_t given;    /* the options seen, a bit each */
    /* The latest item: */
    int option;        /* CLI_OPTION: its index in the program's options */
    const char *value; /* CLI_OPTION: its value, or null; CLI_OPERAND: the argument */
    int status;        /* CLI_EXIT: the exit status */
};

void cliStart(CliParser &parser, const CliProgram &program, int argc, char **argv);

/* Reads the next item of the command line; --help and --version are answered here. */
CliItem cliNext(CliParser &parser);

/* A whole decimal number within [low, high]; false for anything else (no sign, no spaces). */
bool cliNumber(const char *text, unsigned long long low, unsigned long long high, unsigned long long &value);

#endif
