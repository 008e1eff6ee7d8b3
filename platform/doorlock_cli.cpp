/*
 * doorlock_cli.cpp - the doorlock program's command line, in front of the
 * system's own main loop (doorlockMain), for every console backend.
 *
 * The arguments are checked before the console is touched: a wrong one is
 * refused with the usage on standard error and status 2, and the terminal
 * is left exactly as it was.
 */
#include "command_line.h"
#include "console.h"

#include <string.h>

namespace {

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

const CliOption options[] = {
    {"--record", nullptr, "a file", false},
};
const CliProgram program = {"doorlock", usage, options, 1, EXIT_STATUS_FAILED};

} // namespace

int main(int argc, char **argv)
{
    const char *recordPath = nullptr;
    CliParser parser;
    cliStart(parser, program, argc, argv);
    for (CliItem item = cliNext(parser); item != CLI_END; item = cliNext(parser)) {
        if (item == CLI_EXIT) {
            return parser.status;
        }
        if (item == CLI_OPERAND) {
            return cliUsageError(program, "unexpected argument '%s'", parser.value);
        }
        recordPath = parser.value; /* --record, the one option */
        if (consoleCanRecord() == 0) {
            cliError(program, "--record is not available on this console");
            return EXIT_STATUS_USAGE;
        }
    }
    if (recordPath != nullptr) {
        const int error = consoleRecordTo(recordPath);
        if (error != 0) {
            cliFileError(program, recordPath, "cannot create", error);
            return EXIT_STATUS_USAGE;
        }
    }
    consoleSetUp();
    return doorlockMain();
}
