/*
 * timed_product.cpp - property 3 on the timed search; see timed_product.h.
 */
#include "timed_product.h"

#include "../../src/Defind.h"
#include "../check_backend.h"
#include "../number_map.h"
#include "../pair_store.h"
#include "../progress.h"
#include "pass.h"

#include "../../sim/harness.h"

#include <string.h>

namespace {

/* How many pairs are expanded before the pairs they reach are stored. */
const int PENDING_PAIRS = 16;

/* The most inputs: no key, ten digits and the four arrows. */
const size_t INPUT_SLOTS = 16;

/* The successor sets a part keeps beside it; others are found in Product::successor. */
const int PART_SUCCESSORS = 4;

/* A non-empty part of a set, for the timers that run: the cells of its ages, its point and set. */
struct Part {
    uint32_t cells; /* timed_pass.h: every limit test of the system has one outcome in the part */
    uint16_t zero;  /* the running timers at age 0 at its point */
    int32_t point[ZONE_SIZE];
    Dbm set;
    /*
     * Its first successor sets, by the timers started and running after (started << 4 | running): the steps of
     * one part lead to few, and a part is at hand when its steps complete, where the map is a miss in memory.
     */
    uint8_t successors = 0;
    uint8_t successorKey[PART_SUCCESSORS];
    uint32_t successorZone[PART_SUCCESSORS];
};

/* One step of both runs: a part of the pair's set, and the input each run takes. */
struct PairJob {
    uint32_t part; /* in Product::partList */
    uint8_t first;
    uint8_t second;
};

/* What a pass did, as far as a pair step compares it. */
struct Step {
    uint32_t target; /* the lock state after, by id */
    uint8_t started;
    uint8_t running; /* the timers running after */
    uint64_t trace;
    int outputs[5];
};

struct Product {
    const TimedPassContext *context = nullptr;
    const ZoneStore *store = nullptr;
    Progress *progress = nullptr;
    PropertyResult *result = nullptr;
    IndexTable ids; /* into byId */
    std::vector<PackedState> byId;
    std::vector<PassStart> startById;

    ZoneIds zones;
    PairStore pairs;
    /*
     * What a pass did: every step run, and per row (a lock state, and a
     * part's outcomes and timers at age 0: key id << 8 | rowCode) the step
     * of each input, as its index + 1, 0 where none was run yet.
     */
    std::vector<Step> steps;
    NumberMap rowOf;
    std::vector<uint32_t> rowSteps; /* INPUT_SLOTS per row */
    /* The inputs of both runs in a step, per kind of step: [itself][digits may differ]. */
    std::vector<std::pair<uint8_t, uint8_t>> inputPairs[2][2];
    /* The parts of a set for the timers that run (key: set << 4 | running): partFirst, then partCount. */
    NumberMap partsOf;
    std::vector<uint32_t> partFirst;
    std::vector<uint32_t> partCount;
    std::vector<Part> partList;
    NumberMap successor; /* key: part << 8 | started << 4 | running after; the set's number */

    /* Where the search is: the stored states (as pairs with themselves), then the pairs. */
    bool onPairs = false;
    uint32_t source = 0;
    bool loaded = false;
    uint32_t side[2];
    std::vector<PairJob> jobs;
    size_t job = 0;
    int run = 0;
    uint32_t memoPart = NumberMap::NONE; /* the part memoRow is for, in the pair loaded */
    uint32_t memoRow[2];                 /* per side: its row at that part */
    std::vector<ZonePair> reached;       /* the pairs the pair loaded reached so far */
    /*
     * The pairs reached by the last pairs expanded, stored together: their
     * lookups, independent of each other, then overlap in memory. They are
     * stored in the order reached, so the store is as if each were stored
     * at once; only a pair they would cover may have been expanded
     * meanwhile.
     */
    std::vector<ZonePair> pending;
    int pendingPairs = 0;
    uint32_t done[2]; /* the steps of both runs of the job, by index */
    PassResult pass;
    PassResult twin; /* the same pass at the twin count (timed_pass.h) */
    bool passRunning = false;
    bool twinRunning = false;
    std::vector<TimedPart> split; /* timedParts's work */

    bool broken = false;
    bool timersDiffer = false;
};

uint32_t idOf(Product &p, const PackedState &q)
{
    uint64_t slot = 0;
    const uint32_t found = p.ids.find(
        stateHash(q), [&](uint32_t at) { return p.byId[at] == q; }, slot);
    if (found != IndexTable::EMPTY) {
        return found;
    }
    const uint32_t id = static_cast<uint32_t>(p.byId.size());
    p.byId.push_back(q);
    p.ids.put(slot, id, p.byId.size(), [&](uint32_t i) { return stateHash(p.byId[i]); });
    p.startById.push_back(timedPassStart(*p.context, q));
    return id;
}

/* The non-empty parts of the set for the timers that run: the first of them in partList, and how many. */
uint32_t partsOf(Product &p, uint32_t zone, uint32_t running)
{
    const uint64_t wanted = static_cast<uint64_t>(zone) << 4 | running;
    const uint32_t known = p.partsOf.find(wanted);
    if (known != NumberMap::NONE) {
        return known;
    }
    Dbm set;
    zoneIdSet(p.zones, zone, set);
    timedParts(set, running, p.context->trace->options->spacing, p.split);
    const uint32_t number = static_cast<uint32_t>(p.partFirst.size());
    p.partFirst.push_back(static_cast<uint32_t>(p.partList.size()));
    for (const TimedPart &split : p.split) {
        Part part{};
        part.cells = split.cells;
        part.set = split.set;
        /* Its highest point: a running timer is at age 0 there only where it is in the whole part. */
        dbmPoint(part.set, false, 1, part.point);
        part.zero = 0;
        for (int t = 0; t < TIMERS; t++) {
            part.zero =
                static_cast<uint16_t>(part.zero | ((running >> t & 1) != 0 && part.point[t + 1] == 0 ? 1u << t : 0u));
        }
        p.partList.push_back(part);
    }
    p.partCount.push_back(static_cast<uint32_t>(p.partList.size()) - p.partFirst.back());
    p.partsOf.put(wanted, number);
    return number;
}

/*
 * The row of the lock state at the part's cells and timers at age 0: a pass
 * from there with an input gives every limit test of the system the same
 * outcome, and so does the same, at every such part.
 */
uint32_t rowOf(Product &p, uint32_t id, const Part &part)
{
    const uint64_t wanted =
        static_cast<uint64_t>(id) << 26 | static_cast<uint64_t>(part.zero) << 22 | static_cast<uint64_t>(part.cells);
    uint32_t row = p.rowOf.find(wanted);
    if (row == NumberMap::NONE) {
        row = static_cast<uint32_t>(p.rowSteps.size() / INPUT_SLOTS);
        p.rowSteps.resize(p.rowSteps.size() + INPUT_SLOTS, 0);
        p.rowOf.put(wanted, row);
    }
    return row;
}

bool isDigit(int keyOf)
{
    return keyOf >= 0 && keyOf <= 9;
}

/* The jobs of a pair (or of a state with itself: only two different digits, the first step of a pair). */
void listJobs(Product &p, uint32_t zone, bool itself)
{
    const TimedTrace &trace = *p.context->trace;
    const PassStart &a0 = p.startById[p.side[0]];
    const PassStart &b0 = p.startById[p.side[1]];
    /* A pair stops where either run takes a fourth digit; behind a closed cover a digit is idle. */
    const bool digitsStep = a0.before.values[trace.vars.cover] != CLOSED &&
                            !fourthReady(trace.vars, a0.before, a0.ghost) &&
                            !fourthReady(trace.vars, b0.before, b0.ghost);
    const uint32_t number = partsOf(p, zone, a0.running);
    const std::vector<std::pair<uint8_t, uint8_t>> &inputs = p.inputPairs[itself ? 1 : 0][digitsStep ? 1 : 0];
    /* Each run presses the digits the search would from its own lock state: either may be renamed on its own. */
    const uint32_t pressed[2] = {timedDigitsPressed(trace, p.byId[p.side[0]]),
                                 timedDigitsPressed(trace, p.byId[p.side[1]])};
    const auto runs = [&trace, &pressed](int side, uint8_t input) {
        const int keyOf = trace.inputKeys[input];
        return !isDigit(keyOf) || (pressed[side] >> keyOf & 1) != 0;
    };
    p.jobs.clear();
    for (uint32_t k = 0; k < p.partCount[number]; k++) {
        const uint32_t part = p.partFirst[number] + k;
        for (const std::pair<uint8_t, uint8_t> &in : inputs) {
            if (runs(0, in.first) && runs(1, in.second)) {
                p.jobs.push_back({part, in.first, in.second});
            }
        }
    }
    p.job = 0;
    p.run = 0;
}

/* Both runs of a job are in: compare them, and queue the pair they reach. */
void completePairJob(Product &p)
{
    const Step &a = p.steps[p.done[0]];
    const Step &b = p.steps[p.done[1]];
    p.result->checked++;
    bool same = a.trace == b.trace;
    for (int o = 0; o < 5; o++) {
        same = same && a.outputs[o] == b.outputs[o];
    }
    if (!same) {
        p.broken = true;
        return;
    }
    if (a.started != b.started || a.running != b.running) {
        p.timersDiffer = true;
        return;
    }
    if (a.target == b.target) {
        return; /* the runs met: from here on they are one run */
    }
    const uint32_t part = p.jobs[p.job].part;
    Part &from = p.partList[part];
    const uint8_t how = static_cast<uint8_t>(a.started << 4 | a.running);
    uint32_t zone = NumberMap::NONE;
    for (int k = 0; k < from.successors; k++) {
        zone = from.successorKey[k] == how ? from.successorZone[k] : zone;
    }
    if (zone == NumberMap::NONE) {
        const uint64_t wanted = static_cast<uint64_t>(part) << 8 | how;
        zone = p.successor.find(wanted);
        if (zone == NumberMap::NONE) {
            zone = zoneIdOf(p.zones, timedStepSet(*p.context, from.set, a.running, a.started));
            p.successor.put(wanted, zone);
        }
        if (from.successors < PART_SUCCESSORS) {
            from.successorKey[from.successors] = how;
            from.successorZone[from.successors] = zone;
            from.successors++;
        }
    }
    const bool ordered = a.target < b.target;
    const ZonePair next{ordered ? a.target : b.target, ordered ? b.target : a.target, zone, 0};
    /* Different keys often lead a pair to the same pair: those are looked up once. */
    for (const ZonePair &reached : p.reached) {
        if (reached.first == next.first && reached.second == next.second && reached.zone == next.zone) {
            return;
        }
    }
    /* Stored with the pairs reached by the next pairs expanded (storePending). */
    p.reached.push_back(next);
}

/* What a finished pass did, as a pair step compares it. */
Step stepFrom(Product &p, const PassResult &r)
{
    const TimedTrace &trace = *p.context->trace;
    const SystemVars &v = trace.vars;
    const int outputs[5] = {v.backlight, v.lock, v.alarm[0], v.alarm[1], v.alarm[2]};
    Step step{};
    step.target = idOf(p, r.q);
    step.started = r.started;
    step.running = static_cast<uint8_t>(timedRunning(*p.context, r.q));
    step.trace = r.trace;
    for (int o = 0; o < 5; o++) {
        step.outputs[o] = r.after.values[outputs[o]];
    }
    return step;
}

/* Stores the pairs reached and not stored yet; true when there were any. */
bool storePending(Product &p)
{
    /* Their lookups are independent: asked for all at once, they overlap in memory. */
    for (const ZonePair &next : p.pending) {
        pairStorePrefetch(p.pairs, next.first, next.second, next.zone);
    }
    for (const ZonePair &next : p.pending) {
        pairStoreAdd(p.pairs, p.zones, next.first, next.second, next.zone);
    }
    const bool any = !p.pending.empty();
    p.pending.clear();
    p.pendingPairs = 0;
    return any;
}

/* Loads the next state (with itself) or pair to expand; false when none is left. */
bool loadNext(Product &p)
{
    for (;;) {
        const size_t end = p.onPairs ? p.pairs.pairs.size() : p.store->nodes.size();
        if (p.source >= end) {
            if (p.onPairs) {
                return false;
            }
            p.onPairs = true;
            p.source = 0;
            continue;
        }
        uint32_t zone = 0;
        if (p.onPairs) {
            const ZonePair &pair = p.pairs.pairs[p.source];
            if (pair.covered != 0) {
                p.source++;
                continue;
            }
            p.side[0] = pair.first;
            p.side[1] = pair.second;
            zone = pair.zone;
        } else {
            const ZoneNode &node = p.store->nodes[p.source];
            if (node.covered != 0) {
                p.source++;
                continue;
            }
            p.side[0] = p.side[1] = idOf(p, node.q);
            Dbm set;
            zoneStoreSet(*p.store, p.source, set);
            zone = zoneIdOf(p.zones, set);
        }
        listJobs(p, zone, !p.onPairs);
        p.memoPart = NumberMap::NONE;
        p.reached.clear();
        p.loaded = true;
        if ((p.source & 0xFFF) == 0) {
            progressShow(*p.progress, p.pairs.pairs.size(),
                         p.onPairs ? p.pairs.pairs.size() - p.source : p.store->nodes.size());
        }
        return true;
    }
}

/* The input of the run under way in the pair job under way. */
int runInput(const Product &p)
{
    const PairJob &job = p.jobs[p.job];
    return p.run == 0 ? job.first : job.second;
}

/* The pass of the run under way ended: it is run again at the twin count (returned), as the search's own are. */
uint32_t startTwin(Product &p)
{
    const PassStart &start = p.startById[p.side[p.run]];
    timedPassFinish(*p.context, start, p.pass);
    p.passRunning = false;
    p.twin.count = TWIN_COUNT;
    memcpy(p.twin.point, p.pass.point, sizeof p.twin.point);
    timedPassLoad(*p.context, start, p.twin.point, p.twin.count,
                  p.context->trace->inputKeys[static_cast<size_t>(runInput(p))]);
    p.twinRunning = true;
    return p.twin.count;
}

/* The twin ended: compared with the pass, whose step is kept for its row and input; the next run follows. */
void finishTwin(Product &p)
{
    const int input = runInput(p);
    const PassStart &start = p.startById[p.side[p.run]];
    timedPassFinish(*p.context, start, p.twin);
    p.twinRunning = false;
    timedTwinCheck(*p.context, start, p.context->trace->inputKeys[static_cast<size_t>(input)], p.pass, p.twin);
    p.done[p.run] = static_cast<uint32_t>(p.steps.size());
    p.steps.push_back(stepFrom(p, p.pass));
    p.rowSteps[static_cast<size_t>(p.memoRow[p.run]) * INPUT_SLOTS + static_cast<size_t>(input)] = p.done[p.run] + 1;
    p.run++;
}

uint32_t productBoundary(void *search)
{
    Product &p = *static_cast<Product *>(search);
    const TimedTrace &trace = *p.context->trace;
    if (p.passRunning) {
        return startTwin(p);
    }
    if (p.twinRunning) {
        finishTwin(p);
    }
    for (;;) {
        if (p.broken || p.timersDiffer) {
            harnessEnd(0);
        }
        if (p.run == 2) {
            completePairJob(p);
            p.job++;
            p.run = 0;
            continue;
        }
        if (!p.loaded || p.job >= p.jobs.size()) {
            if (p.loaded) {
                p.pending.insert(p.pending.end(), p.reached.begin(), p.reached.end());
                if (++p.pendingPairs == PENDING_PAIRS) {
                    storePending(p);
                }
                p.source++;
                p.loaded = false;
            }
            if (!loadNext(p) && !(storePending(p) && loadNext(p))) {
                harnessEnd(0);
            }
            continue;
        }
        /* A pass already run from this lock state, with this key and these outcomes, did the same here. */
        const PairJob &job = p.jobs[p.job];
        const int input = runInput(p);
        const Part &part = p.partList[job.part];
        if (p.memoPart != job.part) {
            p.memoPart = job.part;
            p.memoRow[0] = rowOf(p, p.side[0], part);
            p.memoRow[1] = rowOf(p, p.side[1], part);
        }
        const uint32_t known =
            p.rowSteps[static_cast<size_t>(p.memoRow[p.run]) * INPUT_SLOTS + static_cast<size_t>(input)];
        if (known != 0) {
            p.done[p.run] = known - 1;
            p.run++;
            continue;
        }
        PassResult &r = p.pass;
        memcpy(r.point, part.point, sizeof r.point);
        r.count = ORDINARY_COUNT;
        timedPassLoad(*p.context, p.startById[p.side[p.run]], r.point, r.count,
                      trace.inputKeys[static_cast<size_t>(input)]);
        p.passRunning = true;
        return r.count;
    }
}

} // namespace

PropertyResult checkTimedRevealsOnlyAtFourth(const TimedPassContext &context, const ZoneStore &store,
                                             Progress &progress, uint64_t &pairs)
{
    PropertyResult result;
    result.where = "pair steps";
    Product p;
    p.context = &context;
    p.store = &store;
    p.progress = &progress;
    p.result = &result;
    /* Both runs take the same key, or two digits (two different ones when a state is paired with itself). */
    const std::vector<int> &keys = context.trace->inputKeys;
    for (int itself = 0; itself < 2; itself++) {
        for (int digitsStep = 0; digitsStep < 2; digitsStep++) {
            for (size_t a = 0; a < keys.size(); a++) {
                for (size_t b = itself != 0 ? a + 1 : 0; b < keys.size(); b++) {
                    const bool digits = isDigit(keys[a]) && isDigit(keys[b]);
                    if ((itself != 0 && !digits) || (!digits && a != b) || (digits && digitsStep == 0)) {
                        continue;
                    }
                    p.inputPairs[itself][digitsStep].push_back({static_cast<uint8_t>(a), static_cast<uint8_t>(b)});
                }
            }
        }
    }
    backendRunLoop(productBoundary, &p);
    progressEnd(progress);
    pairs = p.pairs.pairs.size();
    if (p.broken) {
        result.verdict = VERDICT_NOT_CHECKED;
        result.note = "two runs that differ only in digits told them apart before the fourth digit on a set of ages; "
                      "no counterexample is built for pairs: check with --periods";
    } else if (p.timersDiffer) {
        result.verdict = VERDICT_NOT_CHECKED;
        result.note = "two runs that differ only in digits started or stopped different timers: one set of ages "
                      "no longer describes both";
    }
    return result;
}
