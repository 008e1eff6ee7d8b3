/*
 * walk.cpp - the walk of the product of the stored graph with a
 * requirement's observer (observer.h): breadth-first from start-up, so that
 * the first break found has a shortest run; then, for the patterns that wait
 * for something without a bound, the cycles of the product on which the
 * obligation stays open; and recoverability, backwards over the graph.
 */
#include "../store.h"
#include "../trace.h"
#include "cycles.h"
#include "idle_walk.h"
#include "observer.h"
#include "props.h"

#include <algorithm>
#include <utility>

namespace {

/* The product's states in the order found: (graph state, observer state), and how each was first reached. */
struct Product {
    std::vector<uint64_t> key;
    std::vector<uint32_t> parent;
    std::vector<uint32_t> via;
    IndexTable table;
    std::vector<uint32_t> edges; /* per state and action: the successor that keeps the obligation open, or NO_STATE */
};

uint64_t productHash(uint64_t key)
{
    key ^= key >> 31;
    key *= 0x9E3779B97F4A7C15ull;
    return key ^ (key >> 29);
}

uint32_t productInsert(Product &product, uint64_t key, uint32_t from, uint32_t how)
{
    uint64_t slot = 0;
    const uint32_t found = product.table.find(
        productHash(key), [&](uint32_t at) { return product.key[at] == key; }, slot);
    if (found != IndexTable::EMPTY) {
        return found;
    }
    const uint32_t index = static_cast<uint32_t>(product.key.size());
    product.key.push_back(key);
    product.parent.push_back(from);
    product.via.push_back(how);
    product.table.put(slot, index, product.key.size(), [&](uint32_t at) { return productHash(product.key[at]); });
    return index;
}

uint32_t graphStateOf(uint64_t key)
{
    return static_cast<uint32_t>(key >> 32);
}

ObserverState observerOf(uint64_t key)
{
    return observerStateUnpack(static_cast<uint32_t>(key));
}

/* The actions from start-up to product state x. */
std::vector<uint32_t> productPath(const Product &product, uint32_t x)
{
    std::vector<uint32_t> path;
    for (uint32_t at = x; product.parent[at] != NO_STATE; at = product.parent[at]) {
        path.push_back(product.via[at]);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

CounterRun runOf(const Graph &graph, const std::vector<uint32_t> &actions)
{
    CounterRun run;
    for (const uint32_t how : actions) {
        run.steps.push_back(graphStep(graph, how));
    }
    return run;
}

} // namespace

/* Patterns that wait without a bound, in scopes that need not close: an open obligation can last forever. */
bool waitsForever(const Requirement &r)
{
    return (r.pattern == PATTERN_EXISTENCE || r.pattern == PATTERN_RESPONSE) && r.scope != SCOPE_BEFORE &&
           r.scope != SCOPE_BETWEEN;
}

/* A pass that leaves a waiting obligation open, inside its interval, taking no key where a key would end it. */
bool staysOpen(const Requirement &r, const ObserverState &before, const ObserverState &after, bool tookKey)
{
    return before.pending && before.phase == PHASE_OPEN && after.pending && after.phase == PHASE_OPEN &&
           !(r.unlessKey && tookKey);
}

/* What broke, in words, and the expect that shows it after the last pass. */
void describeBreak(const Requirement &r, int broke, const PassRead &pass, PropertyResult &result, CounterRun &run)
{
    switch (broke) {
    case BREAK_P_HOLDS:
        result.note = r.p.text + (r.pattern == PATTERN_PRECEDENCE ? " held before " + r.q.text + " had held"
                                  : r.pattern == PATTERN_MAXIMUM_DURATION
                                      ? " held for " + std::to_string(r.timeMs) + " ms or more"
                                      : " held where it must not");
        propExpect(r.p, pass, false, run.expectName, run.expectValue);
        break;
    case BREAK_P_FAILS:
        result.note = r.p.text + (r.pattern == PATTERN_MINIMUM_DURATION
                                      ? " ended less than " + std::to_string(r.timeMs) + " ms after it began"
                                      : " failed where it must hold");
        propExpect(r.p, pass, true, run.expectName, run.expectValue);
        break;
    case BREAK_Q_FAILS:
        result.note = r.q.text + (r.pattern == PATTERN_BOUNDED_RESPONSE
                                      ? " did not hold within " + std::to_string(r.timeMs) + " ms of " + r.p.text
                                      : " failed less than " + std::to_string(r.timeMs) + " ms after " + r.p.text);
        propExpect(r.q, pass, true, run.expectName, run.expectValue);
        break;
    default:
        result.note = (r.scope == SCOPE_BEFORE ? r.open.text : r.close.text) +
                      " closed the interval with the requirement broken in it (or an obligation still open)";
        break;
    }
}

/*
 * The verdict of a break at the last of these actions. A break shown when an
 * interval closes (Before, Between) is shown where it happened inside the
 * interval: the run ends there, in its expect, and the note says that the
 * closing prop came after it.
 */
void breakAt(const Graph &graph, const Requirement &r, std::vector<uint32_t> actions, int broke, PropertyResult &result)
{
    result.verdict = VERDICT_VIOLATED;
    std::string closing;
    if (broke == BREAK_AT_CLOSE) {
        ObserverState state = observerStart(r);
        uint32_t s = 0;
        for (size_t i = 0; i < actions.size(); i++) {
            const PassRead pass = passRead(graph, s, actions[i]);
            const uint32_t spacing = graph.options->periods[static_cast<size_t>(graph.periodOf(actions[i]))];
            const ObserverStep step = observerStep(r, state, observerProps(r, pass, spacing));
            if (step.latchedBreak != BREAK_NONE && !state.latched && i + 1 < actions.size()) {
                closing = "; " + (r.scope == SCOPE_BEFORE ? r.open.text : r.close.text) + " closed the interval " +
                          std::to_string(actions.size() - 1 - i) + " passes later in the run found";
                actions.resize(i + 1);
                broke = step.latchedBreak;
                break;
            }
            state = step.next;
            s = pass.after;
        }
    }
    uint32_t before = 0;
    for (size_t i = 0; i + 1 < actions.size(); i++) {
        before = graph.edgeTarget[graph.edge(before, actions[i])];
    }
    CounterRun run = runOf(graph, actions);
    describeBreak(r, broke, passRead(graph, before, actions.back()), result, run);
    result.note += closing;
    result.runs.push_back(run);
}

namespace {

struct WalkFindings {
    bool triggerMet = false;
    bool scopeMet = false;
};

/* The breadth-first walk of the product; false with the verdict in result when a pass breaks it. */
bool walkProduct(const Graph &graph, const Requirement &r, Product &product, WalkFindings &found,
                 PropertyResult &result)
{
    const bool keepEdges = waitsForever(r);
    productInsert(product, static_cast<uint64_t>(observerStatePack(observerStart(r))), NO_STATE, 0);
    for (uint32_t x = 0; x < product.key.size(); x++) {
        const uint32_t s = graphStateOf(product.key[x]);
        const ObserverState state = observerOf(product.key[x]);
        for (uint32_t how = 0; how < static_cast<uint32_t>(graph.actions); how++) {
            if (!graph.searched(s, how)) {
                if (keepEdges) {
                    product.edges.push_back(NO_STATE); /* a renaming of a searched edge: no edge of its own */
                }
                continue;
            }
            const PassRead pass = passRead(graph, s, how);
            const uint32_t spacing = graph.options->periods[static_cast<size_t>(graph.periodOf(how))];
            const ObserverStep step = observerStep(r, state, observerProps(r, pass, spacing));
            result.checked++;
            found.triggerMet = found.triggerMet || step.trigger;
            found.scopeMet = found.scopeMet || step.scope;
            if (step.broke != BREAK_NONE) {
                std::vector<uint32_t> actions = productPath(product, x);
                actions.push_back(how);
                breakAt(graph, r, actions, step.broke, result);
                return false;
            }
            const uint64_t productKey = static_cast<uint64_t>(pass.after) << 32 | observerStatePack(step.next);
            const uint32_t y = productInsert(product, productKey, x, how);
            if (keepEdges) {
                product.edges.push_back(staysOpen(r, state, step.next, pass.taken >= 0) ? y : NO_STATE);
            }
        }
    }
    return true;
}

/* An obligation that stays open forever: the run to the cycle, once around it, and the expect of what never came. */
void openCycleResult(const Graph &graph, const Requirement &r, const Product &product, const EdgeLists &edges,
                     uint32_t x, PropertyResult &result)
{
    std::vector<uint32_t> actions = productPath(product, x);
    std::vector<uint32_t> cycle;
    for (const uint64_t edge : cycleThrough(edges, x)) {
        cycle.push_back(static_cast<uint32_t>(edge % static_cast<uint64_t>(graph.actions)));
    }
    actions.insert(actions.end(), cycle.begin(), cycle.end());
    CounterRun run = runOf(graph, actions);
    const Prop &awaited = r.pattern == PATTERN_EXISTENCE ? r.p : r.q;
    uint32_t before = graphStateOf(product.key[x]);
    for (size_t i = 0; i + 1 < cycle.size(); i++) {
        before = graph.edgeTarget[graph.edge(before, cycle[i])];
    }
    if (!cycle.empty()) {
        propExpect(awaited, passRead(graph, before, cycle.back()), true, run.expectName, run.expectValue);
    }
    result.verdict = VERDICT_VIOLATED;
    result.note =
        (cycle.size() == 1 ? std::string("the last pass") : "the last " + std::to_string(cycle.size()) + " passes") +
        " can repeat forever and " + awaited.text + " never holds" + (r.unlessKey ? " (they take no key)" : "");
    result.runs.push_back(run);
}

/* From every state, keys can make p hold: backwards from the passes where it holds. */
PropertyResult checkRecoverableProp(const Graph &graph, const Requirement &r)
{
    PropertyResult result;
    result.where = "states";
    const uint32_t states = graph.states();
    const uint32_t actions = static_cast<uint32_t>(graph.actions);
    /* The reversed edges, the sources of state t at from[first[t]] to from[first[t + 1] - 1]. */
    std::vector<uint32_t> first(static_cast<size_t>(states) + 1, 0);
    std::vector<uint8_t> back(states, 0);
    std::vector<uint32_t> queue;
    for (uint32_t s = 0; s < states; s++) {
        for (uint32_t how = 0; how < actions; how++) {
            if (!graph.searched(s, how)) {
                continue;
            }
            const PassRead pass = passRead(graph, s, how);
            if (back[s] == 0 && (pass.taken >= 0 || graph.keyOf(how) < 0) && propHolds(r.p, pass)) {
                back[s] = 1;
                queue.push_back(s);
            }
            first[pass.after + 1]++;
        }
    }
    for (uint32_t t = 0; t < states; t++) {
        first[t + 1] += first[t];
    }
    std::vector<uint32_t> from(first[states]);
    std::vector<uint32_t> fill(first.begin(), first.end() - 1);
    for (uint32_t s = 0; s < states; s++) {
        for (uint32_t how = 0; how < actions; how++) {
            if (graph.searched(s, how)) {
                from[fill[graph.edgeTarget[graph.edge(s, how)]]++] = s;
            }
        }
    }
    for (size_t head = 0; head < queue.size(); head++) {
        const uint32_t t = queue[head];
        for (uint32_t i = first[t]; i < first[t + 1]; i++) {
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
            result.note = "from the state this run ends in, no keys make " + r.p.text + " hold";
            result.runs.push_back(graphRun(graph, s, {}));
            break;
        }
    }
    return result;
}

/* A requirement the sweep reads: pass by pass, or the triggers of one decided along the idle passes. */
struct Swept {
    size_t index;      /* in the list */
    bool idle;         /* decided along the idle passes (idle_walk.h) */
    IdleChains chains; /* idle: its chains */
    bool triggerMet;   /* idle: its trigger held on a pass */
};

/* The sweep's verdict on one pass for one requirement: true when it broke there (result filled). */
bool sweptBreaks(const Graph &graph, const Requirement &r, Swept &one, uint32_t s, uint32_t how, const PassRead &pass,
                 PropertyResult &result)
{
    result.checked++;
    if (one.idle) {
        if (!propHolds(r.p, pass)) {
            return false;
        }
        one.triggerMet = true;
        if (!idleTriggerBreaks(r, one.chains, pass)) {
            return false;
        }
        idleBreak(graph, r, one.chains, s, how, result);
        return true;
    }
    const bool never = r.pattern == PATTERN_ABSENCE;
    if (propHolds(r.p, pass) != never) {
        return false;
    }
    std::vector<uint32_t> actions = storePathTo(graph.store, s);
    actions.push_back(how);
    breakAt(graph, r, actions, never ? BREAK_P_HOLDS : BREAK_P_FAILS, result);
    return true;
}

/*
 * The requirements of `sweep` in one sweep of the stored edges: each pass
 * is read once (its variables and derived terms at most once) for all of
 * them, and each stops at its first break, the break and the count of
 * passes it would find alone.
 */
void sweepEdges(const Graph &graph, const std::vector<const Requirement *> &list, std::vector<Swept> sweep,
                std::vector<PropertyResult> &results)
{
    for (uint32_t s = 0; s < graph.states() && !sweep.empty(); s++) {
        for (uint32_t how = 0; how < static_cast<uint32_t>(graph.actions) && !sweep.empty(); how++) {
            if (!graph.searched(s, how)) {
                continue;
            }
            const PassRead pass = passRead(graph, s, how);
            if (pass.taken < 0 && graph.keyOf(how) >= 0) {
                continue; /* a digit behind the closed cover: the idle pass, read already */
            }
            for (size_t k = 0; k < sweep.size();) {
                if (sweptBreaks(graph, *list[sweep[k].index], sweep[k], s, how, pass, results[sweep[k].index])) {
                    sweep.erase(sweep.begin() + static_cast<std::ptrdiff_t>(k));
                } else {
                    k++;
                }
            }
        }
    }
    for (const Swept &one : sweep) {
        if (one.idle) {
            vacuityResult(*list[one.index], false, one.triggerMet, results[one.index]);
        }
    }
}

/* A requirement whose observer remembers something: the walk of its product with the graph. */
void checkWalked(const Graph &graph, const Requirement &r, PropertyResult &result)
{
    Product product;
    WalkFindings found;
    if (!walkProduct(graph, r, product, found, result)) {
        return;
    }
    if (waitsForever(r)) {
        /* Each state's kept edges, one an action: the lists of cycles.h. */
        EdgeLists edges;
        edges.first.resize(product.key.size() + 1);
        for (size_t v = 0; v < edges.first.size(); v++) {
            edges.first[v] = v * static_cast<uint64_t>(graph.actions);
        }
        edges.target = std::move(product.edges);
        const uint32_t x = stateOnCycle(edges);
        if (x != NO_CYCLE_STATE) {
            openCycleResult(graph, r, product, edges, x, result);
            return;
        }
    }
    vacuityResult(r, found.scopeMet, found.triggerMet, result);
}

} // namespace

PropertyResult checkRequirement(const Graph &graph, const Requirement &r)
{
    std::vector<PropertyResult> results;
    checkRequirements(graph, {&r}, results);
    return results.front();
}

void checkRequirements(const Graph &graph, const std::vector<const Requirement *> &list,
                       std::vector<PropertyResult> &results)
{
    results.assign(list.size(), PropertyResult());
    std::vector<Swept> sweep;
    for (size_t i = 0; i < list.size(); i++) {
        const Requirement &r = *list[i];
        PropertyResult &result = results[i];
        result.where = "passes";
        if (!graph.fullEdges) {
            result.verdict = VERDICT_NOT_CHECKED;
            result.note = "requirements are decided on every edge of the graph, which is not kept above 3 digits";
        } else if (r.pattern == PATTERN_RECOVERABLE) {
            result = checkRecoverableProp(graph, r);
        } else if (passByPass(r)) {
            sweep.push_back(Swept{i, false, IdleChains(), false});
        } else if (decidedAlongIdlePasses(graph, r)) {
            sweep.push_back(Swept{i, true, idleChains(graph, r), false});
        } else {
            checkWalked(graph, r, result);
        }
    }
    sweepEdges(graph, list, std::move(sweep), results);
}

void vacuityResult(const Requirement &r, bool scopeMet, bool triggerMet, PropertyResult &result)
{
    const bool hasTrigger =
        r.pattern != PATTERN_ABSENCE && r.pattern != PATTERN_UNIVERSALITY && r.pattern != PATTERN_EXISTENCE;
    if (r.open.present() && !scopeMet) {
        result.verdict = VERDICT_VACUOUS;
        result.neverMet = r.open.text;
    } else if (hasTrigger && !triggerMet) {
        result.verdict = VERDICT_VACUOUS;
        result.neverMet = r.p.text;
    }
    if (result.verdict == VERDICT_VACUOUS) {
        result.note = result.neverMet + " is never met in the searched space";
    }
}
