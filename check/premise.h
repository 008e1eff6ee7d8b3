/*
 * premise.h - the premise of the timed search, read from the system's
 * sources: the system uses time only through its timer stamps.
 *
 * The count `tick` is stored by the main loop (from platformTickCount, the
 * system's one clock) and read only inside the two timer helpers of
 * Defind.h. The value of timerStart() is only stored in a stamp. A stamp is
 * only declared, stopped (-1), started (= timerStart()), asked whether it
 * runs (== -1, != -1) or tested against a limit (timerRunOut(stamp, limit)).
 * No other clock is reached. The scan refuses anything else, naming file
 * and line, and lists every limit test: which stamp, against which limit
 * (the expression as written, which the checker's build compiles as a
 * constant), where. Building doorlock-check runs it (premise_main.cpp).
 */
#ifndef DOORLOCK_CHECK_PREMISE_H
#define DOORLOCK_CHECK_PREMISE_H

#include <string>
#include <vector>

/* A use of time the premise does not allow. */
struct PremiseBreak {
    std::string file;
    int line;
    std::string what;
};

/* A call timerRunOut(stamp, limit): the stamp's name, the limit's expression as written, where. */
struct TimerTestSite {
    std::string stamp;
    std::string limit;
    std::string file;
    int line;
};

struct PremiseScan {
    std::vector<PremiseBreak> breaks;
    std::vector<TimerTestSite> sites;
};

/*
 * Scans one source file (named file in messages; the timer helpers may be
 * defined only in a file whose name ends in Defind.h); stamps are the timer
 * stamps' names. Adds what it finds to scan.
 */
void premiseScan(const std::string &source, const std::string &file, const std::vector<std::string> &stamps,
                 PremiseScan &scan);

#endif
