/*
 * explore.cpp - the input-code search; see explore.h.
 *
 * The search runs inside the system's own main loop: the clock read at the
 * start of every pass (the backend's boundary) records the state the
 * previous pass left, checks what that pass did, and loads the next (state,
 * action) to explore. States are stored once, in the order found, so the
 * queue is a cursor over the store.
 */
#include "explore.h"

#include "../sim/harness.h"
#include "../src/Defind.h"
#include "check_backend.h"
#include "monitors/pass.h"
#include "number_map.h"
#include "trace_sink.h"

namespace {

/* The search under way: the graph it fills and its cursor. */
struct CodeSearch {
    Graph *graph = nullptr;
    Progress *progress = nullptr;
    NumberMap traceIds; /* a pass's trace by its hash */

    /* The source being expanded. */
    uint32_t source = 0;
    uint32_t action = 0;
    bool loaded = false;
    SharedSnapshot before{};
    uint32_t beforeObserver = 0;
    uint32_t digitsPressed = 0; /* the digit keys pressed from the source, as bits */

    /* The pass under way. */
    bool passRunning = false;
    uint32_t passAction = 0;
    uint32_t passCount = 0;
};

uint8_t traceId(CodeSearch &search, uint64_t hash)
{
    /* The one hash a NumberMap cannot keep is told apart from its neighbour no better than any two hashes. */
    const uint64_t traceKey = hash == NumberMap::EMPTY ? hash - 1 : hash;
    const uint32_t found = search.traceIds.find(traceKey);
    if (found != NumberMap::NONE) {
        return static_cast<uint8_t>(found);
    }
    if (search.traceIds.size() >= 255) {
        search.graph->traceIdsFull = true;
        return 255;
    }
    const uint8_t id = static_cast<uint8_t>(search.traceIds.size());
    search.traceIds.put(traceKey, id);
    return id;
}

void recordEdge(Graph &graph, uint32_t source, uint32_t how, uint32_t target, uint8_t trace)
{
    if (graph.fullEdges) {
        graph.edgeTarget[graph.edge(source, how)] = target;
        graph.edgeTrace[graph.edge(source, how)] = trace;
    } else if (graph.inputOf(how) == 0) {
        graph.edgeTarget[static_cast<uint64_t>(source) * graph.periodCount + graph.periodOf(how)] = target;
    }
}

void finishPass(CodeSearch &search)
{
    Graph &graph = *search.graph;
    SharedSnapshot after;
    PackedState packed = packSharedNow(search.passCount, after);
    if (backendMarks() != 0) {
        checkFault("a key pressed in a pass was not asked about in it");
    }
    const int taken = backendTakenKey();
    bool rightFourth = false; /* the built-in properties read it from lock.req's derived term */
    const uint32_t observer = observeEntry(graph.vars, search.before, search.beforeObserver, taken, after, rightFourth);
    stateBitsSet(packed, graph.observerOffset, OBSERVER_BITS, observer);
    bool added = false;
    const uint32_t target = storeInsert(graph.store, packed, search.passCount, search.source, search.passAction, added);
    recordEdge(graph, search.source, search.passAction, target, traceId(search, traceSinkHash()));
    graph.transitions++;
    search.progress->passes++;
}

/* Loads the next source state: its variables, its observer bit, room for its edges. */
void loadSource(CodeSearch &search)
{
    Graph &graph = *search.graph;
    const uint32_t s = search.source;
    stateUnpack(graph.store.states[s], graph.store.count[s], search.before);
    search.beforeObserver = stateBitsGet(graph.store.states[s], graph.observerOffset, OBSERVER_BITS);
    search.digitsPressed =
        graph.reduced ? digitKeysToPress(graph.store.states[s], graph.digitLayout, graph.options->digits) : ~0u;
    search.loaded = true;
    const uint64_t width = graph.fullEdges ? static_cast<uint64_t>(graph.actions) : graph.periodCount;
    const uint64_t needed = (static_cast<uint64_t>(s) + 1) * width;
    if (graph.edgeTarget.size() < needed) {
        graph.edgeTarget.resize(needed * 2, NO_STATE);
        if (graph.fullEdges) {
            graph.edgeTrace.resize(needed * 2, 0);
        }
    }
    progressShow(*search.progress, graph.states(), graph.states() - s);
}

/* A digit behind a closed cover is not asked about: the pass is the idle one, not run twice. */
bool skipCoveredDigit(CodeSearch &search, int input)
{
    Graph &graph = *search.graph;
    if (input < 0 || input > 9 || search.before.values[graph.vars.cover] != CLOSED) {
        return false;
    }
    if (graph.fullEdges) {
        const uint32_t none = static_cast<uint32_t>(graph.periodOf(search.action));
        graph.edgeTarget[graph.edge(search.source, search.action)] = graph.edgeTarget[graph.edge(search.source, none)];
        graph.edgeTrace[graph.edge(search.source, search.action)] = graph.edgeTrace[graph.edge(search.source, none)];
    }
    graph.transitions++;
    search.action++;
    return true;
}

/* A digit key the reduced search does not press from the source: its edge is left NO_STATE. */
bool skipAlikeDigit(CodeSearch &search, int input)
{
    if (input < 0 || input > 9 || (search.digitsPressed & (1u << input)) != 0) {
        return false;
    }
    search.graph->alikeDigits++;
    search.action++;
    return true;
}

uint32_t codeBoundary(void *context)
{
    CodeSearch &search = *static_cast<CodeSearch *>(context);
    Graph &graph = *search.graph;
    storeRootAtFirstRead(graph.store);
    if (search.passRunning) {
        finishPass(search);
        search.passRunning = false;
    }
    for (;;) {
        if (search.action >= static_cast<uint32_t>(graph.actions)) {
            search.source++;
            search.action = 0;
            search.loaded = false;
        }
        if (search.source >= graph.states()) {
            harnessEnd(0);
        }
        if (!search.loaded) {
            loadSource(search);
        }
        const int input = graph.keyOf(search.action);
        if (skipAlikeDigit(search, input) || skipCoveredDigit(search, input)) {
            continue;
        }
        sharedSnapshotRestore(search.before);
        backendSetMarks(input < 0 ? 0 : 1u << input);
        traceSinkBeginPass();
        search.passAction = search.action;
        search.passCount = search.source == 0 ? graph.options->start
                                              : graph.store.count[search.source] +
                                                    graph.options->periods[graph.periodOf(search.action)];
        if (search.passCount == 0xFFFFFFFFu) {
            graph.passAtMinusOne = true;
        }
        search.passRunning = true;
        search.action++;
        return search.passCount;
    }
}

} // namespace

PackedState packSharedNow(uint32_t count, SharedSnapshot &now)
{
    sharedSnapshotTake(now);
    PackedState packed;
    const int bad = statePack(now, count, packed);
    if (bad >= 0) {
        checkFault(std::string("the shared variable ") + sharedVariable(bad).name + " holds " +
                   std::to_string(now.values[bad]) + ", which its kind does not allow");
    }
    return packed;
}

void storeRootAtFirstRead(Store &store)
{
    if (store.states.empty()) {
        SharedSnapshot start;
        bool added = false;
        storeInsert(store, packSharedNow(static_cast<uint32_t>(tick), start), static_cast<uint32_t>(tick), NO_STATE, 0,
                    added);
    }
}

bool searchVarsPrepare(SystemVars &vars, std::string &error)
{
    const char *layoutError = nullptr;
    if (!stateLayoutBuild(layoutError)) {
        error = layoutError;
        return false;
    }
    return systemVarsFind(vars, error);
}

std::vector<int> searchInputKeys(int digits)
{
    std::vector<int> keys{-1};
    for (int d = 0; d < digits; d++) {
        keys.push_back(d);
    }
    for (int k = SCENARIO_KEY_LEFT; k <= SCENARIO_KEY_RIGHT; k++) {
        keys.push_back(k);
    }
    return keys;
}

bool graphPrepare(Graph &graph, const CheckOptions &options, std::string &error)
{
    if (!searchVarsPrepare(graph.vars, error)) {
        return false;
    }
    graph.options = &options;
    graph.observerOffset = stateRegistryBits();
    graph.inputKeys = searchInputKeys(options.digits);
    graph.digitLayout = registryDigitLayout();
    graph.periodCount = static_cast<int>(options.periods.size());
    graph.actions = static_cast<int>(graph.inputKeys.size()) * graph.periodCount;
    return true;
}

void exploreInputCodes(Graph &graph, Progress &progress)
{
    CodeSearch search;
    search.graph = &graph;
    search.progress = &progress;
    backendRunLoop(codeBoundary, &search);
    progressEnd(progress);
}
