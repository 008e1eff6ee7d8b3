/*
 * Parses a scenario, runs it through the harness while standard output is captured, and returns
 * the status and transcript; readFile loads a whole file in binary mode and fails the test if it
 * cannot be read.
 */
#include "scenario_runner.h"

#include "../sim/harness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

ScenarioRun runScenario(const std::string &text, int encoding, const std::string &fileName,
                        void (*passHandler)(uint64_t elapsedMs))
{
    ScenarioRun run;
    static Scenario scenario;
    if (!parseScenario(text, fileName, scenario, run.error)) {
        // A parse failure never reaches the harness, so the output stays empty.
        run.status = 2;
        return run;
    }
    testing::internal::CaptureStdout();
    run.status = harnessRunScenario(scenario, fileName.c_str(), encoding, passHandler);
    // Pushes buffered C output into the capture before it is collected.
    fflush(stdout);
    run.output = testing::internal::GetCapturedStdout();
    return run;
}

std::string readFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << "cannot read " << path;
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}
