/*
 * pass_times.cpp - the times of a run's passes; see pass_times.h.
 */
#include "pass_times.h"

#include <stddef.h>

// Starts every time at 0, as if a source reached each pass with length 0, then lowers a later time
// to earlier + bound whenever that is smaller.
bool solveTimes(int passes, const std::vector<TimeConstraint> &constraints, std::vector<int64_t> &times)
{
    times.assign(static_cast<size_t>(passes), 0);
    // Up to passes + 1 rounds: without a contradicting cycle the times settle within passes
    // rounds, so a change in every round means the constraints contradict.
    for (int round = 0; round <= passes; round++) {
        bool changed = false;
        for (const TimeConstraint &c : constraints) {
            const int64_t through = times[static_cast<size_t>(c.earlier)] + c.bound;
            if (through < times[static_cast<size_t>(c.later)]) {
                times[static_cast<size_t>(c.later)] = through;
                changed = true;
            }
        }
        if (!changed) {
            // Subtracting the first time keeps every difference, so each constraint still holds
            // once pass 0 sits at 0.
            const int64_t first = times[0];
            for (int64_t &t : times) {
                t -= first;
            }
            return true;
        }
    }
    return false;
}
