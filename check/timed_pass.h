/*
 * timed_pass.h - one real pass of the system for the timed searches: from a
 * lock state with its running timers at chosen ages, at a chosen count, and
 * what the pass did; the parts a set of ages splits into, and the set a
 * part leads to.
 */
#ifndef DOORLOCK_CHECK_TIMED_PASS_H
#define DOORLOCK_CHECK_TIMED_PASS_H

#include "canonical.h"
#include "options.h"
#include "property_ids.h"
#include "vars.h"
#include "zones.h"

#include "../sim/registry.h"

#include <stdint.h>

#include <string>
#include <vector>

/* What the passes and the counterexamples read of the timed search (timed_trace.h). */
struct TimedTrace {
    const CheckOptions *options = nullptr;
    const ZoneStore *store = nullptr;
    std::vector<int> inputKeys; /* scenario key of each input, -1 for none */
    SystemVars vars{};
    int stamps[TIMERS] = {};               /* registry indices of the timers' stamps */
    int32_t extrapolation[ZONE_SIZE] = {}; /* past this age no test tells ages apart */
    /*
     * One lock state per class of digit renamings: from each lock state the
     * searches press the digit keys digitKeysToPress names (canonical.h), a
     * digit left out being a renaming of a pressed one that leaves the lock
     * state as it is; no pass of it is run, and no successor stored.
     */
    bool reduced = false;
    DigitLayout digitLayout;
};

/* The count an ordinary pass runs at: far from -1 and from the wrap, so no stamp reads -1 by chance. */
const uint32_t ORDINARY_COUNT = 0x40000000u;
/*
 * The count every ordinary pass is run at again: ORDINARY_COUNT plus
 * 2^31 - 1, an odd prime, so the two differ in parity, in every residue
 * modulo any number below 2^31 - 1, in every bit and in the sign of tick.
 * A pass that does different things at the two reads the count otherwise
 * than through the timer stamps.
 */
const uint32_t TWIN_COUNT = ORDINARY_COUNT + 0x7FFFFFFFu;
const uint32_t MINUS_ONE_COUNT = 0xFFFFFFFFu;
/*
 * The twin of a pass at the count -1: -1 plus the same prime. At -1 only
 * timerStart() reads the count apart (it stamps 0), which the stamps'
 * check allows, so the two must do the same as every ordinary twin.
 */
const uint32_t MINUS_ONE_TWIN_COUNT = MINUS_ONE_COUNT + 0x7FFFFFFFu;

/*
 * The limits each timer is tested against: every limit test of the system
 * (timer_sites.h) and the timer's own limit, sorted, each once. They cut a
 * timer's ages into cells (cell c: at least c of the limits reached); a
 * code numbers one cell per timer (cell * stride, summed). Ages of one code
 * give every limit test of the system the same outcome.
 */
struct TimerCells {
    std::vector<int32_t> limits[TIMERS];
    uint32_t stride[TIMERS];
    uint32_t codes; /* how many codes there are */
};

/* The most codes: they are kept in 22 bits. */
const uint32_t MOST_CELL_CODES = 1u << 22;

/* Builds the cells from the system's limit tests; false with a message when one names no timer or they are too many. */
bool timerCellsBuild(std::string &error);
const TimerCells &timerCells();

/* The ages of timer t in its cell of the code: from low to high (-DBM_INFINITY, DBM_INFINITY where unbounded). */
void timedCellAges(uint32_t code, int t, int32_t &low, int32_t &high);

/* The largest limit timer t is tested against: past it plus 1 ms, no test tells two of its ages apart. */
int32_t timedLargestLimit(int t);

/* A non-empty part of an advanced set: its spacing range, the cells of its running timers' ages, the set. */
struct TimedPart {
    uint8_t range;
    uint32_t cells;
    Dbm set;
};

struct TimedPassContext {
    const TimedTrace *trace = nullptr;
    int tickVariable = 0;
    int observerOffset = 0; /* the entry observer's bit among the free bits */
};

/*
 * The trace's and the context's variables, limits and inputs for the
 * options (not their store, nor the reduction); false with a message when
 * the registry does not fit.
 */
bool timedTraceBuild(const CheckOptions &options, TimedTrace &trace, TimedPassContext &context, std::string &error);

/* The digit keys the timed searches press from the lock state, as bits of their values: all, or those of the class. */
uint32_t timedDigitsPressed(const TimedTrace &trace, const PackedState &q);

/*
 * The inputs (trace.inputKeys' indices) a timed search runs from the lock
 * state, as bits: every input but a digit behind a closed cover (not asked
 * about: the idle pass) and a digit timedDigitsPressed leaves out.
 */
uint32_t timedInputsRun(const TimedTrace &trace, const PackedState &q, const SharedSnapshot &before);

/* What a pass starts from: the lock state's variables, which timers run, the observer's bit. */
struct PassStart {
    SharedSnapshot before{};
    uint32_t running = 0;
    uint32_t ghost = 0;
};

/* What one real pass did. */
struct PassResult {
    SharedSnapshot after;
    PackedState q;   /* the lock state after, as stored */
    uint8_t started; /* timers started in the pass */
    int taken;       /* the key the pass took, -1 for none */
    uint64_t trace;  /* its trace lines */
    uint32_t ghost;  /* the entry observer's bit after */
    int32_t point[ZONE_SIZE];
    uint32_t count;
};

PassStart timedPassStart(const TimedPassContext &context, const PackedState &q);

/* The shared variables for a pass at the count, the running timers at the point's ages. */
SharedSnapshot timedPassVariables(const TimedPassContext &context, const PassStart &start, const int32_t *point,
                                  uint32_t count);

/* Sets the shared variables for a pass at the count, the running timers at the point's ages, the key marked. */
void timedPassLoad(const TimedPassContext &context, const PassStart &start, const int32_t *point, uint32_t count,
                   int input);

/*
 * Reads what the pass did into r (its point and count already set); a stamp
 * set to anything but idle, its old value or the pass's start stops the
 * check with status 2: the system would use time otherwise than the premise says.
 */
void timedPassFinish(const TimedPassContext &context, const PassStart &start, PassResult &r);

/*
 * What a pass run at two counts (a at ORDINARY_COUNT, b at TWIN_COUNT) did
 * differently beyond the counts' own difference, in words; empty when
 * nothing: every shared variable but the count and the stamps the same,
 * each stamp idle, kept or started at both, the same trace lines and key.
 */
std::string timedTwinDifference(const TimedPassContext &context, const PassResult &a, const PassResult &b);

/*
 * Stops the check with status 2 when the pass from the start with the key
 * (scenario numbering, -1 for none) did at its twin count something the
 * counts' difference does not explain, naming the first difference and the pass.
 */
void timedTwinCheck(const TimedPassContext &context, const PassStart &start, int keyOf, const PassResult &a,
                    const PassResult &b);

/* The same lock state after, the same timers started, the same trace lines and key. */
bool timedSameOutcome(const PassResult &a, const PassResult &b);

/* The set advanced by each spacing range, then split by every limit each running timer is tested against. */
void timedParts(const Dbm &set, uint32_t running, const std::vector<SpacingRange> &ranges,
                std::vector<TimedPart> &parts);

/*
 * The set the part leads to after run r: the timers it started at their
 * first age (0, or -1 at the count -1), those it stopped released,
 * extrapolated. minusOne, when not null, did the same at the count -1: its
 * first age -1 is joined in (exactly the points of both).
 */
Dbm timedSuccessor(const TimedPassContext &context, const Dbm &part, const PassResult &r, const PassResult *minusOne);

/* The same set before extrapolation: for sets with more clocks than the timers' (the requirements' observers). */
Dbm timedSuccessorExact(const TimedPassContext &context, const Dbm &part, const PassResult &r,
                        const PassResult *minusOne);

/* The runs of a pass from one lock state with one key at one code of ages: at the ordinary count, and at -1. */
struct KnownRuns {
    PassResult ordinary;
    PassResult minusOne;
    bool ranMinusOne;
};

/* The key the runs of a pass are kept by: the lock state's group, the timers at age 0, the cells, the input. */
inline uint64_t knownRunsKey(uint64_t group, uint32_t zeroAges, uint32_t cells, uint32_t input)
{
    return group << 30 | static_cast<uint64_t>(zeroAges) << 26 | static_cast<uint64_t>(cells) << 4 | input;
}

/* The timers that run in a stored lock state, a bit each. */
uint32_t timedRunning(const TimedPassContext &context, const PackedState &q);

/* The set a part leads to by a pass at the ordinary count that left these timers running and started these. */
Dbm timedStepSet(const TimedPassContext &context, const Dbm &part, uint32_t runningAfter, uint32_t started);

#endif
