/*
 * search.cpp - the breadth-first search over the lock's states and the
 * properties checked on it; see search.h and docs/checker.md.
 *
 * The search runs inside the system's own main loop (harnessRunLoop): the
 * clock read at the start of every pass (the backend's boundary) records the
 * state the previous pass left, checks what that pass did, and loads the
 * next (state, keys) to explore. States are stored once, in the order found,
 * so the queue is a cursor over the store, and every state keeps the index
 * of the state it was first reached from: the path back to start-up is the
 * shortest counterexample.
 */
#include "search.h"
#include "timed.h"

#include "../sim/harness.h"
#include "../src/Defind.h"
#include "check_backend.h"
#include "queue_order.h"
#include "trace_sink.h"

#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <unordered_map>

namespace {

const uint32_t NO_STATE = 0xFFFFFFFFu;

/* The registry's variables the properties look at, found by name at start. */
struct Names {
    int lock, lockState, passwordState, password[4], passwordTick, backlight, alarm[3], door, cover;
};
Names var;

bool findNames(std::string &error)
{
    struct Want {
        const char *name;
        int *index;
    };
    const Want wants[] = {
        {"lock", &var.lock},
        {"lock_state", &var.lockState},
        {"password_state", &var.passwordState},
        {"password[0]", &var.password[0]},
        {"password[1]", &var.password[1]},
        {"password[2]", &var.password[2]},
        {"password[3]", &var.password[3]},
        {"password_tick", &var.passwordTick},
        {"backlight", &var.backlight},
        {"h_alarm1", &var.alarm[0]},
        {"h_alarm2", &var.alarm[1]},
        {"h_alarm3", &var.alarm[2]},
        {"door", &var.door},
        {"cover", &var.cover},
    };
    for (const Want &want : wants) {
        *want.index = sharedVariableFind(want.name);
        if (*want.index < 0) {
            error = std::string("the registry has no variable ") + want.name;
            return false;
        }
    }
    return true;
}

bool isEntryState(int state)
{
    return (state >= STATE_PW_INPUT_1 && state <= STATE_PW_INPUT_3) || (state >= STATE_PW_W_1 && state <= STATE_PW_W_3);
}

/* The position the next compared digit takes in an entry (0 to 3), or -1 when none is compared. */
int entryPosition(int state)
{
    if (state == STATE_PW_SET) {
        return 0;
    }
    if (state >= STATE_PW_INPUT_1 && state <= STATE_PW_INPUT_3) {
        return state - STATE_PW_INPUT_1 + 1;
    }
    if (state >= STATE_PW_W_1 && state <= STATE_PW_W_3) {
        return state - STATE_PW_W_1 + 1;
    }
    return -1;
}

double secondsNow()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/* ---------------------------------------------------------------- the store */

/* States in the order found; the queue of the search is a cursor over them. */
struct Store {
    std::vector<PackedState> states;
    std::vector<uint32_t> count;  /* the count of the pass that left the state */
    std::vector<uint32_t> parent; /* the state it was first reached from */
    std::vector<uint32_t> via;    /* how: the action (input and period) or the burst */
    std::vector<uint32_t> table;  /* open addressing: state indices, NO_STATE for empty */
    uint64_t mask = 0;
};

void storeClear(Store &store)
{
    store.states.clear();
    store.count.clear();
    store.parent.clear();
    store.via.clear();
    store.table.assign(1u << 16, NO_STATE);
    store.mask = store.table.size() - 1;
}

void storeGrow(Store &store)
{
    store.table.assign(store.table.size() * 2, NO_STATE);
    store.mask = store.table.size() - 1;
    for (uint32_t i = 0; i < store.states.size(); i++) {
        uint64_t slot = stateHash(store.states[i]) & store.mask;
        while (store.table[slot] != NO_STATE) {
            slot = (slot + 1) & store.mask;
        }
        store.table[slot] = i;
    }
}

/* The index of the state, added when new (added tells which). */
uint32_t storeInsert(Store &store, const PackedState &state, uint32_t stateCount, uint32_t from, uint32_t how,
                     bool &added)
{
    uint64_t slot = stateHash(state) & store.mask;
    for (;;) {
        const uint32_t at = store.table[slot];
        if (at == NO_STATE) {
            break;
        }
        if (store.states[at] == state) {
            added = false;
            return at;
        }
        slot = (slot + 1) & store.mask;
    }
    const uint32_t index = static_cast<uint32_t>(store.states.size());
    store.table[slot] = index;
    store.states.push_back(state);
    store.count.push_back(stateCount);
    store.parent.push_back(from);
    store.via.push_back(how);
    added = true;
    if (store.states.size() * 2 > store.table.size()) {
        storeGrow(store);
    }
    return index;
}

uint64_t storeBytes(const Store &store)
{
    return store.states.capacity() * sizeof(PackedState) + store.count.capacity() * 4 + store.parent.capacity() * 4 +
           store.via.capacity() * 4 + store.table.capacity() * 4;
}

/* ---------------------------------------------------------------- the search's context */

struct Search {
    const CheckOptions *options = nullptr;
    CheckReport *report = nullptr;
    int ghostOffset = 0; /* the observer's bit: the entry so far matched the password */
    int keystrokeOffset = 0;

    /* Inputs of the input-code search: none, the digits, the four arrows. */
    std::vector<int> inputKeys;
    int periodCount = 1;
    int actions = 0; /* inputs times periods */
    bool fullEdges = false;

    Store store;
    std::vector<uint32_t> edgeTarget; /* per state and action (fullEdges), else per state and period (no key) */
    std::vector<uint8_t> edgeTrace;   /* the trace lines of the pass, as an interned id (fullEdges) */
    std::unordered_map<uint64_t, uint8_t> traceIds;
    bool traceIdsFull = false;

    /* The source being expanded. */
    uint32_t source = 0;
    uint32_t action = 0;
    bool loaded = false;
    SharedSnapshot before{};
    uint32_t beforeGhost = 0;
    uint32_t beforeExtra = 0;

    /* The pass under way. */
    bool passRunning = false;
    uint32_t passAction = 0;
    uint32_t passCount = 0;

    /* First violation of each transition property: where it happened. */
    struct Violation {
        bool found = false;
        uint32_t source = 0;
        uint32_t how = 0;
        std::string expectName;
        int expectValue = 0;
        std::string note;
    };
    std::array<Violation, PROPERTY_COUNT> violation;

    bool passAtMinusOne = false; /* a pass read the count 4294967295 (-1) */

    double startSeconds = 0;
    double lastProgress = 0;
    uint64_t passesRun = 0;
};

Search S;

[[noreturn]] void fatal(const std::string &message)
{
    fflush(stdout);
    fprintf(stderr, "doorlock-check: error: %s\n", message.c_str());
    exit(2);
}

void progress(uint64_t states, uint64_t queue)
{
    if (!S.options->progress) {
        return;
    }
    const double now = secondsNow();
    if (now - S.lastProgress < 0.25) {
        return;
    }
    S.lastProgress = now;
    const double elapsed = now - S.startSeconds;
    fprintf(stderr, "\rdoorlock-check: %llu states, %llu queued, %.0f passes/s   ",
            static_cast<unsigned long long>(states), static_cast<unsigned long long>(queue),
            elapsed > 0 ? static_cast<double>(S.passesRun) / elapsed : 0.0);
}

void progressEnd()
{
    if (S.options->progress) {
        fprintf(stderr, "\r%60s\r", "");
    }
}

/* ---------------------------------------------------------------- per-pass checks */

/*
 * The observer of an entry: whether every digit compared so far in the
 * running entry matched the password at its position. It is kept apart from
 * the password controller's own state, so that a controller that compares
 * the wrong digit cannot vouch for itself. It is 0 whenever no entry runs,
 * so with a correct controller it adds no state.
 */
uint32_t nextGhost(const SharedSnapshot &b, uint32_t ghost, int taken, const SharedSnapshot &a, bool &rightFourth)
{
    rightFourth = false;
    uint32_t matched = ghost;
    const int stateBefore = b.values[var.passwordState];
    if (taken >= 0 && taken <= 9 && !inSettingPhase(stateBefore) && b.values[var.lockState] == STATE_LOCK_CLOSE) {
        const int position = entryPosition(stateBefore);
        if (position >= 0) {
            const bool digitMatches = b.values[var.password[position]] == taken;
            matched = (position == 0 ? 1u : ghost) & (digitMatches ? 1u : 0u);
            if (position == 3) {
                rightFourth = matched != 0;
                matched = 0;
            }
        }
    }
    return isEntryState(a.values[var.passwordState]) ? matched : 0;
}

void noteViolation(int property, uint32_t source, uint32_t how, const char *expectName, int expectValue,
                   const std::string &note)
{
    Search::Violation &v = S.violation[property];
    if (v.found) {
        return;
    }
    v.found = true;
    v.source = source;
    v.how = how;
    v.expectName = expectName;
    v.expectValue = expectValue;
    v.note = note;
}

/* The properties of one pass (1, 4, 5 and 7), recorded as the search's first violations. */
uint32_t checkPass(const SharedSnapshot &b, uint32_t ghost, int taken, const SharedSnapshot &a, uint32_t source,
                   uint32_t how)
{
    std::vector<PassBreak> broken;
    uint64_t checked[PROPERTY_COUNT] = {};
    const uint32_t ghostAfter = checkPassProperties(b, ghost, taken, a, checked, broken);
    for (int p = 0; p < PROPERTY_COUNT; p++) {
        S.report->properties[p].checked += checked[p];
    }
    for (const PassBreak &br : broken) {
        noteViolation(br.property, source, how, br.expectName, br.expectValue, br.note);
    }
    return ghostAfter;
}

/* The shared variables as they stand, packed at the count; a value no field can hold stops the check. */
PackedState packNow(uint32_t count, SharedSnapshot &now)
{
    sharedSnapshotTake(now);
    PackedState packed;
    const int bad = statePack(now, count, packed);
    if (bad >= 0) {
        fatal(std::string("the shared variable ") + sharedVariable(bad).name + " holds " +
              std::to_string(now.values[bad]) + ", which its kind does not allow");
    }
    return packed;
}

uint8_t traceId(uint64_t hash)
{
    auto found = S.traceIds.find(hash);
    if (found != S.traceIds.end()) {
        return found->second;
    }
    if (S.traceIds.size() >= 255) {
        S.traceIdsFull = true;
        return 255;
    }
    const uint8_t id = static_cast<uint8_t>(S.traceIds.size());
    S.traceIds.emplace(hash, id);
    return id;
}

/* ---------------------------------------------------------------- the input-code search */

int actionInput(uint32_t how)
{
    return static_cast<int>(how) / S.periodCount;
}

int actionPeriod(uint32_t how)
{
    return static_cast<int>(how) % S.periodCount;
}

uint32_t passCountAfter(uint32_t source, int periodIndex)
{
    return source == 0 ? S.options->start : S.store.count[source] + S.options->periods[periodIndex];
}

void recordEdge(uint32_t source, uint32_t how, uint32_t target, uint8_t trace)
{
    if (S.fullEdges) {
        S.edgeTarget[static_cast<uint64_t>(source) * S.actions + how] = target;
        S.edgeTrace[static_cast<uint64_t>(source) * S.actions + how] = trace;
    } else if (actionInput(how) == 0) {
        S.edgeTarget[static_cast<uint64_t>(source) * S.periodCount + actionPeriod(how)] = target;
    }
}

void finishCodePass()
{
    SharedSnapshot after;
    PackedState packed = packNow(S.passCount, after);
    if (backendMarks() != 0) {
        fatal("a key pressed in a pass was not asked about in it");
    }
    const uint32_t ghost = checkPass(S.before, S.beforeGhost, backendTakenKey(), after, S.source, S.passAction);
    stateBitsSet(packed, S.ghostOffset, 1, ghost);
    bool added = false;
    const uint32_t target = storeInsert(S.store, packed, S.passCount, S.source, S.passAction, added);
    recordEdge(S.source, S.passAction, target, traceId(traceSinkHash()));
    S.report->transitions++;
    S.passesRun++;
}

uint32_t codeBoundary()
{
    if (S.passRunning) {
        finishCodePass();
        S.passRunning = false;
    }
    for (;;) {
        if (S.action >= static_cast<uint32_t>(S.actions)) {
            S.source++;
            S.action = 0;
            S.loaded = false;
        }
        if (S.source >= S.store.states.size()) {
            harnessEnd(0);
        }
        if (!S.loaded) {
            stateUnpack(S.store.states[S.source], S.store.count[S.source], S.before);
            S.beforeGhost = stateBitsGet(S.store.states[S.source], S.ghostOffset, 1);
            S.loaded = true;
            if (S.fullEdges) {
                const uint64_t needed = (static_cast<uint64_t>(S.source) + 1) * S.actions;
                if (S.edgeTarget.size() < needed) {
                    S.edgeTarget.resize(needed * 2, NO_STATE);
                    S.edgeTrace.resize(needed * 2, 0);
                }
            } else {
                const uint64_t needed = (static_cast<uint64_t>(S.source) + 1) * S.periodCount;
                if (S.edgeTarget.size() < needed) {
                    S.edgeTarget.resize(needed * 2, NO_STATE);
                }
            }
            progress(S.store.states.size(), S.store.states.size() - S.source);
        }
        const int input = S.inputKeys[actionInput(S.action)];
        if (input >= 0 && input <= 9 && S.before.values[var.cover] == CLOSED) {
            /* A digit behind a closed cover is not asked about: the pass is the idle one. */
            const uint32_t none = static_cast<uint32_t>(actionPeriod(S.action));
            if (S.fullEdges) {
                const uint64_t base = static_cast<uint64_t>(S.source) * S.actions;
                S.edgeTarget[base + S.action] = S.edgeTarget[base + none];
                S.edgeTrace[base + S.action] = S.edgeTrace[base + none];
            }
            S.report->transitions++;
            S.action++;
            continue;
        }
        sharedSnapshotRestore(S.before);
        backendSetMarks(input < 0 ? 0 : 1u << input);
        traceSinkBeginPass();
        S.passAction = S.action;
        S.passCount = passCountAfter(S.source, actionPeriod(S.action));
        if (S.passCount == 0xFFFFFFFFu) {
            S.passAtMinusOne = true;
        }
        S.passRunning = true;
        S.action++;
        return S.passCount;
    }
}

void pathTo(const Store &store, uint32_t state, std::vector<uint32_t> &hows, std::vector<uint32_t> &sources)
{
    hows.clear();
    sources.clear();
    while (state != 0) {
        hows.push_back(store.via[state]);
        sources.push_back(store.parent[state]);
        state = store.parent[state];
    }
    std::reverse(hows.begin(), hows.end());
    std::reverse(sources.begin(), sources.end());
}

CounterStep codeStep(uint32_t how)
{
    CounterStep step;
    step.period = S.options->periods[actionPeriod(how)];
    const int input = S.inputKeys[actionInput(how)];
    if (input >= 0) {
        step.keys.push_back(input);
    }
    return step;
}

/* The input-code run from start-up to a state, then the given further actions. */
CounterRun codeRun(uint32_t state, const std::vector<uint32_t> &more)
{
    std::vector<uint32_t> hows;
    std::vector<uint32_t> sources;
    pathTo(S.store, state, hows, sources);
    CounterRun run;
    for (uint32_t how : hows) {
        run.steps.push_back(codeStep(how));
    }
    for (uint32_t how : more) {
        run.steps.push_back(codeStep(how));
    }
    return run;
}

void reportPassViolations()
{
    for (int p = 0; p < PROPERTY_COUNT; p++) {
        const Search::Violation &v = S.violation[p];
        if (!v.found || p == P_OPENS_ONLY_BY_TYPED_PASSWORD) {
            continue;
        }
        PropertyResult &result = S.report->properties[p];
        result.verdict = VERDICT_VIOLATED;
        result.note = v.note;
        CounterRun run = codeRun(v.source, {v.how});
        run.expectName = v.expectName;
        run.expectValue = v.expectValue;
        result.runs.push_back(run);
    }
}

/* ---------------------------------------------------------------- offline checks on the graph */

int valueOf(uint32_t state, int variable)
{
    return stateValue(S.store.states[state], variable, S.store.count[state]);
}

uint32_t noneTarget(uint32_t state, int periodIndex)
{
    if (S.fullEdges) {
        return S.edgeTarget[static_cast<uint64_t>(state) * S.actions + static_cast<uint32_t>(periodIndex)];
    }
    return S.edgeTarget[static_cast<uint64_t>(state) * S.periodCount + static_cast<uint32_t>(periodIndex)];
}

struct Response {
    int property;
    int limitMs;
    int extraPasses; /* passes before the timer starts */
    int expectValue;
    bool (*applies)(uint32_t state);
    bool (*done)(uint32_t state);
    const char *expectName;
    const char *note;
};

bool anyAlarmOn(uint32_t s)
{
    return valueOf(s, var.alarm[0]) == ON || valueOf(s, var.alarm[1]) == ON || valueOf(s, var.alarm[2]) == ON;
}
bool allAlarmsOff(uint32_t s)
{
    return !anyAlarmOn(s);
}
bool entryRuns(uint32_t s)
{
    return isEntryState(valueOf(s, var.passwordState));
}
bool entryEnded(uint32_t s)
{
    return !entryRuns(s);
}
bool lockOpenDoorClosed(uint32_t s)
{
    return !inSettingPhase(valueOf(s, var.passwordState)) && valueOf(s, var.lockState) == STATE_LOCK_OPEN &&
           valueOf(s, var.door) == CLOSED;
}
bool lockClosed(uint32_t s)
{
    return valueOf(s, var.lockState) == STATE_LOCK_CLOSE && valueOf(s, var.lock) == CLOSED;
}
bool lightOnNormal(uint32_t s)
{
    return !inSettingPhase(valueOf(s, var.passwordState)) && valueOf(s, var.backlight) == ON;
}
bool lightOff(uint32_t s)
{
    return valueOf(s, var.backlight) == OFF;
}

const Response responses[] = {
    {P_ALARMS_END, 500, 0, OFF, anyAlarmOn, allAlarmsOff, "", "an alarm channel stayed on past its time-out"},
    {P_ENTRY_TIMES_OUT, 2000, 0, STATE_PW_SET, entryRuns, entryEnded, "password_state",
     "an unfinished entry was not cancelled in time"},
    {P_AUTO_LOCKS, 3000, 1, CLOSED, lockOpenDoorClosed, lockClosed, "lock",
     "the lock stayed open with the door closed past the auto-lock time"},
    {P_BACKLIGHT_DIMS, 2000, 0, OFF, lightOnNormal, lightOff, "backlight", "the keypad light stayed on past its time"},
};

const int32_t UNKNOWN_DISTANCE = -1;
const int32_t NEVER = 0x3FFFFFFF;

/*
 * Per state, the idle passes (period pi) until the response is done, NEVER
 * when it never is: along the chain of idle passes, a functional graph, each
 * state once.
 */
void idleDistances(const Response &response, int pi, std::vector<int32_t> &distance, std::vector<uint32_t> &chain)
{
    const uint32_t states = static_cast<uint32_t>(S.store.states.size());
    distance.assign(states, UNKNOWN_DISTANCE);
    for (uint32_t s = 0; s < states; s++) {
        chain.clear();
        uint32_t at = s;
        while (distance[at] == UNKNOWN_DISTANCE) {
            if (response.done(at)) {
                distance[at] = 0;
                break;
            }
            distance[at] = NEVER; /* on the chain: a cycle back here never ends */
            chain.push_back(at);
            at = noneTarget(at, pi);
        }
        int32_t tail = distance[at];
        for (size_t i = chain.size(); i-- > 0;) {
            tail = tail >= NEVER ? NEVER : tail + 1;
            distance[chain[i]] = tail;
        }
    }
}

/* The counterexample from state s: stateBound idle passes, then the expect that fails. */
CounterRun responseRun(const Response &response, uint32_t s, int pi, int32_t stateBound)
{
    std::vector<uint32_t> idle(static_cast<size_t>(stateBound), static_cast<uint32_t>(pi));
    CounterRun run = codeRun(s, idle);
    /* The expect that fails at the end: the first output still not done. */
    uint32_t end = s;
    for (int32_t i = 0; i < stateBound; i++) {
        end = noneTarget(end, pi);
    }
    if (response.property == P_ALARMS_END) {
        static const char *const names[3] = {"h_alarm1", "h_alarm2", "h_alarm3"};
        for (int c = 0; c < 3; c++) {
            if (valueOf(end, var.alarm[c]) == ON) {
                run.expectName = names[c];
                break;
            }
        }
    } else if (response.property == P_AUTO_LOCKS) {
        run.expectName = valueOf(end, var.lock) != CLOSED ? "lock" : "lock_state";
    } else {
        run.expectName = response.expectName;
    }
    run.expectValue = run.expectName == "lock_state" ? STATE_LOCK_CLOSE : response.expectValue;
    return run;
}

/* 6: with no key pressed from each state where it applies, the response comes within its bound. */
void checkResponses()
{
    const uint32_t states = static_cast<uint32_t>(S.store.states.size());
    std::vector<int32_t> distance;
    std::vector<uint32_t> chain;
    for (const Response &response : responses) {
        PropertyResult &result = S.report->properties[response.property];
        result.where = "states";
        for (int pi = 0; pi < S.periodCount; pi++) {
            const uint32_t period = S.options->periods[pi];
            /*
             * A timer started on a pass that reads the count -1 is stamped 0,
             * as if started 1 ms later (timerStart): when such a pass ran,
             * the bound is the limit plus that 1 ms, rounded up to the next pass.
             */
            const uint32_t limit = static_cast<uint32_t>(response.limitMs) + (S.passAtMinusOne ? 1u : 0u);
            const int32_t bound = static_cast<int32_t>((limit + period - 1) / period) + response.extraPasses;
            idleDistances(response, pi, distance, chain);
            for (uint32_t s = 0; s < states; s++) {
                if (!response.applies(s)) {
                    continue;
                }
                if (pi == 0) {
                    result.checked++;
                }
                /*
                 * The alarm channels share one stamp, and with no key pressed one
                 * more alarm can still start: the entry time-out's, which restarts
                 * the 500 ms for every channel on. While its timer runs, the bound
                 * is that time-out's, then the alarm's.
                 */
                int32_t stateBound = bound;
                if (response.property == P_ALARMS_END && valueOf(s, var.passwordTick) != -1) {
                    stateBound += static_cast<int32_t>((2000 + (limit - 500) + period - 1) / period);
                }
                if (distance[s] > stateBound && result.verdict != VERDICT_VIOLATED) {
                    result.verdict = VERDICT_VIOLATED;
                    result.note = response.note;
                    result.runs.push_back(responseRun(response, s, pi, stateBound));
                }
            }
        }
    }
}

/* 8: from every state some keys lead back to open, idle and quiet: a search on the reverse graph. */
void checkRecoverable()
{
    PropertyResult &result = S.report->properties[P_RECOVERABLE];
    result.where = "states";
    const uint32_t states = static_cast<uint32_t>(S.store.states.size());
    std::vector<uint32_t> first(static_cast<size_t>(states) + 1, 0);
    for (uint64_t e = 0; e < static_cast<uint64_t>(states) * S.actions; e++) {
        first[S.edgeTarget[e] + 1]++;
    }
    for (uint32_t s = 0; s < states; s++) {
        first[s + 1] += first[s];
    }
    std::vector<uint32_t> from(static_cast<size_t>(states) * S.actions);
    std::vector<uint32_t> fill(first.begin(), first.end() - 1);
    for (uint32_t s = 0; s < states; s++) {
        for (int a = 0; a < S.actions; a++) {
            from[fill[S.edgeTarget[static_cast<uint64_t>(s) * S.actions + a]]++] = s;
        }
    }
    std::vector<uint8_t> back(states, 0);
    std::vector<uint32_t> queue;
    for (uint32_t s = 0; s < states; s++) {
        if (valueOf(s, var.lockState) == STATE_LOCK_OPEN && valueOf(s, var.lock) == OPENED &&
            valueOf(s, var.passwordState) == STATE_PW_SET && valueOf(s, var.passwordTick) == -1 && allAlarmsOff(s)) {
            back[s] = 1;
            queue.push_back(s);
        }
    }
    for (size_t head = 0; head < queue.size(); head++) {
        const uint32_t s = queue[head];
        for (uint32_t i = first[s]; i < first[s + 1]; i++) {
            if (back[from[i]] == 0) {
                back[from[i]] = 1;
                queue.push_back(from[i]);
            }
        }
    }
    result.checked = states;
    for (uint32_t s = 0; s < states; s++) {
        if (back[s] == 0) {
            result.verdict = VERDICT_VIOLATED;
            result.note = "from this state no keys lead back to the lock open, the entry idle and every alarm off";
            result.runs.push_back(codeRun(s, {}));
            break;
        }
    }
}

/* ---------------------------------------------------------------- 3: the product of two runs */

/* Per state, what the product of two runs compares: the five outputs, and whether a digit is a fourth. */
const uint8_t FOURTH_READY = 0x20; /* a digit taken now would be the fourth of an entry */
const uint8_t COVER_OPEN = 0x40;

std::vector<uint8_t> pairInfo()
{
    const uint32_t states = static_cast<uint32_t>(S.store.states.size());
    std::vector<uint8_t> info(states);
    const int outputs[5] = {var.backlight, var.lock, var.alarm[0], var.alarm[1], var.alarm[2]};
    for (uint32_t s = 0; s < states; s++) {
        uint8_t bits = 0;
        for (int o = 0; o < 5; o++) {
            bits = static_cast<uint8_t>(bits | ((valueOf(s, outputs[o]) & 1) << o));
        }
        const int passwordState = valueOf(s, var.passwordState);
        if (!inSettingPhase(passwordState) && valueOf(s, var.lockState) == STATE_LOCK_CLOSE &&
            entryPosition(passwordState) == 3) {
            bits |= FOURTH_READY;
        }
        if (valueOf(s, var.cover) == OPENED) {
            bits |= COVER_OPEN;
        }
        info[s] = bits;
    }
    return info;
}

/* A set of pairs of state indices: open addressing over 64-bit keys. */
struct PairSet {
    std::vector<uint64_t> slots = std::vector<uint64_t>(1u << 16, EMPTY);
    uint64_t mask = (1u << 16) - 1;
    size_t size = 0;
    static constexpr uint64_t EMPTY = ~uint64_t{0};
};

uint64_t pairHash(uint64_t key)
{
    key ^= key >> 33;
    key *= 0xFF51AFD7ED558CCDull;
    key ^= key >> 33;
    return key;
}

/* Adds the key; false when it was there already. */
bool pairSetInsert(PairSet &set, uint64_t key)
{
    uint64_t slot = pairHash(key) & set.mask;
    while (set.slots[slot] != PairSet::EMPTY) {
        if (set.slots[slot] == key) {
            return false;
        }
        slot = (slot + 1) & set.mask;
    }
    set.slots[slot] = key;
    if (++set.size * 2 > set.slots.size()) {
        std::vector<uint64_t> old;
        old.swap(set.slots);
        set.slots.assign(old.size() * 2, PairSet::EMPTY);
        set.mask = set.slots.size() - 1;
        for (uint64_t k : old) {
            if (k != PairSet::EMPTY) {
                uint64_t at = pairHash(k) & set.mask;
                while (set.slots[at] != PairSet::EMPTY) {
                    at = (at + 1) & set.mask;
                }
                set.slots[at] = k;
            }
        }
    }
    return true;
}

void checkRevealsOnlyAtFourth()
{
    PropertyResult &result = S.report->properties[P_REVEALS_ONLY_AT_FOURTH];
    result.where = "pairs of states";
    if (S.traceIdsFull) {
        result.verdict = VERDICT_NOT_CHECKED;
        result.note = "too many different trace-line sequences to compare";
        return;
    }
    const uint32_t states = static_cast<uint32_t>(S.store.states.size());
    const int digits = S.options->digits;
    /* Pairs of states (first < second), each with the pair it was reached from and the two actions. */
    struct Pair {
        uint32_t first, second;
        uint32_t parent; /* index in pairs, or NO_STATE for a pair that starts from one state */
        uint32_t origin; /* the common state the two runs start from */
        uint16_t howFirst, howSecond;
    };
    std::vector<Pair> pairs;
    PairSet seen;
    const std::vector<uint8_t> info = pairInfo();
    auto pairKey = [](uint32_t a, uint32_t b) { return (static_cast<uint64_t>(a) << 32) | b; };
    /* A digit taken from the state (its cover open) that is the fourth of an entry. */
    auto takesFourth = [&](uint32_t state, uint32_t how) {
        const int keyOf = S.inputKeys[actionInput(how)];
        return keyOf >= 0 && keyOf <= 9 && (info[state] & (FOURTH_READY | COVER_OPEN)) == (FOURTH_READY | COVER_OPEN);
    };

    bool broken = false;
    uint32_t brokenPair = NO_STATE;
    uint32_t brokenOrigin = 0;
    uint16_t brokenFirst = 0;
    uint16_t brokenSecond = 0;
    uint32_t brokenA = 0;
    uint32_t brokenB = 0;

    /* One step of both runs from (a, b): compares the passes, and queues the pair they reach. */
    auto step = [&](uint32_t a, uint32_t b, uint32_t howA, uint32_t howB, uint32_t parent, uint32_t origin) {
        if (takesFourth(a, howA) || takesFourth(b, howB)) {
            return;
        }
        const uint64_t ea = static_cast<uint64_t>(a) * S.actions + howA;
        const uint64_t eb = static_cast<uint64_t>(b) * S.actions + howB;
        const uint32_t ta = S.edgeTarget[ea];
        const uint32_t tb = S.edgeTarget[eb];
        result.checked++;
        if (!broken && (S.edgeTrace[ea] != S.edgeTrace[eb] || ((info[ta] ^ info[tb]) & 0x1F) != 0)) {
            broken = true;
            brokenPair = parent;
            brokenOrigin = origin;
            brokenFirst = static_cast<uint16_t>(howA);
            brokenSecond = static_cast<uint16_t>(howB);
            brokenA = ta;
            brokenB = tb;
            return;
        }
        if (ta == tb) {
            return; /* the runs met: from here on they are one run */
        }
        const uint32_t lo = ta < tb ? ta : tb;
        const uint32_t hi = ta < tb ? tb : ta;
        if (pairSetInsert(seen, pairKey(lo, hi))) {
            pairs.push_back({ta, tb, parent, origin, static_cast<uint16_t>(howA), static_cast<uint16_t>(howB)});
        }
    };

    const int digitInput0 = 1;
    for (uint32_t s = 0; s < states && !broken; s++) {
        for (int pi = 0; pi < S.periodCount; pi++) {
            for (int d1 = 0; d1 < digits; d1++) {
                for (int d2 = d1 + 1; d2 < digits; d2++) {
                    step(s, s, static_cast<uint32_t>((digitInput0 + d1) * S.periodCount + pi),
                         static_cast<uint32_t>((digitInput0 + d2) * S.periodCount + pi), NO_STATE, s);
                }
            }
        }
    }
    for (size_t head = 0; head < pairs.size() && !broken; head++) {
        const Pair pair = pairs[head];
        for (int input = 0; input < static_cast<int>(S.inputKeys.size()); input++) {
            const int keyOf = S.inputKeys[input];
            for (int pi = 0; pi < S.periodCount; pi++) {
                const uint32_t how = static_cast<uint32_t>(input * S.periodCount + pi);
                if (keyOf >= 0 && keyOf <= 9) {
                    for (int d2 = 0; d2 < digits; d2++) {
                        step(pair.first, pair.second, how,
                             static_cast<uint32_t>((digitInput0 + d2) * S.periodCount + pi),
                             static_cast<uint32_t>(head), pair.origin);
                    }
                } else {
                    step(pair.first, pair.second, how, how, static_cast<uint32_t>(head), pair.origin);
                }
            }
        }
        if ((head & 0xFFFF) == 0) {
            progress(pairs.size(), pairs.size() - head);
        }
    }
    S.report->pairs = pairs.size();
    if (!broken) {
        return;
    }
    result.verdict = VERDICT_VIOLATED;
    result.note = "two runs that differ only in digits told them apart before the fourth digit of an entry";
    /* Both runs: the path to the common state, then each run's own actions. */
    std::vector<uint32_t> first;
    std::vector<uint32_t> second;
    first.push_back(brokenFirst);
    second.push_back(brokenSecond);
    for (uint32_t at = brokenPair; at != NO_STATE; at = pairs[at].parent) {
        first.push_back(pairs[at].howFirst);
        second.push_back(pairs[at].howSecond);
    }
    std::reverse(first.begin(), first.end());
    std::reverse(second.begin(), second.end());
    CounterRun runA = codeRun(brokenOrigin, first);
    CounterRun runB = codeRun(brokenOrigin, second);
    /* Each run expects what the other shows where they part; a difference in trace lines alone has no expect. */
    static const struct {
        int *index;
        const char *name;
    } shown[] = {{&var.backlight, "backlight"},
                 {&var.lock, "lock"},
                 {&var.alarm[0], "h_alarm1"},
                 {&var.alarm[1], "h_alarm2"},
                 {&var.alarm[2], "h_alarm3"}};
    for (const auto &output : shown) {
        if (valueOf(brokenA, *output.index) != valueOf(brokenB, *output.index)) {
            runA.expectName = output.name;
            runA.expectValue = valueOf(brokenB, *output.index);
            runB.expectName = output.name;
            runB.expectValue = valueOf(brokenA, *output.index);
            break;
        }
    }
    if (runA.expectName.empty()) {
        result.note += " (in their trace lines only)";
    }
    result.runs.push_back(runA);
    result.runs.push_back(runB);
}

uint64_t peakBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024u;
}

} // namespace

/* ---------------------------------------------------------------- the keystroke search */

void runKeystrokeSearch(const CheckOptions &options, CheckReport &report, int ghostOffset);

namespace {

/* The boundary of the search under way, after the first clock read. */
uint32_t (*searchBoundary)() = nullptr;

/* The first clock read, after init: the state init left is the root, 0; then the search takes over. */
uint32_t rootBoundary()
{
    SharedSnapshot start;
    const PackedState root = packNow(static_cast<uint32_t>(tick), start);
    bool added = false;
    storeInsert(S.store, root, static_cast<uint32_t>(tick), NO_STATE, 0, added);
    backendSetBoundary(searchBoundary);
    return searchBoundary();
}

/*
 * Runs the system's main loop with the given boundary, from the root. What the system
 * writes through the C library's own functions (putchar is an inline putc
 * on stdout) goes to the null device meanwhile; puts and printf are the
 * trace sink's.
 */
void runLoopQuietly(uint32_t (*boundary)())
{
    fflush(stdout);
    FILE *const saved = stdout;
    FILE *const sink = fopen("/dev/null", "w");
    if (sink != nullptr) {
        static char sinkBuffer[1 << 16];
        setvbuf(sink, sinkBuffer, _IOFBF, sizeof sinkBuffer);
        stdout = sink;
    }
    searchBoundary = boundary;
    backendSetBoundary(rootBoundary);
    harnessRunLoop();
    if (sink != nullptr) {
        stdout = saved;
        fclose(sink);
    }
}

} // namespace

bool passPropertiesPrepare(std::string &error)
{
    return findNames(error);
}

uint32_t checkPassProperties(const SharedSnapshot &b, uint32_t ghost, int taken, const SharedSnapshot &a,
                             uint64_t *checked, std::vector<PassBreak> &broken)
{
    bool rightFourth = false;
    const uint32_t ghostAfter = nextGhost(b, ghost, taken, a, rightFourth);

    /* 1: the locking device opens only by the key sensor, the lock button or a right fourth digit. */
    checked[P_OPENS_ONLY_BY_RIGHT]++;
    if (b.values[var.lock] == CLOSED && a.values[var.lock] == OPENED && taken != SCENARIO_KEY_LEFT &&
        taken != SCENARIO_KEY_UP && !rightFourth) {
        broken.push_back({P_OPENS_ONLY_BY_RIGHT, "lock", CLOSED,
                          "the locking device opened in a pass that took neither the key sensor, nor the lock "
                          "button, nor the fourth digit of a matching entry"});
    }

    /* 4: once set, the password never changes. */
    if (!inSettingPhase(b.values[var.passwordState])) {
        checked[P_PASSWORD_FIXED]++;
        for (int i = 0; i < 4; i++) {
            if (a.values[var.password[i]] != b.values[var.password[i]]) {
                static const char *const names[4] = {"password[0]", "password[1]", "password[2]", "password[3]"};
                broken.push_back({P_PASSWORD_FIXED, names[i], b.values[var.password[i]],
                                  "a digit of the password changed after it was set"});
                break;
            }
        }
    }

    /* 5: at the end of every pass the lock state and the locking device agree. */
    checked[P_LOCK_AGREES]++;
    const int lockState = a.values[var.lockState];
    const int lockLevel = a.values[var.lock];
    if (!((lockState == STATE_LOCK_OPEN && lockLevel == OPENED) ||
          (lockState == STATE_LOCK_CLOSE && lockLevel == CLOSED))) {
        broken.push_back({P_LOCK_AGREES, "lock", lockState == STATE_LOCK_OPEN ? OPENED : CLOSED,
                          "the lock state and the locking device disagree at the end of a pass"});
    }

    /* 7: in the normal phase a pass that takes the key sensor leaves the lock open. */
    if (taken == SCENARIO_KEY_LEFT && !inSettingPhase(b.values[var.passwordState])) {
        checked[P_KEY_ALWAYS_OPENS]++;
        if (a.values[var.lockState] != STATE_LOCK_OPEN || a.values[var.lock] != OPENED) {
            broken.push_back({P_KEY_ALWAYS_OPENS, "lock", OPENED, "a pass that took the key sensor left the lock closed"});
        }
    }
    return ghostAfter;
}

const char *propertyName(int property)
{
    static const char *const names[PROPERTY_COUNT] = {
        "opens-only-by-right",
        "opens-only-by-typed-password",
        "reveals-only-at-fourth",
        "password-fixed",
        "lock-agrees",
        "alarms-end",
        "entry-times-out",
        "auto-locks",
        "backlight-dims",
        "key-always-opens",
        "recoverable",
    };
    return names[property];
}

const char *propertySentence(int property)
{
    static const char *const sentences[PROPERTY_COUNT] = {
        "the locking device opens only in a pass that took the key sensor, the lock button, or the fourth digit "
        "of an entry whose four digits all matched the password",
        "a keypad opening needs the four digit keystrokes the entry took, in the order they were typed, to be the "
        "password",
        "two runs that differ only in digits give the same outputs and trace lines until the fourth digit of an "
        "entry",
        "once the fourth setting digit is stored, the password never changes",
        "at the end of every pass the lock state and the locking device agree",
        "with no key pressed, every alarm channel turns off within 500 ms, rounded up to the next pass",
        "with no key pressed, an unfinished entry is cancelled within 2000 ms, rounded up to the next pass",
        "with no key pressed, an open lock with the door closed closes within 3000 ms of the next pass, rounded up",
        "with no key pressed, the keypad light of the normal phase goes out within 2000 ms, rounded up",
        "in the normal phase a pass that takes the key sensor leaves the lock open",
        "from every state some keys lead back to the lock open, the entry idle and every alarm off",
    };
    return sentences[property];
}

bool propertyFails(const CheckReport &report, int property, bool strict)
{
    const int verdict = report.properties[property].verdict;
    return verdict == VERDICT_VIOLATED || (strict && verdict == VERDICT_KNOWN_LIMIT);
}

void runCheck(const CheckOptions &options, CheckReport &report)
{
    if (!options.spacing.empty()) {
        runTimedCheck(options, report);
        return;
    }
    S = Search();
    S.options = &options;
    S.report = &report;
    S.startSeconds = secondsNow();
    S.lastProgress = S.startSeconds;

    const char *layoutError = nullptr;
    if (!stateLayoutBuild(layoutError)) {
        report.error = layoutError;
        return;
    }
    if (!findNames(report.error)) {
        return;
    }
    S.ghostOffset = stateRegistryBits();
    S.inputKeys.push_back(-1);
    for (int d = 0; d < options.digits; d++) {
        S.inputKeys.push_back(d);
    }
    for (int k = SCENARIO_KEY_LEFT; k <= SCENARIO_KEY_RIGHT; k++) {
        S.inputKeys.push_back(k);
    }
    S.periodCount = static_cast<int>(options.periods.size());
    S.actions = static_cast<int>(S.inputKeys.size()) * S.periodCount;
    /* The whole edge list (properties 3 and 8) is kept for up to three digits. */
    S.fullEdges = options.digits <= 3;
    storeClear(S.store);

    report.properties[P_OPENS_ONLY_BY_RIGHT].where = "transitions";
    report.properties[P_PASSWORD_FIXED].where = "transitions";
    report.properties[P_LOCK_AGREES].where = "transitions";
    report.properties[P_KEY_ALWAYS_OPENS].where = "transitions";

    runLoopQuietly(codeBoundary);
    progressEnd();
    report.searchSeconds = secondsNow() - S.startSeconds;

    report.states = S.store.states.size();
    report.storeBytes = storeBytes(S.store);
    reportPassViolations();
    checkResponses();
    if (S.fullEdges) {
        checkRevealsOnlyAtFourth();
        checkRecoverable();
        progressEnd();
    } else {
        for (int p : {P_REVEALS_ONLY_AT_FOURTH, P_RECOVERABLE}) {
            report.properties[p].verdict = VERDICT_BY_DIGITS;
            report.properties[p].where = "states";
            report.properties[p].note = "holds for ten digits iff for two: see the digit argument";
        }
    }
    report.peakBytes = peakBytes();

    if (options.keys == KEYS_NONE) {
        report.properties[P_OPENS_ONLY_BY_TYPED_PASSWORD].verdict = VERDICT_NOT_CHECKED;
        report.properties[P_OPENS_ONLY_BY_TYPED_PASSWORD].where = "keystroke states";
    } else {
        /* The input-code store is no longer needed. */
        const int ghostOffset = S.ghostOffset;
        S.store = Store();
        S.edgeTarget = std::vector<uint32_t>();
        S.edgeTrace = std::vector<uint8_t>();
        runKeystrokeSearch(options, report, ghostOffset);
    }
    report.seconds = secondsNow() - S.startSeconds;
    const uint64_t peak = peakBytes();
    if (peak > report.peakBytes) {
        report.peakBytes = peak;
    }
}

/*
 * The keystroke search, for opens-only-by-typed-password under the sampled
 * key model: between two passes any set of keys not yet marked may be tapped,
 * the digits among them in any order (at most --burst keys); the system's
 * own key query then takes the first marked key in its polling order, and
 * the others keep their marks. The state adds the marks and the digit
 * keystrokes in the order typed: the last three no longer pending, then the
 * pending ones. The search stops at the first counterexample.
 */
namespace {

struct Keystrokes {
    int marksOffset = 0;  /* 14 bits: the keys marked */
    int lengthOffset = 0; /* 3 bits: the keystrokes in the record */
    int recordOffset = 0; /* 6 entries of 2 bits: digit keystrokes in typed order */
    static const int RECORD_MAX = 6;

    /* Bursts: the arrows tapped (a set), the digits tapped in order, the period. */
    struct Burst {
        uint32_t arrows;
        int digits[4];
        int digitCount;
        int period;
    };
    std::vector<Burst> bursts; /* those of the state being expanded */

    uint32_t source = 0;
    size_t next = 0;
    bool loaded = false;
    SharedSnapshot before{};
    uint32_t ghost = 0;
    uint32_t marks = 0;
    int record[RECORD_MAX + 4] = {};
    int length = 0;

    bool passRunning = false;
    Burst running{};
    uint32_t passCount = 0;
    int typed[RECORD_MAX + 4] = {};
    int typedLength = 0;

    uint64_t beyondRecord = 0; /* passes whose record outgrew RECORD_MAX */

    bool found = false;
    uint32_t foundSource = 0;
    Burst foundBurst{};
};

Keystrokes K;

uint32_t encodeBurst(const Keystrokes::Burst &burst)
{
    uint32_t code =
        burst.arrows | (static_cast<uint32_t>(burst.period) << 4) | (static_cast<uint32_t>(burst.digitCount) << 8);
    for (int i = 0; i < burst.digitCount; i++) {
        code |= static_cast<uint32_t>(burst.digits[i]) << (12 + 4 * i);
    }
    return code;
}

Keystrokes::Burst decodeBurst(uint32_t code)
{
    Keystrokes::Burst burst{};
    burst.arrows = code & 0xF;
    burst.period = static_cast<int>((code >> 4) & 0xF);
    burst.digitCount = static_cast<int>((code >> 8) & 0xF);
    for (int i = 0; i < burst.digitCount; i++) {
        burst.digits[i] = static_cast<int>((code >> (12 + 4 * i)) & 0xF);
    }
    return burst;
}

/* Every burst of keys not marked: a set of arrows and an order of digits, at most --burst in all. */
void listBursts(uint32_t marks)
{
    K.bursts.clear();
    const int digits = S.options->digits;
    const int most = S.options->burst;
    for (int pi = 0; pi < S.periodCount; pi++) {
        for (uint32_t arrows = 0; arrows < 16; arrows++) {
            if ((arrows & (marks >> SCENARIO_KEY_LEFT)) != 0) {
                continue;
            }
            const int arrowCount = __builtin_popcount(arrows);
            if (arrowCount > most) {
                continue;
            }
            /* Sequences of distinct unmarked digits, shortest first. */
            std::vector<std::vector<int>> sequences{{}};
            for (size_t at = 0; at < sequences.size(); at++) {
                const std::vector<int> sequence = sequences[at];
                Keystrokes::Burst burst{};
                burst.arrows = arrows;
                burst.period = pi;
                burst.digitCount = static_cast<int>(sequence.size());
                for (size_t i = 0; i < sequence.size(); i++) {
                    burst.digits[i] = sequence[i];
                }
                K.bursts.push_back(burst);
                if (static_cast<int>(sequence.size()) + arrowCount >= most) {
                    continue;
                }
                for (int d = 0; d < digits; d++) {
                    bool used = (marks & (1u << d)) != 0;
                    for (int x : sequence) {
                        used = used || x == d;
                    }
                    if (!used) {
                        std::vector<int> longer = sequence;
                        longer.push_back(d);
                        sequences.push_back(longer);
                    }
                }
            }
        }
    }
}

/* The last index of a digit key in a record, or -1. */
int lastIndexOf(const int *record, int length, int key)
{
    for (int i = length - 1; i >= 0; i--) {
        if (record[i] == key) {
            return i;
        }
    }
    return -1;
}

void finishKeystrokePass()
{
    SharedSnapshot after;
    PackedState packed = packNow(K.passCount, after);
    const int taken = backendTakenKey();
    const uint32_t how = encodeBurst(K.running);
    const uint32_t ghost = checkPass(K.before, K.ghost, taken, after, K.source, how);
    CheckReport &report = *S.report;
    report.keystrokeTransitions++;
    S.passesRun++;

    /* The keypad opened the lock: the four keystrokes typed up to the one taken must be the password. */
    if (taken >= 0 && taken <= 9 && K.before.values[var.lock] == CLOSED && after.values[var.lock] == OPENED) {
        PropertyResult &typedPassword = report.properties[P_OPENS_ONLY_BY_TYPED_PASSWORD];
        typedPassword.checked++;
        const int at = lastIndexOf(K.typed, K.typedLength, taken);
        bool typedRight = at >= 3;
        for (int i = 0; i < 4 && typedRight; i++) {
            typedRight = K.typed[at - 3 + i] == K.before.values[var.password[i]];
        }
        if (!typedRight && !K.found) {
            K.found = true;
            K.foundSource = K.source;
            K.foundBurst = K.running;
        }
    }

    /* The record keeps the pending keystrokes and the three typed before the earliest of them. */
    const uint32_t marks = backendMarks();
    int earliestPending = K.typedLength;
    for (int i = 0; i < K.typedLength; i++) {
        const int typed = K.typed[i];
        if ((marks & (1u << typed)) != 0 && lastIndexOf(K.typed, K.typedLength, typed) == i) {
            earliestPending = i;
            break;
        }
    }
    const int keepFrom = earliestPending >= 3 ? earliestPending - 3 : 0;
    const int length = K.typedLength - keepFrom;
    if (length > Keystrokes::RECORD_MAX) {
        /* A key left pending while six digits are typed after it: beyond the record, not followed. */
        K.beyondRecord++;
        return;
    }
    stateBitsSet(packed, S.ghostOffset, 1, ghost);
    stateBitsSet(packed, K.marksOffset, SCENARIO_KEY_COUNT, marks);
    stateBitsSet(packed, K.lengthOffset, 3, static_cast<uint32_t>(length));
    for (int i = 0; i < length; i++) {
        stateBitsSet(packed, K.recordOffset + 2 * i, 2, static_cast<uint32_t>(K.typed[keepFrom + i]));
    }
    bool added = false;
    storeInsert(S.store, packed, K.passCount, K.source, how, added);
}

uint32_t keystrokeBoundary()
{
    if (K.passRunning) {
        finishKeystrokePass();
        K.passRunning = false;
        if (K.found) {
            harnessEnd(0);
        }
    }
    for (;;) {
        if (K.loaded && K.next >= K.bursts.size()) {
            K.source++;
            K.loaded = false;
        }
        if (K.source >= S.store.states.size()) {
            harnessEnd(0);
        }
        if (!K.loaded) {
            const PackedState &state = S.store.states[K.source];
            stateUnpack(state, S.store.count[K.source], K.before);
            K.ghost = stateBitsGet(state, S.ghostOffset, 1);
            K.marks = stateBitsGet(state, K.marksOffset, SCENARIO_KEY_COUNT);
            K.length = static_cast<int>(stateBitsGet(state, K.lengthOffset, 3));
            for (int i = 0; i < K.length; i++) {
                K.record[i] = static_cast<int>(stateBitsGet(state, K.recordOffset + 2 * i, 2));
            }
            listBursts(K.marks);
            K.next = 0;
            K.loaded = true;
            progress(S.store.states.size(), S.store.states.size() - K.source);
        }
        break;
    }
    K.running = K.bursts[K.next++];
    uint32_t marks = K.marks | (K.running.arrows << SCENARIO_KEY_LEFT);
    K.typedLength = K.length;
    for (int i = 0; i < K.length; i++) {
        K.typed[i] = K.record[i];
    }
    for (int i = 0; i < K.running.digitCount; i++) {
        marks |= 1u << K.running.digits[i];
        K.typed[K.typedLength++] = K.running.digits[i];
    }
    sharedSnapshotRestore(K.before);
    backendSetMarks(marks);
    traceSinkBeginPass();
    K.passCount = K.source == 0 ? S.options->start
                                : S.store.count[K.source] + S.options->periods[static_cast<size_t>(K.running.period)];
    K.passRunning = true;
    return K.passCount;
}

CounterStep keystrokeStep(uint32_t how)
{
    const Keystrokes::Burst burst = decodeBurst(how);
    CounterStep step;
    step.period = S.options->periods[static_cast<size_t>(burst.period)];
    for (int k = 0; k < 4; k++) {
        if ((burst.arrows & (1u << k)) != 0) {
            step.keys.push_back(SCENARIO_KEY_LEFT + k);
        }
    }
    for (int i = 0; i < burst.digitCount; i++) {
        step.keys.push_back(burst.digits[i]);
    }
    return step;
}

} // namespace

void runKeystrokeSearch(const CheckOptions &options, CheckReport &report, int ghostOffset)
{
    PropertyResult &result = report.properties[P_OPENS_ONLY_BY_TYPED_PASSWORD];
    result.where = "keypad openings";
    if (options.keys == KEYS_QUEUED) {
        /*
         * The queue gives the system the typed keys one per pass in typed
         * order, so the codes it takes are those of single presses: the
         * property is opens-only-by-right's, once the real queue code is
         * shown to keep the order.
         */
        result.where = "arrival sequences";
        std::vector<int> keyCodes;
        keyCodes.reserve(static_cast<size_t>(options.digits) + 4);
        for (int d = 0; d < options.digits; d++) {
            keyCodes.push_back(KEYCODE_0 + d);
        }
        for (int code : {KEYCODE_LEFT, KEYCODE_DOWN, KEYCODE_UP, KEYCODE_RIGHT}) {
            keyCodes.push_back(code);
        }
        std::string failure;
        result.checked =
            queueDeliversTypedOrder(keyCodes.data(), static_cast<int>(keyCodes.size()), options.burst, 2, failure);
        if (!failure.empty()) {
            result.verdict = VERDICT_VIOLATED;
            result.note = "the key queue does not deliver the typed order: " + failure;
        } else if (report.properties[P_OPENS_ONLY_BY_RIGHT].verdict == VERDICT_VIOLATED) {
            result.verdict = VERDICT_VIOLATED;
            result.note = "reduced to opens-only-by-right, which is violated";
        } else {
            result.note = "the key queue delivers the typed order; reduced to opens-only-by-right";
        }
        return;
    }
    K = Keystrokes();
    K.marksOffset = ghostOffset + 1;
    K.lengthOffset = K.marksOffset + SCENARIO_KEY_COUNT;
    K.recordOffset = K.lengthOffset + 3;
    if (K.recordOffset + 2 * Keystrokes::RECORD_MAX > STATE_BITS) {
        report.error = "the keystroke record does not fit in the packed state";
        return;
    }
    for (Search::Violation &v : S.violation) {
        v = Search::Violation();
    }
    storeClear(S.store);
    S.passesRun = 0;
    /* The pass properties were counted on the input codes; the keystroke passes repeat them unreported. */
    uint64_t counted[PROPERTY_COUNT];
    for (int p = 0; p < PROPERTY_COUNT; p++) {
        counted[p] = report.properties[p].checked;
    }
    runLoopQuietly(keystrokeBoundary);
    progressEnd();
    for (int p = 0; p < PROPERTY_COUNT; p++) {
        if (p != P_OPENS_ONLY_BY_TYPED_PASSWORD) {
            report.properties[p].checked = counted[p];
        }
    }
    report.keystrokeStates = S.store.states.size();
    if (!K.found) {
        return;
    }
    /* Under the sampled key query the reordering of a burst is the known limit. */
    result.verdict = VERDICT_KNOWN_LIMIT;
    result.note = "keys tapped between two passes are taken in the key query's order, not in the order typed";
    std::vector<uint32_t> hows;
    std::vector<uint32_t> sources;
    pathTo(S.store, K.foundSource, hows, sources);
    hows.push_back(encodeBurst(K.foundBurst));
    CounterRun run;
    for (uint32_t how : hows) {
        run.steps.push_back(keystrokeStep(how));
    }
    run.expectName = "lock";
    run.expectValue = CLOSED;
    result.runs.push_back(run);
}
