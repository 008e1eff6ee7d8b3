/*
 * keystrokes.cpp - property 2 under the queued and the sampled key model;
 * see keystrokes.h.
 */
#include "keystrokes.h"

#include "../sim/harness.h"
#include "../src/Defind.h"
#include "../tables/keys.h"
#include "check_backend.h"
#include "monitors/pass.h"
#include "queue_order.h"
#include "trace.h"
#include "trace_sink.h"

namespace {

const int RECORD_MAX = 6; /* digit keystrokes kept in the state, 2 bits each */
/* The keystroke models take at most this many digit keys (check_main.cpp): their marks, then the four arrows. */
const int MARKED_DIGITS = 4;
const int MARK_BITS = MARKED_DIGITS + 4;

/* The key marks as stored: the digits in use, then the arrows. */
uint32_t marksPack(uint32_t marks)
{
    return (marks & ((1u << MARKED_DIGITS) - 1)) | (marks >> SCENARIO_KEY_LEFT) << MARKED_DIGITS;
}
uint32_t marksUnpack(uint32_t packed)
{
    return (packed & ((1u << MARKED_DIGITS) - 1)) | (packed >> MARKED_DIGITS) << SCENARIO_KEY_LEFT;
}

/* The keys tapped before one pass: the arrows (a set), the digits in order, the period. */
struct Burst {
    uint32_t arrows;
    int digits[4];
    int digitCount;
    int period;
};

/* The keystroke search under way. */
struct KeystrokeSearch {
    const Graph *graph = nullptr;
    Progress *progress = nullptr;
    Store store;
    int marksOffset = 0;  /* MARK_BITS: the keys marked */
    int lengthOffset = 0; /* 3 bits: the keystrokes in the record */
    int recordOffset = 0; /* RECORD_MAX entries of 2 bits: digit keystrokes in typed order */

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

    uint64_t transitions = 0;
    uint64_t openings = 0; /* keypad openings checked */

    /* The first opening whose typed order is not the password: the taken order was (the reorder), or not. */
    bool found = false;
    bool foundReordered = false;
    uint32_t foundSource = 0;
    Burst foundBurst{};

    /* The first key dropped: its mark cleared in a pass that took another key, or none. */
    uint32_t passMarks = 0; /* the marks the running pass began with */
    bool dropped = false;
    int droppedKey = -1;
    int droppedTaken = -1;
    uint32_t droppedSource = 0;
    Burst droppedBurst{};
};

uint32_t encodeBurst(const Burst &burst)
{
    uint32_t code =
        burst.arrows | (static_cast<uint32_t>(burst.period) << 4) | (static_cast<uint32_t>(burst.digitCount) << 8);
    for (int i = 0; i < burst.digitCount; i++) {
        code |= static_cast<uint32_t>(burst.digits[i]) << (12 + 4 * i);
    }
    return code;
}

Burst decodeBurst(uint32_t code)
{
    Burst burst{};
    burst.arrows = code & 0xF;
    burst.period = static_cast<int>((code >> 4) & 0xF);
    burst.digitCount = static_cast<int>((code >> 8) & 0xF);
    for (int i = 0; i < burst.digitCount; i++) {
        burst.digits[i] = static_cast<int>((code >> (12 + 4 * i)) & 0xF);
    }
    return burst;
}

/* The sequences of distinct unmarked digits, at most `most` long, shortest first. */
std::vector<std::vector<int>> digitSequences(uint32_t marks, int digits, int most)
{
    std::vector<std::vector<int>> sequences{{}};
    for (size_t at = 0; at < sequences.size(); at++) {
        if (static_cast<int>(sequences[at].size()) >= most) {
            continue;
        }
        for (int d = 0; d < digits; d++) {
            bool used = (marks & (1u << d)) != 0;
            for (int x : sequences[at]) {
                used = used || x == d;
            }
            if (!used) {
                std::vector<int> longer = sequences[at];
                longer.push_back(d);
                sequences.push_back(longer);
            }
        }
    }
    return sequences;
}

/* Every burst of keys not marked: a set of arrows and an order of digits, at most --burst in all. */
void listBursts(KeystrokeSearch &search, uint32_t marks)
{
    const CheckOptions &options = *search.graph->options;
    search.bursts.clear();
    for (int pi = 0; pi < search.graph->periodCount; pi++) {
        for (uint32_t arrows = 0; arrows < 16; arrows++) {
            const int arrowCount = __builtin_popcount(arrows);
            if ((arrows & (marks >> SCENARIO_KEY_LEFT)) != 0 || arrowCount > options.burst) {
                continue;
            }
            for (const std::vector<int> &sequence : digitSequences(marks, options.digits, options.burst - arrowCount)) {
                Burst burst{};
                burst.arrows = arrows;
                burst.period = pi;
                burst.digitCount = static_cast<int>(sequence.size());
                for (size_t i = 0; i < sequence.size(); i++) {
                    burst.digits[i] = sequence[i];
                }
                search.bursts.push_back(burst);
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

/*
 * The keypad opened the lock: the four keystrokes typed up to the one taken
 * must be the password. When they are not, but the four digits the lock took
 * for the entry, in the order it took them, are (rightFourth), the key query
 * reordered the typing: the known limit. Otherwise the lock opened to digits
 * that are not the password in any order it saw: a violation. The search
 * ends at the first of either.
 */
void checkOpening(KeystrokeSearch &search, int taken, const SharedSnapshot &after, bool rightFourth)
{
    const SystemVars &v = search.graph->vars;
    if (taken < 0 || taken > 9 || search.before.values[v.lock] != CLOSED || after.values[v.lock] != OPENED) {
        return;
    }
    search.openings++;
    const int at = lastIndexOf(search.typed, search.typedLength, taken);
    bool typedRight = at >= 3;
    for (int i = 0; i < 4 && typedRight; i++) {
        typedRight = search.typed[at - 3 + i] == search.before.values[v.password[i]];
    }
    if (!typedRight && !search.found) {
        search.found = true;
        search.foundReordered = rightFourth;
        search.foundSource = search.source;
        search.foundBurst = search.running;
    }
}

/* Stores the state the pass left, with the marks and the record: the pending keystrokes and the three before. */
void storeKeystrokeState(KeystrokeSearch &search, PackedState packed, uint32_t ghost)
{
    const uint32_t marks = backendMarks();
    int earliestPending = search.typedLength;
    for (int i = 0; i < search.typedLength; i++) {
        const int typed = search.typed[i];
        if ((marks & (1u << typed)) != 0 && lastIndexOf(search.typed, search.typedLength, typed) == i) {
            earliestPending = i;
            break;
        }
    }
    const int keepFrom = earliestPending >= 3 ? earliestPending - 3 : 0;
    const int length = search.typedLength - keepFrom;
    if (length > RECORD_MAX) {
        /* A key left pending while six digits are typed after it: beyond the record, not followed. */
        return;
    }
    stateBitsSet(packed, search.graph->observerOffset, OBSERVER_BITS, ghost);
    stateBitsSet(packed, search.marksOffset, MARK_BITS, marksPack(marks));
    stateBitsSet(packed, search.lengthOffset, 3, static_cast<uint32_t>(length));
    for (int i = 0; i < length; i++) {
        stateBitsSet(packed, search.recordOffset + 2 * i, 2, static_cast<uint32_t>(search.typed[keepFrom + i]));
    }
    bool added = false;
    storeInsert(search.store, packed, search.passCount, search.source, encodeBurst(search.running), added);
}

/*
 * The key query hands the system one key a pass; a key is taken when its
 * query answers "pressed", which clears its mark. A mark cleared in a pass
 * that took another key (or none) is a key the person typed that no pass
 * will take: dropped, with nothing to show it.
 */
void checkDropped(KeystrokeSearch &search, int taken)
{
    uint32_t cleared = search.passMarks & ~backendMarks();
    if (taken >= 0) {
        cleared &= ~(1u << taken);
    }
    if (cleared == 0 || search.dropped) {
        return;
    }
    search.dropped = true;
    search.droppedKey = __builtin_ctz(cleared);
    search.droppedTaken = taken;
    search.droppedSource = search.source;
    search.droppedBurst = search.running;
}

void finishKeystrokePass(KeystrokeSearch &search)
{
    SharedSnapshot after;
    const PackedState packed = packSharedNow(search.passCount, after);
    const int taken = backendTakenKey();
    checkDropped(search, taken);
    bool rightFourth = false;
    const uint32_t ghost = observeEntry(search.graph->vars, search.before, search.ghost, taken, after, rightFourth);
    search.transitions++;
    search.progress->passes++;
    checkOpening(search, taken, after, rightFourth);
    storeKeystrokeState(search, packed, ghost);
}

void loadKeystrokeSource(KeystrokeSearch &search)
{
    const PackedState &state = search.store.states[search.source];
    stateUnpack(state, search.store.count[search.source], search.before);
    search.ghost = stateBitsGet(state, search.graph->observerOffset, OBSERVER_BITS);
    search.marks = marksUnpack(stateBitsGet(state, search.marksOffset, MARK_BITS));
    search.length = static_cast<int>(stateBitsGet(state, search.lengthOffset, 3));
    for (int i = 0; i < search.length; i++) {
        search.record[i] = static_cast<int>(stateBitsGet(state, search.recordOffset + 2 * i, 2));
    }
    listBursts(search, search.marks);
    search.next = 0;
    search.loaded = true;
    progressShow(*search.progress, search.store.states.size(), search.store.states.size() - search.source);
}

/* Starts the next burst's pass: the record so far and the burst's digits typed, their keys marked. */
uint32_t startKeystrokePass(KeystrokeSearch &search)
{
    search.running = search.bursts[search.next++];
    uint32_t marks = search.marks | (search.running.arrows << SCENARIO_KEY_LEFT);
    search.typedLength = search.length;
    for (int i = 0; i < search.length; i++) {
        search.typed[i] = search.record[i];
    }
    for (int i = 0; i < search.running.digitCount; i++) {
        marks |= 1u << search.running.digits[i];
        search.typed[search.typedLength++] = search.running.digits[i];
    }
    sharedSnapshotRestore(search.before);
    search.passMarks = marks;
    backendSetMarks(marks);
    traceSinkBeginPass();
    const CheckOptions &options = *search.graph->options;
    search.passCount = search.source == 0 ? options.start
                                          : search.store.count[search.source] +
                                                options.periods[static_cast<size_t>(search.running.period)];
    search.passRunning = true;
    return search.passCount;
}

uint32_t keystrokeBoundary(void *context)
{
    KeystrokeSearch &search = *static_cast<KeystrokeSearch *>(context);
    storeRootAtFirstRead(search.store);
    if (search.passRunning) {
        finishKeystrokePass(search);
        search.passRunning = false;
        if (search.found || search.dropped) {
            harnessEnd(0);
        }
    }
    if (search.loaded && search.next >= search.bursts.size()) {
        search.source++;
        search.loaded = false;
    }
    if (search.source >= search.store.states.size()) {
        harnessEnd(0);
    }
    if (!search.loaded) {
        loadKeystrokeSource(search);
    }
    return startKeystrokePass(search);
}

CounterStep keystrokeStep(const CheckOptions &options, uint32_t how)
{
    const Burst burst = decodeBurst(how);
    CounterStep step;
    step.period = options.periods[static_cast<size_t>(burst.period)];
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

/* The keystrokes from start-up to a stored state, then one burst more; no expect. */
CounterRun keystrokeRun(const CheckOptions &options, const Store &store, uint32_t source, const Burst &last)
{
    std::vector<uint32_t> hows = storePathTo(store, source);
    hows.push_back(encodeBurst(last));
    CounterRun run;
    for (uint32_t how : hows) {
        run.steps.push_back(keystrokeStep(options, how));
    }
    return run;
}

/* Runs the keystroke search from start-up to its end or its first finding; false if it cannot. */
bool startKeystrokeSearch(KeystrokeSearch &search, const Graph &graph, Progress &progress)
{
    search.graph = &graph;
    search.progress = &progress;
    search.marksOffset = graph.observerOffset + OBSERVER_BITS;
    search.lengthOffset = search.marksOffset + MARK_BITS;
    search.recordOffset = search.lengthOffset + 3;
    if (search.recordOffset + 2 * RECORD_MAX > STATE_BITS) {
        return false;
    }
    progress.passes = 0;
    backendRunLoop(keystrokeBoundary, &search);
    progressEnd(progress);
    return true;
}

/* The verdict on a key dropped: no expect can show a key that is never taken. */
void reportDropped(const KeystrokeSearch &search, PropertyResult &result)
{
    result.verdict = VERDICT_VIOLATED;
    result.note = std::string("a typed key was dropped: the key query cleared the mark of '") +
                  scenarioKeyName(search.droppedKey) + "' in a pass that took " +
                  (search.droppedTaken >= 0 ? std::string("'") + scenarioKeyName(search.droppedTaken) + "'"
                                            : std::string("no key")) +
                  ", and no pass will take it";
    result.runs.push_back(
        keystrokeRun(*search.graph->options, search.store, search.droppedSource, search.droppedBurst));
}

} // namespace

/* A keypad opening of the input-code graph whose last four typed digits are not the password: its run. */
bool keypadOpeningRun(const Graph &graph, const PassFindings::First &first, CounterRun &run)
{
    if (!first.found || graph.keyOf(first.how) < 0 || graph.keyOf(first.how) > 9) {
        return false;
    }
    run = graphRun(graph, first.source, {first.how});
    std::vector<int> typed;
    for (const CounterStep &step : run.steps) {
        for (int pressed : step.keys) {
            if (pressed <= 9) {
                typed.push_back(pressed);
            }
        }
    }
    bool typedRight = typed.size() >= 4;
    for (size_t i = 0; i < 4 && typedRight; i++) {
        typedRight = typed[typed.size() - 4 + i] == graph.value(first.source, graph.vars.password[i]);
    }
    run.expectName = "lock";
    run.expectValue = CLOSED;
    return !typedRight;
}

PropertyResult checkSampled(const Graph &graph, Progress &progress, KeystrokeCounts &counts, const CounterRun *newWay)
{
    PropertyResult result;
    result.where = "keypad openings";
    KeystrokeSearch search;
    if (!startKeystrokeSearch(search, graph, progress)) {
        result.verdict = VERDICT_NOT_CHECKED;
        result.note = "the keystroke record does not fit in the packed state";
        return result;
    }
    counts.states = search.store.states.size();
    counts.transitions = search.transitions;
    result.checked = search.openings;
    if (newWay != nullptr && (!search.found || search.foundReordered)) {
        result.verdict = VERDICT_VIOLATED;
        result.note = "a keypad opening to an entry the lock did not take as the password, in any order: reduced to "
                      "opens-only-by-right, which is violated";
        result.runs.push_back(*newWay);
        return result;
    }
    if (search.found && !search.foundReordered) {
        result.verdict = VERDICT_VIOLATED;
        result.note = "the keypad opened the lock to digits that are not the password in the order typed, nor in the "
                      "order the lock took them";
    } else if (search.dropped) {
        reportDropped(search, result);
        return result;
    } else if (!search.found) {
        return result;
    } else {
        /* The lock took a right entry, in the key query's order: the known limit of the sampled model. */
        result.verdict = VERDICT_KNOWN_LIMIT;
        result.note = "keys tapped between two passes are taken in the key query's order, not in the order typed";
    }
    CounterRun run = keystrokeRun(*graph.options, search.store, search.foundSource, search.foundBurst);
    run.expectName = "lock";
    run.expectValue = CLOSED;
    result.runs.push_back(run);
    return result;
}

/* The most digit keys the arrival sequences of the key queue's check are made of. */
const int QUEUE_DIGIT_KEYS = 3;

/* The real queue keeps the typed order, and the property is opens-only-by-right's. */
PropertyResult checkQueued(const Graph &graph, const PropertyResult &opensOnlyByRight, const PassFindings::First &first)
{
    const CheckOptions &options = *graph.options;
    PropertyResult result;
    result.where = "arrival sequences";
    /*
     * The queue compares key codes only for equality, so arrivals of more
     * digit keys repeat patterns of fewer: beside the arrows, at most three
     * digit keys, as a search of three digits has, and of the sequences
     * that differ only by a renaming of the digit keys one is run.
     */
    const int queueDigits = options.digits < QUEUE_DIGIT_KEYS ? options.digits : QUEUE_DIGIT_KEYS;
    std::vector<int> keyCodes;
    keyCodes.reserve(static_cast<size_t>(queueDigits) + (SCENARIO_KEY_RIGHT - SCENARIO_KEY_LEFT + 1));
    for (int d = 0; d < queueDigits; d++) {
        keyCodes.push_back(KEY_TABLE[SCENARIO_KEY_0 + d].code);
    }
    for (int row = SCENARIO_KEY_LEFT; row <= SCENARIO_KEY_RIGHT; row++) {
        keyCodes.push_back(KEY_TABLE[row].code);
    }
    std::string failure;
    result.checked = queueDeliversTypedOrder(keyCodes.data(), static_cast<int>(keyCodes.size()), queueDigits,
                                             options.burst, 2, failure);
    if (!failure.empty()) {
        result.verdict = VERDICT_VIOLATED;
        result.note = "the key queue does not deliver the typed order: " + failure;
    } else if (opensOnlyByRight.verdict == VERDICT_VIOLATED) {
        result.verdict = VERDICT_VIOLATED;
        result.note = "reduced to opens-only-by-right, which is violated";
        CounterRun run;
        if (keypadOpeningRun(graph, first, run)) {
            result.runs.push_back(run);
        }
    } else {
        result.note = "the key queue delivers the typed order; reduced to opens-only-by-right";
    }
    return result;
}
