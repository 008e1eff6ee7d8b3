/*
 * doorlock_cli.cpp - the doorlock program's command line, in front of the
 * system's own main loop (doorlockMain), for every console backend.
 *
 * The arguments are checked before the console is touched: a wrong one is
 * refused with the usage on standard error and status 2, and the terminal
 * is left exactly as it was.
 */
#include "console.h"

#include "../tables/exit_status.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

namespace {

const char VERSION[] = "1.0";

const char usage[] = "usage: doorlock [--record FILE]\n"
                     "\n"
                     "Runs the door lock on this console: the digit keys are the keypad, the\n"
                     "arrows the key sensor (left), the keypad cover (down), the inside lock\n"
                     "button (up) and the door (right). It runs until it is ended (Ctrl-C).\n"
                     "\n"
                     "  --record FILE  also write the session to FILE as a scenario, which\n"
                     "                 doorlock-replay plays back to the same transcript\n"
                     "  --help         show this text\n"
                     "  --version      show the program's version\n";

int usageError(const char *message, const char *argument)
{
    fprintf(stderr, "doorlock: error: %s '%s'\n%s", message, argument, usage);
    return EXIT_STATUS_USAGE;
}

} // namespace

int main(int argc, char **argv)
{
    const char *recordPath = nullptr;
    for (int i = 1; i < argc; i++) {
        const char *argument = argv[i];
        if (strcmp(argument, "--help") == 0) {
            fputs(usage, stdout);
            return fflush(stdout) == 0 ? 0 : 1;
        }
        if (strcmp(argument, "--version") == 0) {
            printf("doorlock %s\n", VERSION);
            return fflush(stdout) == 0 ? 0 : 1;
        }
        if (strcmp(argument, "--record") == 0) {
            if (i + 1 >= argc) {
                return usageError("a file must follow", argument);
            }
            if (recordPath != nullptr) {
                return usageError("given twice:", argument);
            }
            recordPath = argv[++i];
            if (consoleCanRecord() == 0) {
                fprintf(stderr, "doorlock: error: --record is not available on this console\n");
                return EXIT_STATUS_USAGE;
            }
            continue;
        }
        return usageError(argument[0] == '-' ? "unknown option" : "unexpected argument", argument);
    }
    if (recordPath != nullptr) {
        const int error = consoleRecordTo(recordPath);
        if (error != 0) {
            fprintf(stderr, "doorlock: error: cannot create %s: %s\n", recordPath, strerror(error));
            return EXIT_STATUS_USAGE;
        }
    }
    consoleSetUp();
    return doorlockMain();
}
