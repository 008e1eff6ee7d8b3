/*
 * timed_product.cpp - property 3 on the timed search; see timed_product.h.
 */
#include "timed_product.h"

#include "../../src/Defind.h"
#include "../check_backend.h"
#include "../progress.h"

#include "../../sim/harness.h"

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

struct Product {
    const TimedPassContext *context = nullptr;
    const ZoneStore *store = nullptr;
    Progress *progress = nullptr;
    PropertyResult *result = nullptr;
    std::unordered_map<PackedState, uint32_t, QHash> ids;
    std::vector<PackedState> byId;
    ZoneStore pairs; /* key: the two lock states' ids */

    /* Where the search is: the stored states (as pairs with themselves), then the pairs. */
    bool onPairs = false;
    uint32_t source = 0;
    bool loaded = false;
    PassStart start[2];
    std::vector<Dbm> parts;
    std::vector<PairJob> jobs;
    size_t job = 0;
    int run = 0;
    PassResult results[2];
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
    for (size_t part = 0; part < p.parts.size(); part++) {
        if (dbmEmpty(p.parts[part])) {
            continue;
        }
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
    const TimedTrace &trace = *p.context->trace;
    const SystemVars &v = trace.vars;
    const PassResult &a = p.results[0];
    const PassResult &b = p.results[1];
    p.result->checked++;
    const int outputs[5] = {v.backlight, v.lock, v.alarm[0], v.alarm[1], v.alarm[2]};
    bool same = a.trace == b.trace;
    for (int output : outputs) {
        same = same && a.after.values[output] == b.after.values[output];
    }
    if (!same) {
        p.broken = true;
        return;
    }
    uint32_t runningA = 0;
    uint32_t runningB = 0;
    for (int t = 0; t < TIMERS; t++) {
        runningA |= a.after.values[trace.stamps[t]] != -1 ? 1u << t : 0u;
        runningB |= b.after.values[trace.stamps[t]] != -1 ? 1u << t : 0u;
    }
    if (a.started != b.started || runningA != runningB) {
        p.timersDiffer = true;
        return;
    }
    if (a.q == b.q) {
        return; /* the runs met: from here on they are one run */
    }
    const Dbm next = timedSuccessor(*p.context, p.parts[p.jobs[p.job].part], a, nullptr);
    bool added = false;
    zoneStoreInsert(p.pairs, pairKey(idOf(p, a.q), idOf(p, b.q)), next, NO_NODE, 0, 0, added);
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
        const PackedState first = p.onPairs ? p.byId[node.word[0] >> 32] : node;
        const PackedState second = p.onPairs ? p.byId[node.word[0] & 0xFFFFFFFFu] : node;
        p.start[0] = timedPassStart(*p.context, first);
        p.start[1] = timedPassStart(*p.context, second);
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
    if (p.passRunning) {
        timedPassFinish(*p.context, p.start[p.run], p.results[p.run]);
        p.passRunning = false;
        p.run++;
        if (p.run == 2) {
            completePairJob(p);
            p.job++;
            p.run = 0;
        }
    }
    if (p.broken || p.timersDiffer) {
        harnessEnd(0);
    }
    while (!p.loaded || p.job >= p.jobs.size()) {
        if (p.loaded) {
            p.source++;
            p.loaded = false;
        }
        if (!loadNext(p)) {
            harnessEnd(0);
        }
    }
    const PairJob &job = p.jobs[p.job];
    PassResult &r = p.results[p.run];
    dbmPoint(p.parts[job.part], true, 1, r.point);
    r.count = ORDINARY_COUNT;
    const TimedTrace &trace = *p.context->trace;
    timedPassLoad(*p.context, p.start[p.run], r.point, r.count, trace.inputKeys[p.run == 0 ? job.first : job.second]);
    p.passRunning = true;
    return r.count;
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
