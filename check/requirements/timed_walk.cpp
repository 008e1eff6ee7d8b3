/*
 * timed_walk.cpp - requirements on the timed search's runs; see timed_walk.h.
 *
 * A state of the walk is a lock state, each observer's discrete state and a
 * set of ages over the timers, the spacing and the observers' clocks: each
 * the age of its observer's open timed obligation. Expanding one advances
 * the set by every spacing range, splits it by the timers' cells
 * (timed_pass.h) and, for each observer whose timed obligation is open, at
 * its bound; in each part every limit test of the system and every
 * observer's "age >= bound" has one outcome, so the pass the search kept for
 * the part's lock state, key, cells and timers at age 0 stands for every
 * point of it. Each observer steps on that pass (observerStep, the one
 * meaning of every pattern); its clock is set to 0 where the step begins an
 * obligation. Untimed observers need no clock; timed ones go
 * MOST_OBSERVER_CLOCKS to a walk.
 */
#include "timed_walk.h"

#include "../../sim/registry.h"
#include "../../src/Defind.h"
#include "../monitors/pass.h"
#include "live_sets.h"
#include "names.h"
#include "observer.h"
#include "props.h"
#include "timed_cycles.h"
#include "timed_recovery.h"

namespace {

/* Past this many states a walk stops: its requirements are not checked (bounded memory). */
const size_t MOST_WALK_STATES = 4000000;
/* A requirement in a walk. */
struct Member {
    const Requirement *r = nullptr;
    PropertyResult *result = nullptr;
    int clock = -1;   /* its clock in the sets, -1 for an untimed pattern */
    int waiting = -1; /* an obligation without a bound that may stay open forever: its bit in OpenEdges */
    bool done = false;
    bool scopeMet = false;
    bool triggerMet = false;
    uint32_t breakState = 0; /* where it broke: the state, and the pass from it */
    WalkPass breakPass;
};

struct WalkState {
    PackedState q;
    Dbm set;
};

struct Walk {
    const TimedWalkInput *in = nullptr;
    std::vector<Member> members;
    int32_t extrapolation[DBM_MAX_SIZE] = {};
    int32_t bounds[DBM_MAX_SIZE] = {};
    std::vector<WalkState> states;
    std::vector<uint32_t> observers; /* members.size() packed observer states per state */
    std::vector<uint32_t> parent;
    std::vector<WalkPass> via;
    std::vector<uint8_t> covered;
    /* Chains of states by lock state, observer states and set (exact). */
    NumberMap exactHead;
    std::vector<uint32_t> exactNext;
    /* By lock state and observer states (their hash): the states whose sets no later set holds. */
    NumberMap liveOf;
    std::vector<LiveSets> live;
    uint64_t transitions = 0;
    std::vector<uint32_t> scratch; /* the observers' states after a pass */
    std::string stopped;           /* why the walk stopped before its end, if it did */
    bool readsMinusOne = false;    /* a member reads countMinusOne: a run at -1 is stepped apart (stepPart) */
    OpenEdges open;                /* the passes that keep a waiting member's obligation open */
};

bool timedPattern(int pattern)
{
    return pattern == PATTERN_BOUNDED_RESPONSE || pattern == PATTERN_BOUNDED_INVARIANCE ||
           pattern == PATTERN_MINIMUM_DURATION || pattern == PATTERN_MAXIMUM_DURATION;
}

int timerOfStamp(const TimedTrace &trace, int variable)
{
    for (int t = 0; t < TIMERS; t++) {
        if (trace.stamps[t] == variable) {
            return t;
        }
    }
    return -1;
}

/*
 * A term a search cannot read (names.h: termUnreadable), or a stamp of a
 * timer this search does not follow: why; else empty.
 */
std::string propUnreadable(const TimedTrace &trace, const Prop &prop)
{
    for (const PropNode &node : prop.nodes) {
        std::string why = termUnreadable(node);
        if (why.empty() && node.variable >= 0 && sharedVariable(node.variable).kind == SHARED_STAMP &&
            timerOfStamp(trace, node.variable) < 0) {
            why = std::string(sharedVariable(node.variable).name) + " is the stamp of no timer the search follows";
        }
        if (!why.empty()) {
            return prop.text + ": " + why;
        }
    }
    return "";
}

} // namespace

std::string propsUnreadable(const TimedTrace &trace, const Requirement &r)
{
    for (const Prop *prop : {&r.p, &r.q, &r.open, &r.close}) {
        std::string why = propUnreadable(trace, *prop);
        if (!why.empty()) {
            return why;
        }
    }
    return "";
}

std::string walkUnsupported(const TimedTrace &trace, const Requirement &r)
{
    if (r.pattern == PATTERN_RECOVERABLE) {
        const std::string why = propsUnreadable(trace, r);
        return !why.empty() ? why
                            : "recovery is decided from the timed search's successors, at most " +
                                  std::to_string(MOST_TIMED_RECOVERIES) + " requirements a check";
    }
    return propsUnreadable(trace, r);
}

bool readsCountMinusOne(const Requirement &r)
{
    const int term = derivedTermFind("countMinusOne");
    for (const Prop *prop : {&r.p, &r.q, &r.open, &r.close}) {
        for (const PropNode &node : prop->nodes) {
            if (node.op == PROP_DERIVED && node.value == term) {
                return true;
            }
        }
    }
    return false;
}

namespace {

/* Every stamp as a prop reads it (props.h: STAMP_IDLE, STAMP_RUNS, STAMP_STARTED), from the sets' running timers. */
void stampsByRunning(const TimedTrace &trace, uint32_t running, uint32_t started, SharedSnapshot &values)
{
    for (int t = 0; t < TIMERS; t++) {
        const bool runs = (running >> t & 1) != 0;
        values.values[trace.stamps[t]] = !runs ? STAMP_IDLE : (started >> t & 1) != 0 ? STAMP_STARTED : STAMP_RUNS;
    }
}

} // namespace

void readRun(const TimedPassContext &context, const PassStart &start, const PassResult &run, int taken, RunRead &read)
{
    const TimedTrace &trace = *context.trace;
    read.before = start.before;
    read.after = run.after;
    stampsByRunning(trace, start.running, 0, read.before);
    stampsByRunning(trace, timedRunning(context, run.q), run.started, read.after);
    read.derived = DerivedPass{};
    read.derived.before = observerUnpack(start.ghost);
    read.derived.after = observerUnpack(run.ghost);
    read.derived.taken = taken;
    read.derived.lockBefore = read.before.values[trace.vars.lock];
    read.derived.countMinusOne = run.count == MINUS_ONE_COUNT;
    for (int i = 0; i < PASSWORD_DIGITS; i++) {
        read.derived.passwordBefore[i] = read.before.values[trace.vars.password[i]];
    }
}

namespace {

uint64_t walkKey(const PackedState &q, const uint32_t *observers, size_t count)
{
    uint64_t hash = stateHash(q);
    for (size_t i = 0; i < count; i++) {
        hash = (hash ^ (static_cast<uint64_t>(observers[i]) + 1)) * 0x9E3779B97F4A7C15ull;
    }
    return hash;
}

/* A hash as the map's key: the one value the map keeps for "empty" is folded onto its neighbour. */
uint64_t chainKey(uint64_t hash)
{
    return hash == NumberMap::EMPTY ? hash - 1 : hash;
}

uint32_t chainHead(const NumberMap &heads, uint64_t hash)
{
    return heads.find(chainKey(hash)); /* NumberMap::NONE is NO_NODE */
}

/* The chain of the hash starts at index now. */
void chainStart(NumberMap &heads, uint64_t hash, uint32_t index)
{
    uint32_t *head = heads.valueOf(chainKey(hash));
    if (head != nullptr) {
        *head = index;
    } else {
        heads.put(chainKey(hash), index);
    }
}

bool sameState(const Walk &w, uint32_t at, const PackedState &q, const uint32_t *observers)
{
    const size_t n = w.members.size();
    if (!(w.states[at].q == q)) {
        return false;
    }
    for (size_t i = 0; i < n; i++) {
        if (w.observers[at * n + i] != observers[i]) {
            return false;
        }
    }
    return true;
}

/* The waiting members whose obligation is open in these observer states, a bit each. */
uint32_t openMembers(const Walk &w, const uint32_t *observers)
{
    uint32_t bits = 0;
    for (size_t i = 0; i < w.members.size(); i++) {
        const Member &m = w.members[i];
        const ObserverState state = observerStateUnpack(observers[i]);
        if (m.waiting >= 0 && !m.done && state.pending && state.phase == PHASE_OPEN) {
            bits |= 1u << m.waiting;
        }
    }
    return bits;
}

/* A pass that keeps the obligations of these waiting members open: an edge of the graph of their cycles. */
void openEdge(Walk &w, uint32_t from, uint32_t to, uint32_t members, const WalkPass &pass)
{
    w.open.from.push_back(from);
    w.open.to.push_back(to);
    w.open.members.push_back(members);
    w.open.passes.push_back(pass);
}

/*
 * Adds the state unless a stored one of the same lock and observer states
 * holds its set: an equal set is found by its hash, inclusions among the
 * live sets of the same states (live_sets.h); a stored set inside the new
 * one is covered: not expanded, as what it leads to the new one leads to.
 * Returns the state that holds the set.
 */
uint32_t walkInsert(Walk &w, const PackedState &q, const uint32_t *observers, const Dbm &set, uint32_t from,
                    const WalkPass &how)
{
    const size_t n = w.members.size();
    const uint64_t byLock = walkKey(q, observers, n);
    const uint64_t exact = byLock ^ dbmHash(set) * 0xC2B2AE3D27D4EB4Full;
    for (uint32_t at = chainHead(w.exactHead, exact); at != NO_NODE; at = w.exactNext[at]) {
        if (sameState(w, at, q, observers) && dbmEqual(w.states[at].set, set)) {
            return at;
        }
    }
    /*
     * Where a waiting obligation is open, sets are kept as they come: a set
     * inside a bigger one would join a cycle of the bigger one that no run
     * of its own takes, and the cycles that keep an obligation open must be
     * runs (timed_cycles.h).
     */
    const uint32_t index = static_cast<uint32_t>(w.states.size());
    if (openMembers(w, observers) == 0) {
        uint32_t group = chainHead(w.liveOf, byLock);
        if (group == NO_NODE) {
            group = static_cast<uint32_t>(w.live.size());
            w.live.emplace_back();
            chainStart(w.liveOf, byLock, group);
        }
        const size_t width = liveWidth(set);
        int32_t box[2 * DBM_MAX_SIZE] = {};
        liveBox(set, box);
        const uint32_t holder = liveHolder(w.live[group], box, width, [&](uint32_t at) {
            return sameState(w, at, q, observers) && dbmIncluded(set, w.states[at].set);
        });
        if (holder != NO_NODE) {
            return holder;
        }
        liveAdd(w.live[group], box, width, index, [&](uint32_t at) {
            const bool inside = sameState(w, at, q, observers) && dbmIncluded(w.states[at].set, set);
            w.covered[at] = inside ? 1 : w.covered[at];
            return inside;
        });
    }
    w.states.push_back({q, set});
    w.observers.insert(w.observers.end(), observers, observers + n);
    w.parent.push_back(from);
    w.via.push_back(how);
    w.covered.push_back(0);
    w.exactNext.push_back(chainHead(w.exactHead, exact));
    chainStart(w.exactHead, exact, index);
    return index;
}

/* A pass the walk takes: where from, at which part, with which run. */
struct Step {
    uint32_t from;
    const uint32_t *observers; /* the observers' states before it */
    PassStart start;
    const Dbm *set;
    WalkPass how;
};

/* Member m breaks at the pass: its verdict waits for the run (decideTimedRequirements). */
void noteBreak(Member &m, const Step &step, int broke, const PassRead &pass)
{
    m.done = true;
    m.breakState = step.from;
    m.breakPass = step.how;
    m.result->verdict = VERDICT_VIOLATED;
    CounterRun run;
    describeBreak(*m.r, broke, pass, *m.result, run);
    m.result->runs.assign(1, run);
}

/* Every observer on one run of the step's pass, and the state it leads to. */
void stepRun(Walk &w, Step step, const PassResult &run, const PassResult *minusOne, int runKind)
{
    const TimedTrace &trace = *w.in->context->trace;
    const int taken = trace.inputKeys[step.how.input];
    RunRead read;
    readRun(*w.in->context, step.start, run, taken, read);
    static const Graph none;
    const PassRead pass{none, 0, 0, taken, read.derived, true, &read.before, &read.after};
    Dbm next = timedSuccessorExact(*w.in->context, *step.set, run, minusOne);
    std::vector<uint32_t> &observers = w.scratch;
    observers.assign(w.members.size(), 0);
    step.how.run = static_cast<uint8_t>(runKind);
    step.how.joined = minusOne != nullptr ? 1 : 0;
    step.how.started = run.started;
    step.how.runningAfter = static_cast<uint8_t>(timedRunning(*w.in->context, run.q));
    w.transitions++;
    uint32_t open = 0; /* the waiting members the pass keeps open */
    for (size_t i = 0; i < w.members.size(); i++) {
        Member &m = w.members[i];
        const Requirement &r = *m.r;
        observers[i] = 0;
        bool resetClock = true;
        if (!m.done) {
            PassProps props = observerProps(r, pass, 0);
            props.reached = m.clock >= 0 ? (step.how.reached >> (m.clock - ZONE_SIZE) & 1) : 0;
            const ObserverStep out = observerStep(r, observerStateUnpack(step.observers[i]), props);
            m.result->checked++;
            m.scopeMet = m.scopeMet || out.scope;
            m.triggerMet = m.triggerMet || out.trigger;
            if (out.broke != BREAK_NONE) {
                noteBreak(m, step, out.broke, pass);
            } else {
                observers[i] = observerStatePack(out.next);
                resetClock = m.clock < 0 || !out.next.pending || out.next.age == 0;
                const bool stays =
                    m.waiting >= 0 && staysOpen(r, observerStateUnpack(step.observers[i]), out.next, taken >= 0);
                open |= stays ? 1u << m.waiting : 0u;
            }
        }
        if (m.clock >= 0 && resetClock) {
            dbmAssign(next, m.clock, 0);
            step.how.reset = static_cast<uint8_t>(step.how.reset | 1u << (m.clock - ZONE_SIZE));
        }
    }
    dbmExtrapolate(next, w.extrapolation);
    const uint32_t to = walkInsert(w, run.q, observers.data(), next, step.from, step.how);
    if (open != 0) {
        openEdge(w, step.from, to, open, step.how);
    }
}

/* One key at one part of the advanced set; false when the search kept no run for it. */
bool stepPart(Walk &w, const Step &step, uint32_t group)
{
    int32_t point[DBM_MAX_SIZE];
    dbmPoint(*step.set, false, 1, point);
    uint32_t zero = 0;
    for (int t = 0; t < TIMERS; t++) {
        zero |= (step.start.running >> t & 1) != 0 && point[t + 1] == 0 ? 1u << t : 0u;
    }
    const uint32_t known = w.in->knownOf->find(knownRunsKey(group, zero, step.how.cells, step.how.input));
    if (known == NumberMap::NONE) {
        w.stopped = "a pass of the walk is one the timed search did not run";
        return false;
    }
    const KnownRuns &k = (*w.in->knownRuns)[known];
    const bool minusAgrees = k.ranMinusOne && timedSameOutcome(k.ordinary, k.minusOne) && !w.readsMinusOne;
    stepRun(w, step, k.ordinary, minusAgrees ? &k.minusOne : nullptr, RUN_ORDINARY);
    if (k.ranMinusOne && !minusAgrees) {
        stepRun(w, step, k.minusOne, nullptr, RUN_MINUS_ONE);
    }
    return true;
}

/* The part split at the bounds of the tested clocks: the reached ones at theirs or past, the others below. */
bool splitAtBounds(const Walk &w, Dbm &set, uint32_t tested, uint32_t reached)
{
    for (int c = 0; c < MOST_OBSERVER_CLOCKS; c++) {
        if ((tested >> c & 1) != 0) {
            dbmSplit(set, ZONE_SIZE + c, w.bounds[ZONE_SIZE + c], (reached >> c & 1) != 0);
        }
    }
    return !dbmEmpty(set);
}

/* Every successor of state x; false when the walk cannot go on. */
bool expand(Walk &w, uint32_t x)
{
    const TimedPassContext &context = *w.in->context;
    const TimedTrace &trace = *context.trace;
    const size_t n = w.members.size();
    const std::vector<uint32_t> observers(w.observers.begin() + static_cast<long>(x * n),
                                          w.observers.begin() + static_cast<long>((x + 1) * n));
    const WalkState from = w.states[x];
    Step step{x, observers.data(), timedPassStart(context, from.q), nullptr, WalkPass()};
    const uint32_t group = zoneStoreGroup(*w.in->store, from.q);
    const uint32_t inputs = timedInputsRun(trace, from.q, step.start.before);
    uint32_t tested = 0;
    for (size_t i = 0; i < n; i++) {
        const Member &m = w.members[i];
        if (!m.done && m.clock >= 0 && observerStateUnpack(observers[i]).pending) {
            tested |= 1u << (m.clock - ZONE_SIZE);
        }
    }
    std::vector<TimedPart> parts;
    timedParts(from.set, step.start.running, trace.options->spacing, parts);
    for (const TimedPart &part : parts) {
        for (uint32_t reached = tested;; reached = (reached - 1) & tested) {
            Dbm set = part.set;
            if (splitAtBounds(w, set, tested, reached)) {
                step.set = &set;
                step.how = WalkPass();
                step.how.cells = part.cells;
                step.how.range = part.range;
                step.how.tested = static_cast<uint8_t>(tested);
                step.how.reached = static_cast<uint8_t>(reached);
                for (size_t input = 0; input < trace.inputKeys.size(); input++) {
                    if ((inputs >> input & 1) == 0) {
                        continue; /* as the search: not asked about, or a renaming of a digit pressed */
                    }
                    step.how.input = static_cast<uint8_t>(input);
                    if (group == NO_NODE || !stepPart(w, step, group)) {
                        w.stopped = "a pass of the walk is one the timed search did not run";
                        return false;
                    }
                }
            }
            if (reached == 0) {
                break;
            }
        }
    }
    return true;
}

bool anyLive(const Walk &w)
{
    for (const Member &m : w.members) {
        if (!m.done) {
            return true;
        }
    }
    return false;
}

/* The path of passes from start-up to a break: the passes that reached its state, then its own. */
std::vector<WalkPass> breakPath(const Walk &w, const Member &m)
{
    std::vector<WalkPass> path{m.breakPass};
    for (uint32_t at = m.breakState; w.parent[at] != NO_NODE; at = w.parent[at]) {
        path.push_back(w.via[at]);
    }
    return std::vector<WalkPass>(path.rbegin(), path.rend());
}

/* Runs one walk of its members to its end, and gives each its verdict. */
void runWalk(Walk &w)
{
    const TimedTrace &trace = *w.in->context->trace;
    for (int c = 0; c < ZONE_SIZE; c++) {
        w.extrapolation[c] = trace.extrapolation[c];
    }
    const size_t n = w.members.size();
    int size = ZONE_SIZE;
    for (const Member &m : w.members) {
        if (m.clock >= 0) {
            w.bounds[m.clock] = static_cast<int32_t>(m.r->timeMs);
            w.extrapolation[m.clock] = w.bounds[m.clock]; /* past the bound, no test tells two ages apart */
            size = m.clock + 1;
        }
    }
    Dbm zero;
    dbmZero(zero, size);
    std::vector<uint32_t> start(n);
    for (size_t i = 0; i < n; i++) {
        start[i] = observerStatePack(observerStart(*w.members[i].r));
    }
    walkInsert(w, w.in->store->nodes[0].q, start.data(), zero, NO_NODE, WalkPass());
    for (uint32_t x = 0; x < w.states.size() && anyLive(w) && w.stopped.empty(); x++) {
        if (w.states.size() > MOST_WALK_STATES) {
            w.stopped = "more than " + std::to_string(MOST_WALK_STATES) + " states of the requirements' walk";
        } else if (w.covered[x] == 0) {
            expand(w, x);
        }
    }
    WalkGraph graph;
    graph.trace = &trace;
    graph.bounds = w.bounds;
    graph.states = static_cast<uint32_t>(w.states.size());
    graph.parent = &w.parent;
    graph.via = &w.via;
    graph.edges = &w.open;
    for (Member &m : w.members) {
        if (m.result->verdict == VERDICT_VIOLATED) {
            showBreak(trace, *m.r, breakPath(w, m), w.bounds, *m.result);
        } else if (!w.stopped.empty()) {
            m.result->verdict = VERDICT_NOT_CHECKED;
            m.result->note = w.stopped;
        } else if (m.waiting < 0 || !decideOpenCycle(graph, m.waiting, *m.r, *m.result)) {
            vacuityResult(*m.r, m.scopeMet, m.triggerMet, *m.result);
        }
    }
}

} // namespace

void decideTimedRequirements(const TimedWalkInput &input, const std::vector<const Requirement *> &requirements,
                             std::vector<PropertyResult> &results)
{
    const TimedTrace &trace = *input.context->trace;
    results.assign(requirements.size(), PropertyResult());
    std::vector<Walk> walks(1);
    int clocks = 0;
    int waiting = 0;
    for (size_t i = 0; i < requirements.size(); i++) {
        const Requirement &r = *requirements[i];
        PropertyResult &result = results[i];
        result.where = "symbolic transitions";
        const std::string why = walkUnsupported(trace, r);
        if (!why.empty()) {
            result.verdict = VERDICT_NOT_CHECKED;
            result.note = why;
            continue;
        }
        Member m;
        m.r = &r;
        m.result = &result;
        if ((timedPattern(r.pattern) && clocks == MOST_OBSERVER_CLOCKS) ||
            (waitsForever(r) && waiting == MOST_WAITING)) {
            walks.emplace_back();
            clocks = 0;
            waiting = 0;
        }
        if (timedPattern(r.pattern)) {
            m.clock = ZONE_SIZE + clocks++;
        }
        if (waitsForever(r)) {
            m.waiting = waiting++;
        }
        walks.back().members.push_back(m);
        walks.back().readsMinusOne = walks.back().readsMinusOne || readsCountMinusOne(r);
    }
    for (Walk &w : walks) {
        if (!w.members.empty()) {
            w.in = &input;
            runWalk(w);
        }
    }
}
