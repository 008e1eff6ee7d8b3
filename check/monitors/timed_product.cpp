/*
 * timed_product.cpp - property 3 on the timed search; see timed_product.h.
 */
#include "timed_product.h"

#include "../../src/Defind.h"
#include "../check_backend.h"
#include "../number_map.h"
#include "../pair_store.h"
#include "../progress.h"

#include "../../sim/harness.h"

#include <string.h>

#include <unordered_map>

namespace {

/* How many pairs are expanded before the pairs they reach are stored. */
const int PENDING_PAIRS = 16;

struct QHash {
    size_t operator()(const PackedState &q) const
    {
        return static_cast<size_t>(stateHash(q));
    }
};

/* A non-empty part of a set, for the timers that run: its number among the parts, outcomes, point and set. */
struct Part {
    uint16_t index; /* range * SPLITS + outcomes */
    uint16_t zero;  /* the running timers at age 0 at its point */
    int32_t point[ZONE_SIZE];
    Dbm set;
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
    std::unordered_map<PackedState, uint32_t, QHash> ids;
    std::vector<PackedState> byId;
    std::vector<PassStart> startById;

    ZoneIds zones;
    PairStore pairs;
    /* What a pass did, per lock state: the code of the key, the outcomes and the timers at age 0, and the step. */
    std::vector<std::vector<uint32_t>> stepCodes;
    std::vector<std::vector<Step>> steps;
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
    uint32_t memoPart = NumberMap::NONE; /* the part the memo is for, in the pair loaded */
    const Step *memo[2][16];             /* per side and input at that part: the step, null when not known */
    std::vector<ZonePair> reached;       /* the pairs the pair loaded reached so far */
    /*
     * The pairs reached by the last pairs expanded, stored together: their
     * lookups, fetched ahead, then overlap in memory. They are stored in
     * the order reached, so the store is as if each were stored at once;
     * only a pair they would cover may have been expanded meanwhile.
     */
    std::vector<ZonePair> pending;
    int pendingPairs = 0;
    Step done[2];
    PassResult pass;
    bool passRunning = false;
    std::vector<Dbm> split; /* timedParts's work */

    bool broken = false;
    bool timersDiffer = false;
};

uint32_t idOf(Product &p, const PackedState &q)
{
    const auto found = p.ids.find(q);
    if (found != p.ids.end()) {
        return found->second;
    }
    const uint32_t id = static_cast<uint32_t>(p.byId.size());
    p.ids.emplace(q, id);
    p.byId.push_back(q);
    p.startById.push_back(timedPassStart(*p.context, q));
    p.stepCodes.emplace_back();
    p.steps.emplace_back();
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
    for (size_t index = 0; index < p.split.size(); index++) {
        if (dbmEmpty(p.split[index])) {
            continue;
        }
        Part part{};
        part.index = static_cast<uint16_t>(index);
        part.set = p.split[index];
        dbmPoint(part.set, true, 1, part.point);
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

/* The code of a pass at a part with an input. */
uint32_t stepCode(const Part &part, int input)
{
    return static_cast<uint32_t>(input) | static_cast<uint32_t>(part.index % SPLITS) << 4 |
           static_cast<uint32_t>(part.zero) << 8;
}

/* The step kept for the lock state and code, or null. */
const Step *findStep(const Product &p, uint32_t id, uint32_t code)
{
    const std::vector<uint32_t> &codes = p.stepCodes[id];
    for (size_t k = 0; k < codes.size(); k++) {
        if (codes[k] == code) {
            return &p.steps[id][k];
        }
    }
    return nullptr;
}

/* A digit taken now would be the fourth of an entry. */
bool fourthReady(const SystemVars &v, const SharedSnapshot &s)
{
    const int state = s.values[v.passwordState];
    return !inSettingPhase(state) && s.values[v.lockState] == STATE_LOCK_CLOSE && entryPosition(state) == 3 &&
           s.values[v.cover] == OPENED;
}

bool isDigit(int keyOf)
{
    return keyOf >= 0 && keyOf <= 9;
}

/* The jobs of a pair (or of a state with itself: only two different digits, the first step of a pair). */
void listJobs(Product &p, uint32_t zone, bool itself)
{
    const TimedTrace &trace = *p.context->trace;
    const int inputs = static_cast<int>(trace.inputKeys.size());
    const PassStart &a0 = p.startById[p.side[0]];
    const PassStart &b0 = p.startById[p.side[1]];
    /* A pair stops where either run takes a fourth digit; behind a closed cover a digit is idle. */
    const bool digitsStep = a0.before.values[trace.vars.cover] != CLOSED && !fourthReady(trace.vars, a0.before) &&
                            !fourthReady(trace.vars, b0.before);
    const uint32_t number = partsOf(p, zone, a0.running);
    p.jobs.clear();
    for (uint32_t k = 0; k < p.partCount[number]; k++) {
        const uint32_t part = p.partFirst[number] + k;
        for (int a = 0; a < inputs; a++) {
            const int keyA = trace.inputKeys[static_cast<size_t>(a)];
            for (int b = itself ? a + 1 : 0; b < inputs; b++) {
                const int keyB = trace.inputKeys[static_cast<size_t>(b)];
                const bool digits = isDigit(keyA) && isDigit(keyB);
                if ((itself && !digits) || (!digits && a != b) || (digits && !digitsStep)) {
                    continue;
                }
                p.jobs.push_back({part, static_cast<uint8_t>(a), static_cast<uint8_t>(b)});
            }
        }
    }
    p.job = 0;
    p.run = 0;
}

/* Both runs of a job are in: compare them, and queue the pair they reach. */
void completePairJob(Product &p)
{
    const Step &a = p.done[0];
    const Step &b = p.done[1];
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
    const uint64_t wanted = static_cast<uint64_t>(part) << 8 | static_cast<uint64_t>(a.started) << 4 | a.running;
    uint32_t zone = p.successor.find(wanted);
    if (zone == NumberMap::NONE) {
        zone = zoneIdOf(p.zones, timedStepSet(*p.context, p.partList[part].set, a.running, a.started));
        p.successor.put(wanted, zone);
    }
    const bool ordered = a.target < b.target;
    const ZonePair next{ordered ? a.target : b.target, ordered ? b.target : a.target, zone, NumberMap::NONE, 0};
    /* Different keys often lead a pair to the same pair: those are looked up once. */
    for (const ZonePair &reached : p.reached) {
        if (reached.first == next.first && reached.second == next.second && reached.zone == next.zone) {
            return;
        }
    }
    /* Stored with the pairs reached by the next pairs expanded (storePending), fetched ahead now. */
    p.reached.push_back(next);
    pairStorePrefetch(p.pairs, next.first, next.second, next.zone);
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

uint32_t productBoundary(void *search)
{
    Product &p = *static_cast<Product *>(search);
    const TimedTrace &trace = *p.context->trace;
    if (p.passRunning) {
        timedPassFinish(*p.context, p.startById[p.side[p.run]], p.pass);
        p.passRunning = false;
        const PairJob &job = p.jobs[p.job];
        p.done[p.run] = stepFrom(p, p.pass);
        const int input = p.run == 0 ? job.first : job.second;
        const uint32_t id = p.side[p.run];
        p.stepCodes[id].push_back(stepCode(p.partList[job.part], input));
        p.steps[id].push_back(p.done[p.run]);
        p.memoPart = NumberMap::NONE; /* the memo may point into the vector just grown */
        p.run++;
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
        const int input = p.run == 0 ? job.first : job.second;
        const Part &part = p.partList[job.part];
        if (p.memoPart != job.part) {
            memset(p.memo, 0, sizeof p.memo);
            p.memoPart = job.part;
        }
        const Step *&memo = p.memo[p.run][input];
        if (memo == nullptr) {
            memo = findStep(p, p.side[p.run], stepCode(part, input));
        }
        if (memo != nullptr) {
            p.done[p.run] = *memo;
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
