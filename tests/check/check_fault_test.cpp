/*
 * A fault found inside the search stops the check without ending the
 * program: the run of the system's loop is left, standard output is the
 * program's own again, and the fault's message reaches the caller, which
 * runCheck keeps as the report's error.
 */
#include "../../check/check_backend.h"

#include "../../sim/harness.h"

#include <gtest/gtest.h>

#include <stdio.h>

namespace {

const char FAULT[] = "a pass did what the search cannot follow";

uint32_t faultAtFirstRead(void * /*search*/)
{
    checkFault(FAULT);
}

uint32_t endAtFirstRead(void * /*search*/)
{
    harnessEnd(0);
}

TEST(CheckFault, a_fault_inside_a_run_ends_it_and_reaches_the_caller_with_standard_output_restored)
{
    FILE *const before = stdout;
    bool caught = false;
    try {
        backendRunLoop(faultAtFirstRead, nullptr);
    } catch (const CheckFault &fault) {
        caught = true;
        EXPECT_STREQ(fault.what(), FAULT);
    }
    EXPECT_TRUE(caught);
    EXPECT_EQ(stdout, before);
    /* The fault is not left behind: the next run ends as its boundary says. */
    EXPECT_NO_THROW(backendRunLoop(endAtFirstRead, nullptr));
    EXPECT_EQ(stdout, before);
}

TEST(CheckFault, a_fault_outside_a_run_is_thrown_at_once)
{
    EXPECT_THROW(checkFault(FAULT), CheckFault);
}

} // namespace
