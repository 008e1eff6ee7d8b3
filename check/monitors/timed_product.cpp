/*
 * timed_product.cpp - property 3 on the timed search; see timed_product.h.
 */
#include "timed_product.h"

#include "../../src/Defind.h"
#include "../check_backend.h"
#include "../pass_cache.h"
#include "../progress.h"

#include "../../sim/harness.h"

#include <string.h>

#include <unordered_map>

namespace {

struct QHash {
    size_t operator()(const PackedState &q) const
    {
        return static_cast<size_t>(stateHash(q));
    }
};

/* One step of both runs: a part of the pair's set, and the input each run takes. */
struct PairJob {
    uint16_t part;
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
    ZoneStore pairs;       /* key: the two lock states' ids, the smaller first */
    PassCache<Step> steps; /* per lock state, and the code of the key, the outcomes and the timers at age 0 */

    /* Where the search is: the stored states (as pairs with themselves), then the pairs. */
    bool onPairs = false;
    uint32_t source = 0;
    bool loaded = false;
    PackedState side[2];
    PassStart start[2];
    std::vector<Dbm> parts;
    std::vector<uint32_t> partCode;  /* per part: the outcomes and the timers at age 0 at its point */
    std::vector<int32_t> partPoint; /* per part: its lowest point, ZONE_SIZE ages */
    std::vector<PairJob> jobs;
    size_t job = 0;
    int run = 0;
    Step done[2];
    PassResult pass;
    bool passRunning = false;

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
    return id;
}

PackedState pairKey(uint32_t first, uint32_t second)
{
    PackedState packed{};
    packed.word[0] = static_cast<uint64_t>(first) << 32 | second;
    return packed;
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
void listJobs(Product &p, bool itself)
{
    const TimedTrace &trace = *p.context->trace;
    const int inputs = static_cast<int>(trace.inputKeys.size());
    p.jobs.clear();
    p.partCode.assign(p.parts.size(), 0);
    p.partPoint.resize(p.parts.size() * ZONE_SIZE);
    for (size_t part = 0; part < p.parts.size(); part++) {
        if (dbmEmpty(p.parts[part])) {
            continue;
        }
        int32_t *point = &p.partPoint[part * ZONE_SIZE];
        dbmPoint(p.parts[part], true, 1, point);
        uint32_t zero = 0;
        for (int t = 0; t < TIMERS; t++) {
            zero |= (p.start[0].running >> t & 1) != 0 && point[t + 1] == 0 ? 1u << t : 0u;
        }
        p.partCode[part] = static_cast<uint32_t>(part % SPLITS) << 4 | zero << 8;
        for (int a = 0; a < inputs; a++) {
            const int keyA = trace.inputKeys[static_cast<size_t>(a)];
            for (int b = itself ? a + 1 : 0; b < inputs; b++) {
                const int keyB = trace.inputKeys[static_cast<size_t>(b)];
                const bool digits = isDigit(keyA) && isDigit(keyB);
                if ((itself && !digits) || (!digits && a != b)) {
                    continue;
                }
                /* A pair stops where either run takes a fourth digit; behind a closed cover a digit is idle. */
                if (digits &&
                    (p.start[0].before.values[trace.vars.cover] == CLOSED ||
                     fourthReady(trace.vars, p.start[0].before) || fourthReady(trace.vars, p.start[1].before))) {
                    continue;
                }
                p.jobs.push_back({static_cast<uint16_t>(part), static_cast<uint8_t>(a), static_cast<uint8_t>(b)});
            }
        }
    }
    p.job = 0;
    p.run = 0;
}

/* Both runs of a job are in: compare them, and store the pair they reach. */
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
    const Dbm next = timedStepSet(*p.context, p.parts[p.jobs[p.job].part], a.running, a.started);
    /* A pair and its mirror image are one: the property speaks of both runs alike. */
    const uint32_t low = a.target < b.target ? a.target : b.target;
    const uint32_t high = a.target < b.target ? b.target : a.target;
    bool added = false;
    zoneStoreInsert(p.pairs, pairKey(low, high), next, NO_NODE, 0, 0, added);
}

/* What a finished pass did, as a pair step compares it. */
Step stepOf(Product &p, const PassResult &r)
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

/* Loads the next state (with itself) or pair to expand; false when none is left. */
bool loadNext(Product &p)
{
    for (;;) {
        const ZoneStore &from = p.onPairs ? p.pairs : *p.store;
        if (p.source >= from.nodes.size()) {
            if (p.onPairs) {
                return false;
            }
            p.onPairs = true;
            p.source = 0;
            continue;
        }
        if (from.nodes[p.source].covered != 0) {
            p.source++;
            continue;
        }
        const PackedState &node = from.nodes[p.source].q;
        p.side[0] = p.onPairs ? p.byId[node.word[0] >> 32] : node;
        p.side[1] = p.onPairs ? p.byId[node.word[0] & 0xFFFFFFFFu] : node;
        p.start[0] = timedPassStart(*p.context, p.side[0]);
        p.start[1] = timedPassStart(*p.context, p.side[1]);
        Dbm set;
        zoneStoreSet(from, p.source, set);
        timedParts(set, p.start[0].running, p.context->trace->options->spacing, p.parts);
        listJobs(p, !p.onPairs);
        p.loaded = true;
        progressShow(*p.progress, p.pairs.nodes.size(),
                     p.onPairs ? p.pairs.nodes.size() - p.source : p.store->nodes.size());
        return true;
    }
}

uint32_t productBoundary(void *search)
{
    Product &p = *static_cast<Product *>(search);
    const TimedTrace &trace = *p.context->trace;
    if (p.passRunning) {
        timedPassFinish(*p.context, p.start[p.run], p.pass);
        p.passRunning = false;
        const PairJob &job = p.jobs[p.job];
        p.done[p.run] = stepOf(p, p.pass);
        p.steps.add(p.side[p.run], p.partCode[job.part] | (p.run == 0 ? job.first : job.second), p.done[p.run]);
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
                p.source++;
                p.loaded = false;
            }
            if (!loadNext(p)) {
                harnessEnd(0);
            }
            continue;
        }
        /* A pass already run from this lock state, with this key and these outcomes, did the same here. */
        const PairJob &job = p.jobs[p.job];
        const int input = p.run == 0 ? job.first : job.second;
        const Step *known = p.steps.find(p.side[p.run], p.partCode[job.part] | static_cast<uint32_t>(input));
        if (known != nullptr) {
            p.done[p.run] = *known;
            p.run++;
            continue;
        }
        PassResult &r = p.pass;
        memcpy(r.point, &p.partPoint[static_cast<size_t>(job.part) * ZONE_SIZE], sizeof r.point);
        r.count = ORDINARY_COUNT;
        timedPassLoad(*p.context, p.start[p.run], r.point, r.count, trace.inputKeys[static_cast<size_t>(input)]);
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
    zoneStoreClear(p.pairs);
    backendRunLoop(productBoundary, &p);
    progressEnd(progress);
    pairs = p.pairs.nodes.size();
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
