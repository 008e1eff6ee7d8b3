/*
 * suite_unavailable.cpp - doorlock-replay --check where there are no folders
 * to list nor a null device to send transcripts to (a board under a
 * debugger): refused as a usage error.
 */
#include "suite.h"

int runSuite(const CliProgram &program, const SuiteOptions &options)
{
    (void)options;
    cliError(program, "--check is not available on this build");
    return EXIT_STATUS_USAGE;
}
