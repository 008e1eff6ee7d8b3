/*
 * timed.cpp - the timed search; see timed.h and docs/checker.md, "Every
 * spacing at once".
 *
 * A symbolic state is the lock's state with every timer stamp reduced to
 * "idle" or "running", and a set of the running timers' ages: a
 * difference-bound matrix over the four ages and the spacing since the last
 * pass (clock 5), all measured at the end of a pass. Expanding one lets
 * every age advance by any spacing of a range, splits the result by the
 * limit test of each running timer (reached or not), and runs the real pass
 * once per key and non-empty part, with the ages taken from that part: its
 * lowest point, then its highest. When both runs do the same (and the
 * premise of the docs says they must), the part's successor is the part
 * with the timers the pass started set to 0 and those it stopped released.
 * A pass that started a timer is also run at the count -1, where a timer
 * starts 1 ms late: its age starts at -1, and a state bit remembers that
 * for the bounds.
 *
 * States with the same lock state keep a list of sets; a new set inside a
 * stored one adds nothing, and a stored set inside a new one is not
 * expanded again. The response properties are checked on every pass, from
 * the ages: a response may not come before its timer's limit has passed
 * since the timer started, and must come in the first idle pass at which it
 * has. A violation is turned into one run with whole-millisecond spacings
 * (difference constraints on the passes' times, solved by shortest paths),
 * which the checker then runs on the real loop to confirm it.
 */
#include "timed.h"

#include "../sim/harness.h"
#include "../src/Defind.h"
#include "check_backend.h"
#include "dbm.h"
#include "state.h"
#include "trace_sink.h"

#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>

namespace {

const int TIMERS = 4;
const int SPACING_CLOCK = TIMERS + 1;
const int ZONE_SIZE = TIMERS + 2;
const int ZONE_CELLS = ZONE_SIZE * ZONE_SIZE;
const uint32_t NO_NODE = 0xFFFFFFFFu;
/* The count an ordinary pass runs at: far from -1 and from the wrap, so no stamp reads -1 by chance. */
const uint32_t ORDINARY_COUNT = 0x40000000u;
const uint32_t MINUS_ONE_COUNT = 0xFFFFFFFFu;

/* The system's timers: the stamp, its limit, the response it drives. */
struct Timer {
    const char *stamp;
    int32_t limit;
    int property;
};
const Timer timers[TIMERS] = {
    {"door_tick", 3000, P_AUTO_LOCKS},
    {"alarm_tick", 500, P_ALARMS_END},
    {"password_tick", 2000, P_ENTRY_TIMES_OUT},
    {"backlight_tick", 2000, P_BACKLIGHT_DIMS},
};

struct Vars {
    int stamp[TIMERS];
    int tick, lock, lockState, passwordState, backlight, alarm[3], door, cover;
};
Vars var;

bool findVars(std::string &error)
{
    struct Want {
        const char *name;
        int *index;
    };
    const Want wants[] = {
        {timers[0].stamp, &var.stamp[0]}, {timers[1].stamp, &var.stamp[1]}, {timers[2].stamp, &var.stamp[2]},
        {timers[3].stamp, &var.stamp[3]}, {"lock", &var.lock},           {"lock_state", &var.lockState},
        {"password_state", &var.passwordState}, {"backlight", &var.backlight}, {"h_alarm1", &var.alarm[0]},
        {"h_alarm2", &var.alarm[1]},            {"h_alarm3", &var.alarm[2]},   {"door", &var.door},
        {"cover", &var.cover}, {"tick", &var.tick},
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

double secondsNow()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/* ---------------------------------------------------------------- symbolic states */

/*
 * The lock state of a symbolic state: the packed shared variables with each
 * stamp's field 1 while its timer runs (0 idle), then the entry observer's
 * bit.
 */
struct Layout {
    int ghost = 0;
};
Layout layout;

bool timerRuns(const PackedState &q, int t)
{
    return stateBitsGet(q, stateFieldOffset(var.stamp[t]), 1) != 0;
}

uint32_t runningMask(const PackedState &q)
{
    uint32_t mask = 0;
    for (int t = 0; t < TIMERS; t++) {
        mask |= timerRuns(q, t) ? 1u << t : 0u;
    }
    return mask;
}

struct Node {
    PackedState q;
    uint32_t parent;
    uint32_t via;      /* how it was reached: see encodeVia */
    uint32_t nextSame; /* the next node with the same lock state */
    uint8_t started;   /* the timers the pass that reached it started */
    uint8_t covered;   /* its set lies inside a later one's: not expanded */
};

struct Store {
    std::vector<Node> nodes;
    std::vector<int32_t> zones; /* ZONE_CELLS per node */
    std::vector<uint32_t> table; /* open addressing over lock states: the first node, NO_NODE for none */
    uint64_t mask = 0;
    uint64_t distinct = 0; /* lock states */
};

void zoneLoad(const Store &store, uint32_t node, Dbm &d)
{
    d.size = ZONE_SIZE;
    const int32_t *cells = &store.zones[static_cast<size_t>(node) * ZONE_CELLS];
    for (int i = 0; i < ZONE_SIZE; i++) {
        for (int j = 0; j < ZONE_SIZE; j++) {
            d.m[i][j] = cells[i * ZONE_SIZE + j];
        }
    }
}

bool zoneIncludedIn(const Dbm &d, const Store &store, uint32_t node)
{
    const int32_t *cells = &store.zones[static_cast<size_t>(node) * ZONE_CELLS];
    for (int i = 0; i < ZONE_SIZE; i++) {
        for (int j = 0; j < ZONE_SIZE; j++) {
            if (d.m[i][j] > cells[i * ZONE_SIZE + j]) {
                return false;
            }
        }
    }
    return true;
}

bool zoneIncludes(const Dbm &d, const Store &store, uint32_t node)
{
    const int32_t *cells = &store.zones[static_cast<size_t>(node) * ZONE_CELLS];
    for (int i = 0; i < ZONE_SIZE; i++) {
        for (int j = 0; j < ZONE_SIZE; j++) {
            if (cells[i * ZONE_SIZE + j] > d.m[i][j]) {
                return false;
            }
        }
    }
    return true;
}

void storeClear(Store &store)
{
    store = Store();
    store.table.assign(1u << 16, NO_NODE);
    store.mask = store.table.size() - 1;
}

void storeGrow(Store &store)
{
    std::vector<uint32_t> heads;
    for (uint32_t at : store.table) {
        if (at != NO_NODE) {
            heads.push_back(at);
        }
    }
    store.table.assign(store.table.size() * 2, NO_NODE);
    store.mask = store.table.size() - 1;
    for (uint32_t head : heads) {
        uint64_t slot = stateHash(store.nodes[head].q) & store.mask;
        while (store.table[slot] != NO_NODE) {
            slot = (slot + 1) & store.mask;
        }
        store.table[slot] = head;
    }
}

/*
 * Adds (q, d) unless a stored set of the same lock state holds d; a stored
 * set that d holds is marked covered. Returns the node that holds d.
 */
uint32_t storeInsert(Store &store, const PackedState &q, const Dbm &d, uint32_t parent, uint32_t via, uint8_t started,
                     bool &added)
{
    added = false;
    uint64_t slot = stateHash(q) & store.mask;
    while (store.table[slot] != NO_NODE && !(store.nodes[store.table[slot]].q == q)) {
        slot = (slot + 1) & store.mask;
    }
    const uint32_t head = store.table[slot];
    for (uint32_t at = head; at != NO_NODE; at = store.nodes[at].nextSame) {
        if (store.nodes[at].covered == 0 && zoneIncludedIn(d, store, at)) {
            return at;
        }
    }
    for (uint32_t at = head; at != NO_NODE; at = store.nodes[at].nextSame) {
        if (zoneIncludes(d, store, at)) {
            store.nodes[at].covered = 1;
        }
    }
    const uint32_t index = static_cast<uint32_t>(store.nodes.size());
    store.nodes.push_back({q, parent, via, head, started, 0});
    for (int i = 0; i < ZONE_SIZE; i++) {
        for (int j = 0; j < ZONE_SIZE; j++) {
            store.zones.push_back(d.m[i][j]);
        }
    }
    store.table[slot] = index;
    added = true;
    if (head == NO_NODE && ++store.distinct * 2 > store.table.size()) {
        storeGrow(store);
    }
    return index;
}

/* ---------------------------------------------------------------- the search's context */

/* How a node was reached: the input, the limit-test outcomes, the spacing range and the run. */
enum Run { RUN_LOWEST, RUN_HIGHEST, RUN_MINUS_ONE, RUNS };

uint32_t encodeVia(int input, uint32_t split, int range, int run)
{
    return static_cast<uint32_t>(input) | split << 4 | static_cast<uint32_t>(range) << 8 |
           static_cast<uint32_t>(run) << 11;
}
int viaInput(uint32_t via)
{
    return static_cast<int>(via & 0xF);
}
uint32_t viaSplit(uint32_t via)
{
    return (via >> 4) & 0xF;
}
int viaRange(uint32_t via)
{
    return static_cast<int>((via >> 8) & 0x7);
}
int viaRun(uint32_t via)
{
    return static_cast<int>((via >> 11) & 0x3);
}

/* What one real pass did. */
struct PassResult {
    SharedSnapshot after;
    PackedState q;    /* the lock state after, as stored */
    uint8_t started;  /* timers started in the pass */
    int taken;        /* the key the pass took, -1 for none */
    uint64_t trace;   /* its trace lines */
    int32_t point[ZONE_SIZE];
    uint32_t count;
};

/* The first violation of a property: where, and the ages at the pass that shows it. */
struct Violation {
    bool found = false;
    uint32_t source = 0;
    uint32_t via = 0;
    int32_t point[ZONE_SIZE] = {};
    std::string expectName;
    int expectValue = 0;
    std::string note;
};

struct Job {
    uint8_t range;
    uint8_t split;
    uint8_t input;
};

struct Timed {
    const CheckOptions *options = nullptr;
    CheckReport *report = nullptr;
    std::vector<int> inputKeys; /* -1 none, the digits, the four arrows */
    int32_t extrapolation[ZONE_SIZE] = {};

    Store store;

    /* The node under expansion. */
    uint32_t source = 0;
    bool loaded = false;
    PackedState q{};
    SharedSnapshot before{};
    uint32_t ghost = 0;
    uint32_t running = 0;
    std::vector<Dbm> parts; /* per range, 16 splits: the advanced set split by the limit tests */
    std::vector<Job> jobs;
    size_t job = 0;
    int run = RUN_LOWEST;
    PassResult results[RUNS];

    bool passRunning = false;

    Violation violation[PROPERTY_COUNT];
    uint64_t passes = 0;
    uint64_t premiseBreaks = 0; /* parts where the lowest and highest runs differed */
    std::string premiseExample;

    double startSeconds = 0;
    double lastProgress = 0;
};

Timed T;

[[noreturn]] void fatal(const std::string &message)
{
    fflush(stdout);
    fprintf(stderr, "doorlock-check: error: %s\n", message.c_str());
    exit(2);
}

void progress()
{
    if (!T.options->progress) {
        return;
    }
    const double now = secondsNow();
    if (now - T.lastProgress < 0.25) {
        return;
    }
    T.lastProgress = now;
    fprintf(stderr, "\rdoorlock-check: %zu symbolic states, %zu queued, %llu passes   ", T.store.nodes.size(),
            T.store.nodes.size() - T.source, static_cast<unsigned long long>(T.passes));
}

/* ---------------------------------------------------------------- the properties on a pass */

bool anyAlarmOn(const SharedSnapshot &s)
{
    return s.values[var.alarm[0]] == ON || s.values[var.alarm[1]] == ON || s.values[var.alarm[2]] == ON;
}
bool entryRuns(const SharedSnapshot &s)
{
    const int p = s.values[var.passwordState];
    return (p >= STATE_PW_INPUT_1 && p <= STATE_PW_INPUT_3) || (p >= STATE_PW_W_1 && p <= STATE_PW_W_3);
}
bool normalPhase(const SharedSnapshot &s)
{
    return !inSettingPhase(s.values[var.passwordState]);
}

/* Whether timer t's response is due in the state: what its limit ends. */
bool responseDue(int t, const SharedSnapshot &s)
{
    switch (timers[t].property) {
    case P_AUTO_LOCKS:
        return normalPhase(s) && s.values[var.lockState] == STATE_LOCK_OPEN && s.values[var.door] == CLOSED;
    case P_ALARMS_END:
        return anyAlarmOn(s);
    case P_ENTRY_TIMES_OUT:
        return entryRuns(s);
    default:
        return normalPhase(s) && s.values[var.backlight] == ON;
    }
}

/* The entry was cancelled in the pass: the cancellation alarm came on. */
bool entryCancelled(const SharedSnapshot &b, const SharedSnapshot &a)
{
    return b.values[var.alarm[2]] == OFF && a.values[var.alarm[2]] == ON;
}

/* Whether the pass ended timer t's response by the timer, not by a key that ends it at once. */
bool responseCame(int t, const SharedSnapshot &b, const SharedSnapshot &a, int taken)
{
    switch (timers[t].property) {
    case P_AUTO_LOCKS:
        return b.values[var.lock] == OPENED && a.values[var.lock] == CLOSED && taken != SCENARIO_KEY_UP;
    case P_ALARMS_END:
        for (int c = 0; c < 3; c++) {
            if (b.values[var.alarm[c]] == ON && a.values[var.alarm[c]] == OFF) {
                return true;
            }
        }
        return false;
    case P_ENTRY_TIMES_OUT:
        return entryCancelled(b, a);
    default:
        return normalPhase(b) && b.values[var.backlight] == ON && a.values[var.backlight] == OFF &&
               taken != SCENARIO_KEY_DOWN;
    }
}

/* The expect that fails where a response came too late (stillDue) or too early. */
void responseExpect(int t, const SharedSnapshot &b, const SharedSnapshot &a, bool stillDue, Violation &v)
{
    static const char *const alarms[3] = {"h_alarm1", "h_alarm2", "h_alarm3"};
    switch (timers[t].property) {
    case P_AUTO_LOCKS:
        v.expectName = "lock";
        v.expectValue = stillDue ? CLOSED : OPENED;
        return;
    case P_ALARMS_END:
        for (int c = 0; c < 3; c++) {
            if (stillDue ? a.values[var.alarm[c]] == ON
                         : (b.values[var.alarm[c]] == ON && a.values[var.alarm[c]] == OFF)) {
                v.expectName = alarms[c];
                v.expectValue = stillDue ? OFF : ON;
                return;
            }
        }
        return;
    case P_ENTRY_TIMES_OUT:
        if (stillDue) {
            v.expectName = "password_state";
            v.expectValue = STATE_PW_SET;
        } else {
            v.expectName = "h_alarm3";
            v.expectValue = OFF;
        }
        return;
    default:
        v.expectName = "backlight";
        v.expectValue = stillDue ? OFF : ON;
        return;
    }
}

/*
 * Records the first violation of a property: at the pass from the node
 * under expansion by the job's run, at ages inside part where the extra
 * bound on timer t holds (t < 0: at the run's own ages).
 */
void noteViolation(int property, const Dbm &part, const PassResult &r, int t, bool atLeast, int32_t bound,
                   const std::string &note)
{
    Violation &v = T.violation[property];
    if (v.found) {
        return;
    }
    v.found = true;
    v.source = T.source;
    const Job &job = T.jobs[T.job];
    v.via = encodeVia(job.input, job.split, job.range, T.run);
    v.note = note;
    if (t < 0) {
        memcpy(v.point, r.point, sizeof v.point);
        return;
    }
    Dbm at = part;
    if (atLeast) {
        dbmConstrainClose(at, 0, t + 1, -bound);
    } else {
        dbmConstrainClose(at, t + 1, 0, bound);
    }
    dbmPoint(at, true, 1, v.point);
}

/*
 * The response properties on one pass, with each running timer's age (the
 * stamp's, after the advance) anywhere from low[t] to high[t]: exact for a
 * part whose runs agree, one point for a run alone.
 */
void checkResponses(const Dbm &part, const PassResult &r, const int32_t *low, const int32_t *high, bool exact)
{
    /* A violation's ages: inside the part where its bound holds (the part's runs agree), else the run's own. */
    auto at = [exact](int t) { return exact ? t : -1; };
    const SharedSnapshot &b = T.before;
    const SharedSnapshot &a = r.after;
    PropertyResult *p = T.report->properties;
    for (int t = 0; t < TIMERS; t++) {
        const Timer &timer = timers[t];
        const bool runs = (T.running >> t & 1) != 0;
        const bool dueBefore = responseDue(t, b);
        if (dueBefore) {
            p[timer.property].checked++;
        }
        /* Not before the limit has passed since the timer started. */
        if (responseCame(t, b, a, r.taken)) {
            if (!runs) {
                noteViolation(timer.property, part, r, -1, false, 0,
                              "the response came with its timer not running");
                responseExpect(t, b, a, false, T.violation[timer.property]);
            } else if (low[t] < timer.limit) {
                /* The stamp's age: a timer started at the count -1 has run 1 ms more, never less. */
                noteViolation(timer.property, part, r, at(t), false, timer.limit - 1,
                              "the response came before its limit had passed since its timer started");
                responseExpect(t, b, a, false, T.violation[timer.property]);
            }
        }
        if (r.taken >= 0 || !dueBefore || !responseDue(t, a)) {
            continue;
        }
        /* With no key pressed: by the first pass at which the limit has passed, and never without a timer. */
        const bool restartedByCancel = timer.property == P_ALARMS_END && entryCancelled(b, a);
        if (runs && high[t] >= timer.limit && !restartedByCancel) {
            noteViolation(timer.property, part, r, at(t), true, timer.limit,
                          "with no key pressed, the response had not come when its limit had passed");
            responseExpect(t, b, a, true, T.violation[timer.property]);
        }
        if (a.values[var.stamp[t]] == -1) {
            noteViolation(timer.property, part, r, -1, false, 0,
                          "with no key pressed, the response is due and its timer is not running");
        }
    }
}

/* The properties checked on every pass, for one run. */
void checkPassRun(const Dbm &part, const PassResult &r)
{
    std::vector<PassBreak> broken;
    uint64_t checked[PROPERTY_COUNT] = {};
    checkPassProperties(T.before, T.ghost, r.taken, r.after, checked, broken);
    for (int p = 0; p < PROPERTY_COUNT; p++) {
        T.report->properties[p].checked += checked[p];
    }
    for (const PassBreak &br : broken) {
        noteViolation(br.property, part, r, -1, false, 0, br.note);
        T.violation[br.property].expectName = br.expectName;
        T.violation[br.property].expectValue = br.expectValue;
    }
}

/* ---------------------------------------------------------------- running a pass */

/* Sets the shared variables for a pass at the count with the running timers at the point's ages. */
void loadPass(const int32_t *point, uint32_t count, int input)
{
    SharedSnapshot now = T.before;
    for (int t = 0; t < TIMERS; t++) {
        now.values[var.stamp[t]] =
            (T.running >> t & 1) != 0 ? static_cast<int>(count - static_cast<uint32_t>(point[t + 1])) : -1;
    }
    now.values[var.tick] = static_cast<int>(count);
    sharedSnapshotRestore(now);
    backendSetMarks(input < 0 ? 0 : 1u << input);
    traceSinkBeginPass();
}

/* Reads what the pass did into r. */
void finishPass(PassResult &r)
{
    sharedSnapshotTake(r.after);
    if (backendMarks() != 0) {
        fatal("a key pressed in a pass was not asked about in it");
    }
    r.taken = backendTakenKey();
    r.trace = traceSinkHash();
    r.started = 0;
    const int startStamp = r.count == MINUS_ONE_COUNT ? 0 : static_cast<int>(r.count);
    SharedSnapshot packable = r.after;
    for (int t = 0; t < TIMERS; t++) {
        const int stamp = r.after.values[var.stamp[t]];
        const int was = (T.running >> t & 1) != 0 ? static_cast<int>(r.count - static_cast<uint32_t>(r.point[t + 1]))
                                                  : -1;
        if (stamp == -1) {
            continue;
        }
        if (stamp == startStamp) {
            r.started = static_cast<uint8_t>(r.started | 1u << t);
        } else if (stamp != was) {
            fatal(std::string("the pass set the stamp ") + timers[t].stamp +
                  " to a value that is neither idle, nor kept, nor the count of the pass: the system uses time "
                  "other than through its timer helpers");
        }
        packable.values[var.stamp[t]] = static_cast<int>(r.count);
    }
    const int bad = statePack(packable, r.count, r.q);
    if (bad >= 0) {
        fatal(std::string("the shared variable ") + sharedVariable(bad).name + " holds " +
              std::to_string(r.after.values[bad]) + ", which its kind does not allow");
    }
    std::vector<PassBreak> unused;
    uint64_t counts[PROPERTY_COUNT] = {};
    const uint32_t ghost = checkPassProperties(T.before, T.ghost, r.taken, r.after, counts, unused);
    for (int t = 0; t < TIMERS; t++) {
        const bool runs = r.after.values[var.stamp[t]] != -1;
        stateBitsSet(r.q, stateFieldOffset(var.stamp[t]), stateFieldWidth(var.stamp[t]), runs ? 1u : 0u);
    }
    stateBitsSet(r.q, layout.ghost, 1, ghost);
    T.passes++;
}

bool sameOutcome(const PassResult &a, const PassResult &b)
{
    return a.q == b.q && a.started == b.started && a.trace == b.trace && a.taken == b.taken;
}

/* The part after run r: the timers it started at their first age (0, or -1), those it stopped released. */
Dbm successorZone(const Dbm &part, const PassResult &r, int32_t firstAge)
{
    Dbm next = part;
    for (int t = 0; t < TIMERS; t++) {
        if (!timerRuns(r.q, t)) {
            dbmRelease(next, t + 1);
        } else if ((r.started >> t & 1) != 0) {
            dbmAssign(next, t + 1, firstAge);
        }
    }
    dbmRelease(next, SPACING_CLOCK);
    return next;
}

/*
 * Adds the successor of the part after run r; when the pass run at the
 * count -1 did the same (minusOne, not null), its timers' first age -1 is
 * joined in: the same points as the two successors, no others.
 */
void addSuccessor(const Dbm &part, const PassResult &r, const PassResult *minusOne)
{
    Dbm next = successorZone(part, r, r.count == MINUS_ONE_COUNT ? -1 : 0);
    if (minusOne != nullptr) {
        dbmJoin(next, successorZone(part, *minusOne, -1));
    }
    dbmExtrapolate(next, T.extrapolation);
    const Job &job = T.jobs[T.job];
    bool added = false;
    storeInsert(T.store, r.q, next, T.source, encodeVia(job.input, job.split, job.range, T.run), r.started, added);
}

/*
 * Both runs of a part (and the one at -1) are in: check the pass and add
 * what it leads to. Runs that did different things are followed each from
 * its own ages (the premise broke: see the report).
 */
void completeJob()
{
    const Job &job = T.jobs[T.job];
    const Dbm &part = T.parts[static_cast<size_t>(job.range) * 16 + job.split];
    const PassResult &lowest = T.results[RUN_LOWEST];
    const PassResult &highest = T.results[RUN_HIGHEST];
    const PassResult &minusOne = T.results[RUN_MINUS_ONE];
    const bool ranAtMinusOne = lowest.started != 0;
    T.report->transitions++;
    int32_t low[TIMERS];
    int32_t high[TIMERS];
    for (int t = 0; t < TIMERS; t++) {
        low[t] = dbmLower(part, t + 1);
        high[t] = dbmUpper(part, t + 1);
    }
    const bool agree = sameOutcome(lowest, highest);
    const bool minusAgrees = ranAtMinusOne && sameOutcome(lowest, minusOne);
    if (agree) {
        T.run = RUN_LOWEST;
        checkPassRun(part, lowest);
        checkResponses(part, lowest, low, high, true);
        addSuccessor(part, lowest, minusAgrees ? &minusOne : nullptr);
    } else {
        if (T.premiseBreaks++ == 0) {
            T.premiseExample = "node " + std::to_string(T.source);
        }
        for (int run : {RUN_LOWEST, RUN_HIGHEST}) {
            const PassResult &r = T.results[run];
            int32_t ages[TIMERS];
            for (int t = 0; t < TIMERS; t++) {
                ages[t] = r.point[t + 1];
            }
            T.run = run;
            checkPassRun(part, r);
            checkResponses(part, r, ages, ages, false);
            addSuccessor(part, r, nullptr);
        }
    }
    if (ranAtMinusOne && (!agree || !minusAgrees)) {
        T.run = RUN_MINUS_ONE;
        checkPassRun(part, minusOne);
        checkResponses(part, minusOne, low, high, true);
        addSuccessor(part, minusOne, nullptr);
    }
}

/* The parts of the node's set: per spacing range, advanced and split by each running timer's limit. */
void loadSource()
{
    const Node &node = T.store.nodes[T.source];
    T.q = node.q;
    stateUnpack(node.q, ORDINARY_COUNT, T.before);
    T.ghost = stateBitsGet(node.q, layout.ghost, 1);
    T.running = runningMask(node.q);
    Dbm zone;
    zoneLoad(T.store, T.source, zone);
    const size_t ranges = T.options->spacing.size();
    T.parts.resize(ranges * 16);
    T.jobs.clear();
    for (size_t r = 0; r < ranges; r++) {
        Dbm advanced = zone;
        dbmAdvance(advanced, static_cast<int32_t>(T.options->spacing[r].low),
                   static_cast<int32_t>(T.options->spacing[r].high));
        for (uint32_t split = 0; split < 16; split++) {
            if ((split & ~T.running) != 0) {
                continue;
            }
            Dbm part = advanced;
            for (int t = 0; t < TIMERS && !dbmEmpty(part); t++) {
                if ((T.running >> t & 1) != 0) {
                    dbmSplit(part, t + 1, timers[t].limit, (split >> t & 1) != 0);
                }
            }
            if (dbmEmpty(part)) {
                continue;
            }
            T.parts[r * 16 + split] = part;
            for (size_t input = 0; input < T.inputKeys.size(); input++) {
                const int key = T.inputKeys[input];
                if (key >= 0 && key <= 9 && T.before.values[var.cover] == CLOSED) {
                    continue; /* a digit behind a closed cover is not asked about: the idle pass */
                }
                T.jobs.push_back({static_cast<uint8_t>(r), static_cast<uint8_t>(split), static_cast<uint8_t>(input)});
            }
        }
    }
    T.job = 0;
    T.run = RUN_LOWEST;
    T.loaded = true;
    progress();
}

uint32_t timedBoundary()
{
    if (T.passRunning) {
        finishPass(T.results[T.run]);
        T.passRunning = false;
        T.run++;
    }
    for (;;) {
        if (!T.loaded) {
            while (T.source < T.store.nodes.size() && T.store.nodes[T.source].covered != 0) {
                T.source++;
            }
            if (T.source >= T.store.nodes.size()) {
                harnessEnd(0);
            }
            loadSource();
        }
        if (T.job >= T.jobs.size()) {
            T.source++;
            T.loaded = false;
            continue;
        }
        if (T.run == RUN_MINUS_ONE && T.results[RUN_LOWEST].started == 0) {
            T.run = RUNS; /* no timer started: the count -1 changes nothing */
        }
        if (T.run >= RUNS) {
            completeJob();
            T.job++;
            T.run = RUN_LOWEST;
            continue;
        }
        const Job &job = T.jobs[T.job];
        const Dbm &part = T.parts[static_cast<size_t>(job.range) * 16 + job.split];
        PassResult &r = T.results[T.run];
        dbmPoint(part, T.run != RUN_HIGHEST, 1, r.point);
        r.count = T.run == RUN_MINUS_ONE ? MINUS_ONE_COUNT : ORDINARY_COUNT;
        loadPass(r.point, r.count, T.inputKeys[job.input]);
        T.passRunning = true;
        return r.count;
    }
}

/* The first clock read, after init: the root, every timer idle, every age 0. */
uint32_t (*afterRoot)() = nullptr;

uint32_t timedRootBoundary()
{
    SharedSnapshot start;
    sharedSnapshotTake(start);
    for (int t = 0; t < TIMERS; t++) {
        if (start.values[var.stamp[t]] != -1) {
            fatal(std::string("the timer ") + timers[t].stamp + " runs at start-up");
        }
    }
    PackedState root;
    const int bad = statePack(start, static_cast<uint32_t>(tick), root);
    if (bad >= 0) {
        fatal(std::string("the shared variable ") + sharedVariable(bad).name + " holds a value its kind does not allow");
    }
    Dbm zero;
    dbmZero(zero, ZONE_SIZE);
    bool added = false;
    storeInsert(T.store, root, zero, NO_NODE, 0, 0, added);
    backendSetBoundary(afterRoot);
    return afterRoot();
}

/* Runs the system's main loop with the boundary, from the root; the system's own writes go to the null device. */
void runLoopQuietly(uint32_t (*boundary)(), uint32_t (*root)())
{
    fflush(stdout);
    FILE *const saved = stdout;
    FILE *const sink = fopen("/dev/null", "w");
    if (sink != nullptr) {
        static char sinkBuffer[1 << 16];
        setvbuf(sink, sinkBuffer, _IOFBF, sizeof sinkBuffer);
        stdout = sink;
    }
    afterRoot = boundary;
    backendSetBoundary(root);
    harnessRunLoop();
    if (sink != nullptr) {
        stdout = saved;
        fclose(sink);
    }
}

/* ---------------------------------------------------------------- counterexamples */

/*
 * The times of the passes of a path and its last pass, as difference
 * constraints: T[j] - T[i] <= bound. Solved by shortest paths from a source
 * joined to every pass at 0 (Bellman-Ford); none when they contradict.
 */
struct Constraint {
    int later;
    int earlier;
    int64_t bound;
};

bool solveTimes(int passes, const std::vector<Constraint> &constraints, std::vector<int64_t> &times)
{
    times.assign(static_cast<size_t>(passes), 0);
    for (int round = 0; round <= passes; round++) {
        bool changed = false;
        for (const Constraint &c : constraints) {
            const int64_t through = times[static_cast<size_t>(c.earlier)] + c.bound;
            if (through < times[static_cast<size_t>(c.later)]) {
                times[static_cast<size_t>(c.later)] = through;
                changed = true;
            }
        }
        if (!changed) {
            const int64_t first = times[0];
            for (int64_t &t : times) {
                t -= first;
            }
            return true;
        }
    }
    return false;
}

/*
 * A run of whole-millisecond spacings to the violation: the nodes from the
 * root, then the violating pass. Fails (spurious) when the path's limit
 * tests and the ages at the violation admit no times, or need two passes at
 * the count -1.
 */
bool witnessRun(const Violation &v, CounterRun &run, std::string &why)
{
    std::vector<uint32_t> path; /* nodes from the root to the source */
    for (uint32_t at = v.source; at != NO_NODE; at = T.store.nodes[at].parent) {
        path.push_back(at);
    }
    std::reverse(path.begin(), path.end());
    /* Pass j (1-based) leads to path[j]; the violating pass is number path.size(). */
    const int passes = static_cast<int>(path.size());
    std::vector<uint32_t> vias;
    for (size_t j = 1; j < path.size(); j++) {
        vias.push_back(T.store.nodes[path[j]].via);
    }
    vias.push_back(v.via);
    std::vector<Constraint> constraints;
    int startedAt[TIMERS];
    int32_t lateBy[TIMERS] = {};
    for (int &s : startedAt) {
        s = -1;
    }
    int minusPass = -1;
    for (int j = 0; j < passes; j++) {
        const uint32_t via = vias[static_cast<size_t>(j)];
        const SpacingRange &range = T.options->spacing[static_cast<size_t>(viaRange(via))];
        if (j > 0) {
            constraints.push_back({j, j - 1, range.high});
            constraints.push_back({j - 1, j, -static_cast<int64_t>(range.low)});
        }
        const bool last = j == passes - 1;
        for (int t = 0; t < TIMERS; t++) {
            const int s = startedAt[t];
            if (s < 0) {
                continue;
            }
            /* The stamp's age at pass j is T[j] - T[s] - lateBy. */
            const int64_t limit = timers[t].limit;
            const int64_t late = lateBy[t];
            const int32_t point = v.point[t + 1];
            if (last && point <= T.extrapolation[t + 1]) {
                constraints.push_back({j, s, point + late});
                constraints.push_back({s, j, -(point + late)});
            } else if (last) {
                constraints.push_back({s, j, -(T.extrapolation[t + 1] + 1 + late)});
            } else if ((viaSplit(via) >> t & 1) != 0) {
                constraints.push_back({s, j, -(limit + late)});
            } else {
                constraints.push_back({j, s, limit - 1 + late});
            }
        }
        if (last) {
            break;
        }
        const Node &node = T.store.nodes[path[static_cast<size_t>(j) + 1]];
        if (viaRun(via) == RUN_MINUS_ONE) {
            if (minusPass >= 0) {
                why = "it needs two passes at the count -1";
                return false;
            }
            minusPass = j;
        }
        for (int t = 0; t < TIMERS; t++) {
            if (!timerRuns(node.q, t)) {
                startedAt[t] = -1;
            } else if ((node.started >> t & 1) != 0) {
                startedAt[t] = j;
                lateBy[t] = viaRun(via) == RUN_MINUS_ONE ? 1 : 0;
            }
        }
    }
    std::vector<int64_t> times;
    if (!solveTimes(passes, constraints, times)) {
        why = "no whole-millisecond spacings give the ages of its limit tests";
        return false;
    }
    run = CounterRun();
    uint32_t start = T.options->start;
    if (minusPass >= 0) {
        start = MINUS_ONE_COUNT - static_cast<uint32_t>(times[static_cast<size_t>(minusPass)]);
    } else {
        for (int64_t t : times) {
            if (start + static_cast<uint32_t>(t) == MINUS_ONE_COUNT) {
                start = 0;
            }
        }
    }
    run.start = static_cast<int64_t>(start);
    for (int j = 0; j < passes; j++) {
        CounterStep step;
        step.period = j == 0 ? T.options->spacing[0].low
                             : static_cast<uint32_t>(times[static_cast<size_t>(j)] - times[static_cast<size_t>(j) - 1]);
        const int key = T.inputKeys[static_cast<size_t>(viaInput(vias[static_cast<size_t>(j)]))];
        if (key >= 0) {
            step.keys.push_back(key);
        }
        run.steps.push_back(step);
    }
    run.expectName = v.expectName;
    run.expectValue = v.expectValue;
    return true;
}

/* ---------------------------------------------------------------- confirming a counterexample on the real loop */

struct Confirm {
    const CounterRun *run = nullptr;
    size_t step = 0;
    uint32_t count = 0;
    SharedSnapshot before{};
    uint32_t ghost = 0;
    uint32_t ghostBefore = 0;
    bool done = false;
    SharedSnapshot after{};
    int taken = -1;
};
Confirm C;

uint32_t confirmBoundary()
{
    if (C.step > 0) {
        SharedSnapshot now;
        sharedSnapshotTake(now);
        std::vector<PassBreak> unused;
        uint64_t counts[PROPERTY_COUNT] = {};
        C.taken = backendTakenKey();
        C.ghostBefore = C.ghost;
        C.ghost = checkPassProperties(C.before, C.ghost, C.taken, now, counts, unused);
        C.after = now;
    }
    if (C.step >= C.run->steps.size()) {
        C.done = true;
        harnessEnd(0);
    }
    const CounterStep &step = C.run->steps[C.step];
    C.count = C.step == 0 ? static_cast<uint32_t>(C.run->start) : C.count + step.period;
    sharedSnapshotTake(C.before);
    uint32_t marks = 0;
    for (int key : step.keys) {
        marks |= 1u << key;
    }
    backendSetMarks(marks);
    traceSinkBeginPass();
    C.step++;
    return C.count;
}

uint32_t confirmRoot()
{
    backendSetBoundary(afterRoot);
    return afterRoot();
}

/* Runs the counterexample on the real loop and checks the property on its last pass, at the ages it really has. */
bool confirmOnLoop(int property, const CounterRun &run)
{
    C = Confirm();
    C.run = &run;
    runLoopQuietly(confirmBoundary, confirmRoot);
    if (!C.done || run.steps.empty()) {
        return false;
    }
    /* The last pass again, through the same checks, as a one-point part. */
    const Violation saved = T.violation[property];
    T.violation[property] = Violation();
    T.before = C.before;
    T.ghost = C.ghostBefore;
    T.running = 0;
    PassResult r;
    r.after = C.after;
    r.taken = C.taken;
    r.count = C.count;
    int32_t ages[TIMERS];
    for (int t = 0; t < TIMERS; t++) {
        const int stamp = C.before.values[var.stamp[t]];
        if (stamp != -1) {
            T.running |= 1u << t;
        }
        ages[t] = static_cast<int32_t>(C.count - static_cast<uint32_t>(stamp));
        r.point[t + 1] = ages[t];
    }
    Dbm part;
    dbmZero(part, ZONE_SIZE);
    T.jobs.assign(1, Job{0, 0, 0});
    T.job = 0;
    T.source = 0;
    CheckReport scratch;
    CheckReport *const report = T.report;
    T.report = &scratch;
    checkPassRun(part, r);
    checkResponses(part, r, ages, ages, false);
    T.report = report;
    const bool confirmed = T.violation[property].found;
    T.violation[property] = saved;
    return confirmed;
}

void reportViolations()
{
    for (int p = 0; p < PROPERTY_COUNT; p++) {
        const Violation &v = T.violation[p];
        if (!v.found) {
            continue;
        }
        PropertyResult &result = T.report->properties[p];
        CounterRun run;
        std::string why;
        if (!witnessRun(v, run, why)) {
            result.verdict = VERDICT_NOT_CHECKED;
            result.note = "a violation on the sets of ages is spurious: " + why + " (" + v.note + ")";
            continue;
        }
        if (!confirmOnLoop(p, run)) {
            result.verdict = VERDICT_NOT_CHECKED;
            result.note = "a violation on the sets of ages is spurious: its run on the real loop keeps the property (" +
                          v.note + ")";
            continue;
        }
        result.verdict = VERDICT_VIOLATED;
        result.note = v.note + " (run on the real loop: confirmed)";
        result.runs.push_back(run);
    }
}

/* ---------------------------------------------------------------- figures */

/* The sum of max(0, c + s x) over the whole x from u to v, for a slope s of -1, 0 or 1. */
int64_t sumPositive(int64_t u, int64_t v, int64_t c, int64_t s)
{
    if (s > 0) {
        u = std::max(u, 1 - c);
    } else if (s < 0) {
        v = std::min(v, c - 1);
    } else if (c <= 0) {
        return 0;
    }
    if (u > v) {
        return 0;
    }
    return (v - u + 1) * c + s * (u + v) * (v - u + 1) / 2;
}

/*
 * The whole points (x, y) with lx <= x <= ux, ly <= y <= uy and
 * a <= x - y <= b: the sum over x of the length of y's range, which is
 * linear in x between the two points where a bound of y changes hands.
 */
int64_t pointsInPlane(int64_t lx, int64_t ux, int64_t ly, int64_t uy, int64_t a, int64_t b)
{
    const int64_t turns[2] = {uy + a, ly + b}; /* y <= x - a up to the first, y >= ly up to the second */
    int64_t cuts[4] = {lx, turns[0] + 1, turns[1] + 1, ux + 1};
    std::sort(cuts + 1, cuts + 3);
    int64_t total = 0;
    for (int k = 0; k < 3; k++) {
        const int64_t u = std::max(lx, k == 0 ? lx : cuts[k]);
        const int64_t v = std::min(ux, cuts[k + 1] - 1);
        if (u > v) {
            continue;
        }
        /* On [u, v]: the upper end of y is x - a or uy, the lower end ly or x - b. */
        const bool upperMoves = v <= turns[0];
        const bool lowerMoves = u > turns[1];
        const int64_t c = (upperMoves ? -a : uy) - (lowerMoves ? -b : ly) + 1;
        const int64_t s = (upperMoves ? 1 : 0) - (lowerMoves ? 1 : 0);
        total += sumPositive(u, v, c, s);
    }
    return total;
}

/*
 * The concrete states a symbolic state stands for: its whole-number points,
 * each age counted up to its timer's extrapolation limit + 1 (past it, no
 * test tells ages apart; the explicit search clips them too). The first
 * running timers' values are walked, the last two counted in the plane.
 */
uint64_t pointsIn(const Dbm &d, const int *clocks, int count)
{
    if (dbmEmpty(d)) {
        return 0;
    }
    if (count == 0) {
        return 1;
    }
    const int c = clocks[0];
    const int32_t lo = dbmLower(d, c);
    const int32_t hi = std::min(dbmUpper(d, c), T.extrapolation[c] + 1);
    if (count == 1) {
        return hi >= lo ? static_cast<uint64_t>(hi - lo + 1) : 0;
    }
    if (count == 2) {
        const int e = clocks[1];
        const int64_t n = pointsInPlane(lo, hi, dbmLower(d, e), std::min(dbmUpper(d, e), T.extrapolation[e] + 1),
                                        -static_cast<int64_t>(d.m[e][c]), d.m[c][e]);
        return n > 0 ? static_cast<uint64_t>(n) : 0;
    }
    uint64_t total = 0;
    for (int32_t value = lo; value <= hi; value++) {
        Dbm at = d;
        dbmConstrainClose(at, c, 0, value);
        dbmConstrainClose(at, 0, c, -value);
        total += pointsIn(at, clocks + 1, count - 1);
    }
    return total;
}

uint64_t concreteStates()
{
    uint64_t total = 0;
    for (uint32_t n = 0; n < T.store.nodes.size(); n++) {
        if (T.store.nodes[n].covered != 0) {
            continue;
        }
        Dbm d;
        zoneLoad(T.store, n, d);
        int clocks[TIMERS];
        int count = 0;
        for (int t = 0; t < TIMERS; t++) {
            if (timerRuns(T.store.nodes[n].q, t)) {
                clocks[count++] = t + 1;
            }
        }
        total += pointsIn(d, clocks, count);
    }
    return total;
}

uint64_t peakBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024u;
}

} // namespace

void runTimedCheck(const CheckOptions &options, CheckReport &report)
{
    T = Timed();
    T.options = &options;
    T.report = &report;
    T.startSeconds = secondsNow();
    T.lastProgress = T.startSeconds;

    const char *layoutError = nullptr;
    if (!stateLayoutBuild(layoutError)) {
        report.error = layoutError;
        return;
    }
    if (!findVars(report.error) || !passPropertiesPrepare(report.error)) {
        return;
    }
    layout.ghost = stateRegistryBits();
    T.inputKeys.push_back(-1);
    for (int d = 0; d < options.digits; d++) {
        T.inputKeys.push_back(d);
    }
    for (int k = SCENARIO_KEY_LEFT; k <= SCENARIO_KEY_RIGHT; k++) {
        T.inputKeys.push_back(k);
    }
    /* Past limit + 1 no test of the system or of a bound tells two ages apart. */
    for (int t = 0; t < TIMERS; t++) {
        T.extrapolation[t + 1] = timers[t].limit + 1;
    }
    uint32_t longest = 0;
    for (const SpacingRange &range : options.spacing) {
        longest = std::max(longest, range.high);
    }
    T.extrapolation[SPACING_CLOCK] = static_cast<int32_t>(longest);
    storeClear(T.store);

    for (int p : {P_OPENS_ONLY_BY_RIGHT, P_PASSWORD_FIXED, P_LOCK_AGREES, P_KEY_ALWAYS_OPENS}) {
        report.properties[p].where = "symbolic transitions";
    }
    for (const Timer &timer : timers) {
        report.properties[timer.property].where = "symbolic transitions";
    }

    runLoopQuietly(timedBoundary, timedRootBoundary);
    if (options.progress) {
        fprintf(stderr, "\r%70s\r", "");
    }
    report.searchSeconds = secondsNow() - T.startSeconds;
    report.states = T.store.nodes.size();
    report.storeBytes = T.store.nodes.capacity() * sizeof(Node) + T.store.zones.capacity() * sizeof(int32_t) +
                        T.store.table.capacity() * sizeof(uint32_t);
    reportViolations();

    for (int p : {P_REVEALS_ONLY_AT_FOURTH, P_RECOVERABLE}) {
        report.properties[p].verdict = VERDICT_NOT_CHECKED;
        report.properties[p].where = "symbolic states";
    }
    if (options.keys == KEYS_NONE) {
        report.properties[P_OPENS_ONLY_BY_TYPED_PASSWORD].verdict = VERDICT_NOT_CHECKED;
        report.properties[P_OPENS_ONLY_BY_TYPED_PASSWORD].where = "keystroke states";
    } else {
        runKeystrokeSearch(options, report, 0);
    }

    report.timedStates = T.store.nodes.size();
    report.timedLockStates = T.store.distinct;
    report.timedPasses = T.passes;
    report.timedPremiseBreaks = T.premiseBreaks;
    report.concreteStates = concreteStates();
    report.seconds = secondsNow() - T.startSeconds;
    report.peakBytes = peakBytes();
}
