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
 * MOST_OBSERVER_CLOCKS to a walk. A bounded response is first walked with
 * the timers' clocks borrowed (borrowed_clocks.h), its parts split at its
 * bound on the borrowed timers' ages; where that finds a break, or cannot
 * go on, it is walked again with a clock of its own.
 */
#include "timed_walk.h"
#include "timed_walk_state.h"

#include "../../sim/registry.h"
#include "../../src/Defind.h"
#include "../monitors/pass.h"
#include "borrowed_clocks.h"
#include "names.h"
#include "observer.h"
#include "props.h"
#include "timed_cycles.h"
#include "timed_recovery.h"

namespace {

bool timedPattern(int pattern)
{
    return pattern == PATTERN_BOUNDED_RESPONSE || pattern == PATTERN_BOUNDED_INVARIANCE ||
           pattern == PATTERN_MINIMUM_DURATION || pattern == PATTERN_MAXIMUM_DURATION;
}

/* A pass the walk takes: where from, at which part, with which run. */
struct Step {
    uint32_t from;
    const uint32_t *observers; /* the observers' states before it */
    PassStart start;
    const Dbm *set;
    WalkPass how;
    uint32_t borrowReached; /* the members timed by borrowed clocks whose timers have all reached the bound */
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
void stepRun(Walk &w, Step step, const PassResult &run, const PassResult *minusOne, int runKind, uint32_t later)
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
    const bool atMinusOne = runKind == RUN_MINUS_ONE || minusOne != nullptr;
    uint32_t open = 0; /* the waiting members the pass keeps open */
    for (size_t i = 0; i < w.members.size(); i++) {
        Member &m = w.members[i];
        const Requirement &r = *m.r;
        observers[i] = 0;
        bool resetClock = true;
        if (!m.done) {
            const ObserverState before = observerOfPacked(step.observers[i]);
            PassProps props = observerProps(r, pass, 0);
            props.reached = m.clock >= 0    ? static_cast<int>(step.how.reached >> (m.clock - ZONE_SIZE) & 1)
                            : m.borrow >= 0 ? static_cast<int>(step.borrowReached >> m.borrow & 1)
                                            : 0;
            const ObserverStep out = observerStep(r, before, props);
            m.result->checked++;
            m.scopeMet = m.scopeMet || out.scope;
            m.triggerMet = m.triggerMet || out.trigger;
            const TimersAtPass timers{step.how.runningAfter, run.started,
                                      atMinusOne && (m.borrow < 0 || (later >> m.borrow & 1) == 0)};
            const uint32_t borrowed =
                m.borrow >= 0 ? borrowedAfter(borrowedOfPacked(step.observers[i]), out.next, timers, m.eligible) : 0;
            if (m.borrow >= 0 && (out.broke != BREAK_NONE || (out.next.pending && borrowed == 0))) {
                m.lost = m.done = true; /* perhaps only the borrowed clocks' break: decided again exactly */
            } else if (out.broke != BREAK_NONE) {
                noteBreak(m, step, out.broke, pass);
            } else {
                observers[i] = observerStatePack(out.next) | borrowed << BORROWED_SHIFT;
                resetClock = m.clock < 0 || !out.next.pending || out.next.age == 0;
                const bool stays = m.waiting >= 0 && staysOpen(r, before, out.next, taken >= 0);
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

/* What member i's observer does on one run of the step's pass. */
ObserverStep observerOutcome(const Walk &w, size_t i, const Step &step, const PassResult &run)
{
    const Member &m = w.members[i];
    const int taken = w.in->context->trace->inputKeys[step.how.input];
    RunRead read;
    readRun(*w.in->context, step.start, run, taken, read);
    static const Graph none;
    const PassRead pass{none, 0, 0, taken, read.derived, true, &read.before, &read.after};
    PassProps props = observerProps(*m.r, pass, 0);
    props.reached = m.clock >= 0    ? static_cast<int>(step.how.reached >> (m.clock - ZONE_SIZE) & 1)
                    : m.borrow >= 0 ? static_cast<int>(step.borrowReached >> m.borrow & 1)
                                    : 0;
    return observerStep(*m.r, observerOfPacked(step.observers[i]), props);
}

/*
 * The pass's run at the count -1 did what its ordinary run did, and every
 * observer that reads countMinusOne steps alike on both: the two can be
 * walked as one, their ages joined (as the search joins them). Or alike but
 * for a bounded response timed by borrowed clocks whose obligation begins
 * on the ordinary run and not on the run at -1 (later bit): its obligation
 * there begins at a later pass, at least 1 ms later, so every timer that
 * runs after this pass, even one started at -1, is at least as old as it;
 * walked joined, it is taken as begun on both (no break is missed).
 */
bool walkedJoined(const Walk &w, const Step &step, const KnownRuns &k, uint32_t &later)
{
    later = 0;
    if (!k.ranMinusOne || !timedSameOutcome(k.ordinary, k.minusOne)) {
        return false;
    }
    for (size_t i = 0; i < w.members.size() && w.readsMinusOne; i++) {
        const Member &m = w.members[i];
        if (m.done || !m.readsMinusOne) {
            continue;
        }
        const ObserverStep ordinary = observerOutcome(w, i, step, k.ordinary);
        const ObserverStep minusOne = observerOutcome(w, i, step, k.minusOne);
        ObserverState unbegun = ordinary.next;
        unbegun.pending = false;
        unbegun.pHeld = minusOne.next.pHeld; /* read by the durations only, not by a bounded response */
        const uint32_t seen = observerStatePack(minusOne.next);
        if (ordinary.broke != minusOne.broke ||
            (observerStatePack(ordinary.next) != seen &&
             (m.borrow < 0 || ordinary.broke != BREAK_NONE || !ordinary.next.pending || ordinary.next.age != 0 ||
              observerStatePack(unbegun) != seen))) {
            return false;
        }
        later |= observerStatePack(ordinary.next) != seen ? 1u << m.borrow : 0u;
    }
    return true;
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
    uint32_t later = 0;
    const bool minusAgrees = walkedJoined(w, step, k, later);
    stepRun(w, step, k.ordinary, minusAgrees ? &k.minusOne : nullptr, RUN_ORDINARY, later);
    if (k.ranMinusOne && !minusAgrees) {
        stepRun(w, step, k.minusOne, nullptr, RUN_MINUS_ONE, 0);
    }
    return true;
}

/*
 * The bounds a state's parts are split at: its tested clocks' (bit c of
 * WalkPass::tested for clock c) and the borrowed timers' at the bounds of
 * the members that borrow them.
 */
struct SplitPlan {
    static const int MOST = MOST_OBSERVER_CLOCKS + MOST_BORROWING * TIMERS;
    int count = 0;
    int dim[MOST] = {};
    int32_t bound[MOST] = {};
    uint32_t clockBit[MOST] = {}; /* the clock's bit, 0 for a borrowed timer */
    uint32_t members[MOST] = {};  /* the members that borrow the timer (Member::borrow bits) */
    uint32_t borrowing = 0;       /* every member timed by borrowed clocks */
};

void planTest(SplitPlan &plan, int dim, int32_t bound, uint32_t clockBit, uint32_t members)
{
    for (int k = 0; k < plan.count; k++) {
        if (plan.dim[k] == dim && plan.bound[k] == bound && clockBit == 0 && plan.clockBit[k] == 0) {
            plan.members[k] |= members;
            return;
        }
    }
    plan.dim[plan.count] = dim;
    plan.bound[plan.count] = bound;
    plan.clockBit[plan.count] = clockBit;
    plan.members[plan.count] = members;
    plan.count++;
}

SplitPlan planSplits(const Walk &w, const uint32_t *observers)
{
    SplitPlan plan;
    for (size_t i = 0; i < w.members.size(); i++) {
        const Member &m = w.members[i];
        if (!m.done && m.clock >= 0 && observerOfPacked(observers[i]).pending) {
            planTest(plan, m.clock, w.bounds[m.clock], 1u << (m.clock - ZONE_SIZE), 0);
        }
    }
    for (size_t i = 0; i < w.members.size(); i++) {
        const Member &m = w.members[i];
        if (m.done || m.borrow < 0) {
            continue;
        }
        plan.borrowing |= 1u << m.borrow;
        const uint32_t borrowed = borrowedOfPacked(observers[i]);
        for (int t = 0; t < TIMERS; t++) {
            if ((borrowed >> t & 1) != 0) {
                planTest(plan, t + 1, static_cast<int32_t>(m.r->timeMs), 0, 1u << m.borrow);
            }
        }
    }
    return plan;
}

/* What expanding one state needs beside its step. */
struct Expansion {
    Walk *w;
    Step *step;
    const SplitPlan *plan;
    const TimedPart *part;
    uint32_t group, inputs;
};

/* The pass from each input at the split set, whose tests reached are those of `reached`; false: cannot go on. */
bool stepSplit(Expansion &e, const Dbm &set, uint64_t reached)
{
    const TimedTrace &trace = *e.w->in->context->trace;
    Step &step = *e.step;
    step.set = &set;
    step.how = WalkPass();
    step.how.cells = e.part->cells;
    step.how.range = e.part->range;
    uint32_t shortOf = 0; /* the borrowing members with a timer below their bound */
    for (int k = 0; k < e.plan->count; k++) {
        const bool at = (reached >> k & 1) != 0;
        step.how.tested = static_cast<uint8_t>(step.how.tested | e.plan->clockBit[k]);
        step.how.reached = static_cast<uint8_t>(step.how.reached | (at ? e.plan->clockBit[k] : 0));
        shortOf |= at ? 0 : e.plan->members[k];
    }
    step.borrowReached = e.plan->borrowing & ~shortOf;
    for (size_t input = 0; input < trace.inputKeys.size(); input++) {
        if ((e.inputs >> input & 1) == 0) {
            continue; /* as the search: not asked about, or a renaming of a digit pressed */
        }
        step.how.input = static_cast<uint8_t>(input);
        if (e.group == NO_NODE || !stepPart(*e.w, step, e.group)) {
            e.w->stopped = "a pass of the walk is one the timed search did not run";
            break;
        }
    }
    step.set = nullptr; /* the set is the caller's */
    return e.w->stopped.empty();
}

/* The set split at every test, at or past each bound first (the last test split first); false: cannot go on. */
bool splitTests(Expansion &e, const Dbm &set)
{
    struct Split {
        Dbm set;
        int k; /* the tests k down to 0 are still to split at */
        uint64_t reached;
    };
    std::vector<Split> stack{{set, e.plan->count - 1, 0}};
    while (!stack.empty()) {
        const Split at = stack.back();
        stack.pop_back();
        if (at.k < 0) {
            if (!stepSplit(e, at.set, at.reached)) {
                return false;
            }
            continue;
        }
        for (int past = 0; past <= 1; past++) { /* the one past the bound is taken first */
            Split part{at.set, at.k - 1, at.reached | static_cast<uint64_t>(past) << at.k};
            dbmSplit(part.set, e.plan->dim[at.k], e.plan->bound[at.k], past != 0);
            if (!dbmEmpty(part.set)) {
                stack.push_back(part);
            }
        }
    }
    return true;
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
    Step step{x, observers.data(), timedPassStart(context, from.q), nullptr, WalkPass(), 0};
    const SplitPlan plan = planSplits(w, observers.data());
    const uint32_t group = zoneStoreGroup(*w.in->store, from.q);
    const uint32_t inputs = timedInputsRun(trace, from.q, step.start.before);
    std::vector<TimedPart> parts;
    timedParts(from.set, step.start.running, trace.options->spacing, parts);
    for (const TimedPart &part : parts) {
        Expansion e{&w, &step, &plan, &part, group, inputs};
        if (!splitTests(e, part.set)) {
            return false;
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
    for (Member &m : w.members) {
        for (int t = 0; t < TIMERS && m.borrow >= 0; t++) {
            /* Past its extrapolation a timer's ages are not told apart: it can be borrowed up to there. */
            m.eligible |= m.r->timeMs <= w.extrapolation[t + 1] ? 1u << t : 0u;
        }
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
        if (m.lost) {
            continue; /* walked again with a clock of its own */
        }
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

/*
 * Walks the members, as many together as their clocks, waiting obligations
 * and borrowed clocks allow (with borrow, bounded responses borrow the
 * timers' clocks); adds those borrowed clocks could not decide to undecided.
 */
void runWalks(const TimedWalkInput &input, const std::vector<Member> &members, bool borrow,
              std::vector<Member> &undecided)
{
    std::vector<Walk> walks(1);
    int clocks = 0;
    int waiting = 0;
    int borrowing = 0;
    for (Member m : members) {
        const Requirement &r = *m.r;
        const bool borrows = borrow && mayBorrowClocks(r);
        if ((timedPattern(r.pattern) && !borrows && clocks == MOST_OBSERVER_CLOCKS) ||
            (waitsForever(r) && waiting == MOST_WAITING) || (borrows && borrowing == MOST_BORROWING)) {
            walks.emplace_back();
            clocks = waiting = borrowing = 0;
        }
        if (borrows) {
            m.borrow = borrowing++;
        } else if (timedPattern(r.pattern)) {
            m.clock = ZONE_SIZE + clocks++;
        }
        if (waitsForever(r)) {
            m.waiting = waiting++;
        }
        m.readsMinusOne = readsCountMinusOne(r);
        walks.back().readsMinusOne = walks.back().readsMinusOne || m.readsMinusOne;
        walks.back().members.push_back(m);
    }
    for (Walk &w : walks) {
        if (!w.members.empty()) {
            w.in = &input;
            runWalk(w);
            for (const Member &m : w.members) {
                if (m.lost) {
                    undecided.push_back(m);
                }
            }
        }
    }
}

} // namespace

void decideTimedRequirements(const TimedWalkInput &input, const std::vector<const Requirement *> &requirements,
                             std::vector<PropertyResult> &results)
{
    const TimedTrace &trace = *input.context->trace;
    results.assign(requirements.size(), PropertyResult());
    std::vector<Member> members;
    for (size_t i = 0; i < requirements.size(); i++) {
        PropertyResult &result = results[i];
        result.where = "symbolic transitions";
        const std::string why = walkUnsupported(trace, *requirements[i]);
        if (!why.empty()) {
            result.verdict = VERDICT_NOT_CHECKED;
            result.note = why;
            continue;
        }
        Member m;
        m.r = requirements[i];
        m.result = &result;
        members.push_back(m);
    }
    /* Bounded responses by borrowed clocks first; those they could not decide again, each with a clock of its own. */
    std::vector<Member> secondWalk;
    runWalks(input, members, true, secondWalk);
    for (Member &m : secondWalk) {
        *m.result = PropertyResult();
        m.result->where = "symbolic transitions";
        Member fresh;
        fresh.r = m.r;
        fresh.result = m.result;
        m = fresh;
    }
    std::vector<Member> none;
    runWalks(input, secondWalk, false, none);
}
