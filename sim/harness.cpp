/*
 * harness.cpp - runs the system's main loop until its backend ends the run;
 * see harness.h.
 */
#include "harness.h"

#include "scripted.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

jmp_buf runEnd;
bool running = false;
int endStatus = 0;

} // namespace

int harnessRunLoop()
{
    running = true;
    if (setjmp(runEnd) == 0) {
        doorlockMain();
    }
    running = false;
    return endStatus;
}

void harnessEnd(int status)
{
    if (!running) {
        fflush(stdout);
        fprintf(stderr, "doorlock: the run ended, but no run was under way\n");
        abort();
    }
    endStatus = status;
    longjmp(runEnd, 1);
}

int harnessRunScenario(const Scenario &scenario, const char *fileName, int encoding,
                       void (*passHandler)(uint64_t elapsedMs))
{
    scriptLoad(&scenario, fileName, encoding);
    scriptSetPassHandler(passHandler);
    const int status = harnessRunLoop();
    scriptSetPassHandler(nullptr);
    return status;
}
