/*
 * product.cpp - property 3 on the product of two runs; see product.h.
 */
#include "product.h"

#include "../../src/Defind.h"
#include "../trace.h"
#include "pass.h"

#include <algorithm>

namespace {

/* Per state, what the product compares: the five outputs (bits 0-4), and these. */
const uint8_t OUTPUT_BITS = 0x1F;
const uint8_t FOURTH_READY = 0x20; /* a digit taken now would be the fourth of an entry */
const uint8_t COVER_OPEN = 0x40;

std::vector<uint8_t> pairInfo(const Graph &graph)
{
    const SystemVars &v = graph.vars;
    std::vector<uint8_t> info(graph.states());
    const int outputs[5] = {v.backlight, v.lock, v.alarm[0], v.alarm[1], v.alarm[2]};
    for (uint32_t s = 0; s < graph.states(); s++) {
        const PackedView state = graph.view(s);
        uint8_t bits = 0;
        for (int o = 0; o < 5; o++) {
            bits = static_cast<uint8_t>(bits | ((state(outputs[o]) & 1) << o));
        }
        /* The observer's count of the entry's digits, not the controller's state, says which digit is the fourth. */
        const Observer observer =
            observerUnpack(stateBitsGet(graph.store.states[s], graph.observerOffset, OBSERVER_BITS));
        if (fourthDigitNext(observer, state(v.lock))) {
            bits |= FOURTH_READY;
        }
        if (state(v.cover) == OPENED) {
            bits |= COVER_OPEN;
        }
        info[s] = bits;
    }
    return info;
}

/* A pair of states, with the pair it was reached from and the two actions (first's, second's). */
struct Pair {
    uint32_t first, second;
    uint32_t parent; /* index in pairs, or NO_STATE for a pair reached from one state (Product::startedAt) */
    uint16_t howFirst, howSecond;
};

uint64_t pairKey(uint32_t a, uint32_t b)
{
    return a < b ? (static_cast<uint64_t>(a) << 32) | b : (static_cast<uint64_t>(b) << 32) | a;
}

uint64_t pairHash(uint64_t key)
{
    key ^= key >> 33;
    key *= 0xFF51AFD7ED558CCDull;
    key ^= key >> 33;
    return key;
}

/*
 * The digit keys of one run from a state at one period, one per pass they
 * lead to: digits whose passes reach the same state with the same trace
 * lines are one step to the product (it reads nothing else of a pass), so
 * the first of them stands for all; keys counts them.
 */
struct DigitSteps {
    uint32_t how[DIGIT_VALUES];
    uint32_t keys[DIGIT_VALUES];
    int count;
};

/* A pair a step reached, to be queued when new; origin: the state a pair reached from one state starts from. */
struct ReachedPair {
    Pair pair;
    uint32_t origin;
    uint64_t hash;
};

/* Pairs a state the queue has room for before it grows (checkRevealsOnlyAtFourth). */
const size_t PAIRS_ROOM_PER_STATE = 16;
const int PAIR_TABLE_BITS_AHEAD = 22;

/* About how many reached pairs are queued at once (queueReached). */
const size_t PAIRS_BATCH = 256;

/* The pair search under way. */
struct Product {
    const Graph &graph;
    const std::vector<uint8_t> info;
    const std::vector<uint8_t> digitAction; /* per action: it presses a digit */
    std::vector<Pair> pairs;
    /* The pairs reached from one state come first in pairs: the state each was reached from. */
    std::vector<uint32_t> startedAt;
    IndexTable seen; /* the pairs queued, as their index in pairs: 4 bytes a pair beside its 16 */
    uint64_t checked = 0;
    bool broken = false;
    Pair brokenStep{};                /* parent and actions of the step that broke; first, second: its targets */
    uint32_t brokenOrigin = NO_STATE; /* the common state the two runs of the break start from */
    std::vector<DigitSteps> firstSteps, secondSteps; /* per period, of the pair being expanded */
    std::vector<ReachedPair> reached;                /* by the steps of one state or pair, in order */
};

const int DIGIT_INPUT_0 = 1; /* the graph's input of digit 0 */

/* A digit taken from the state (its cover open) that is the fourth of an entry. */
bool takesFourth(const Product &product, uint32_t state, uint32_t how)
{
    return product.digitAction[how] != 0 &&
           (product.info[state] & (FOURTH_READY | COVER_OPEN)) == (FOURTH_READY | COVER_OPEN);
}

/* Keeps a pair's key in the table when new (count: the keys there with it); false when it was there. */
bool keepNew(OpenTable<uint64_t> &seen, uint64_t wanted, uint64_t count)
{
    uint64_t slot = 0;
    if (seen.find(
            pairHash(wanted), [wanted](uint64_t at) { return at == wanted; }, slot) != OpenTable<uint64_t>::EMPTY) {
        return false;
    }
    seen.put(slot, wanted, count, pairHash);
    return true;
}

/* Queues the pair when new; the origin of a pair reached from one state is kept beside it. */
void addPair(Product &product, const ReachedPair &reached)
{
    const Pair &pair = reached.pair;
    const uint64_t wanted = pairKey(pair.first, pair.second);
    const std::vector<Pair> &pairs = product.pairs;
    uint64_t slot = 0;
    const uint32_t found = product.seen.find(
        reached.hash, [&](uint32_t at) { return pairKey(pairs[at].first, pairs[at].second) == wanted; }, slot);
    if (found != IndexTable::EMPTY) {
        return;
    }
    product.pairs.push_back(pair);
    if (pair.parent == NO_STATE) {
        product.startedAt.push_back(reached.origin);
    }
    product.seen.put(slot, static_cast<uint32_t>(pairs.size() - 1), pairs.size(),
                     [&](uint32_t at) { return pairHash(pairKey(pairs[at].first, pairs[at].second)); });
}

/*
 * Queues the pairs the steps reached, in the order reached. Their slots in
 * the table are fetched ahead, then the pairs those slots hold, so that the
 * lookups wait for the memory together, not one after another. The steps
 * of many states or pairs go in one batch (PAIRS_BATCH): a step reads no
 * pair queued, only the one it starts from.
 */
void queueReached(Product &product)
{
    for (const ReachedPair &reached : product.reached) {
        __builtin_prefetch(product.seen.placeOf(reached.hash));
    }
    for (const ReachedPair &reached : product.reached) {
        const uint32_t at = *product.seen.placeOf(reached.hash);
        if (at != IndexTable::EMPTY) {
            __builtin_prefetch(&product.pairs[at]);
        }
    }
    for (const ReachedPair &reached : product.reached) {
        addPair(product, reached);
    }
    product.reached.clear();
}

/* The common state the runs of a stored pair start from: that of the pair reached from one state it comes from. */
uint32_t originOf(const Product &product, uint32_t index)
{
    while (product.pairs[index].parent != NO_STATE) {
        index = product.pairs[index].parent;
    }
    return product.startedAt[index];
}

/*
 * One step of both runs from (a, b): compares the passes, and queues the
 * pair they reach. keys is how many pairs of keys make these two passes
 * (DigitSteps): each counts as a step checked.
 */
void step(Product &product, uint32_t a, uint32_t b, uint32_t howA, uint32_t howB, uint32_t parent, uint64_t keys = 1)
{
    const Graph &graph = product.graph;
    if (!graph.searched(a, howA) || !graph.searched(b, howB) || takesFourth(product, a, howA) ||
        takesFourth(product, b, howB)) {
        return;
    }
    const uint64_t ea = graph.edge(a, howA);
    const uint64_t eb = graph.edge(b, howB);
    const uint32_t ta = graph.edgeTarget[ea];
    const uint32_t tb = graph.edgeTarget[eb];
    product.checked += keys;
    const Pair reached{ta, tb, parent, static_cast<uint16_t>(howA), static_cast<uint16_t>(howB)};
    if (!product.broken &&
        (graph.edgeTrace[ea] != graph.edgeTrace[eb] || ((product.info[ta] ^ product.info[tb]) & OUTPUT_BITS) != 0)) {
        product.broken = true;
        product.brokenStep = reached;
        product.brokenOrigin = parent == NO_STATE ? a : originOf(product, parent); /* from one state: a == b */
        if (keys == 1) {
            return;
        }
        /* The other keys of these passes come after the break: they queue the pair, as any step past it does. */
    }
    if (ta != tb) { /* where the runs meet, they are one run from there on */
        product.reached.push_back({reached, a, pairHash(pairKey(ta, tb))});
    }
}

/* The run's digit steps from the state at the period; the digits the search left out, and a fourth digit, are none. */
void digitSteps(const Product &product, uint32_t s, int periodIndex, DigitSteps &steps)
{
    const Graph &graph = product.graph;
    steps.count = 0;
    for (int d = 0; d < graph.options->digits; d++) {
        const uint32_t how = graph.action(DIGIT_INPUT_0 + d, periodIndex);
        if (!graph.searched(s, how) || takesFourth(product, s, how)) {
            continue;
        }
        const uint64_t e = graph.edge(s, how);
        int k = 0;
        while (k < steps.count && (graph.edgeTarget[graph.edge(s, steps.how[k])] != graph.edgeTarget[e] ||
                                   graph.edgeTrace[graph.edge(s, steps.how[k])] != graph.edgeTrace[e])) {
            k++;
        }
        if (k == steps.count) {
            steps.how[steps.count] = how;
            steps.keys[steps.count++] = 0;
        }
        steps.keys[k]++;
    }
}

/* The runs part at every state: two different digits at the same pass. */
void startPairs(Product &product)
{
    const Graph &graph = product.graph;
    DigitSteps steps{};
    for (uint32_t s = 0; s < graph.states() && !product.broken; s++) {
        for (int pi = 0; pi < graph.periodCount; pi++) {
            digitSteps(product, s, pi, steps);
            for (int i = 0; i < steps.count; i++) {
                /* Two digits of one pass: the runs do not part. */
                product.checked += static_cast<uint64_t>(steps.keys[i]) * (steps.keys[i] - 1) / 2;
                for (int j = i + 1; j < steps.count; j++) {
                    step(product, s, s, steps.how[i], steps.how[j], NO_STATE,
                         static_cast<uint64_t>(steps.keys[i]) * steps.keys[j]);
                }
            }
        }
        if (product.reached.size() >= PAIRS_BATCH) {
            queueReached(product);
        }
    }
    queueReached(product);
}

/*
 * From a pair: the same key in both runs, or a digit in each, any two. The
 * steps go in the order of the keys, each pass where its first digit is:
 * the pairs are queued, and a break found, as over every digit.
 */
void expandPair(Product &product, uint32_t from)
{
    const Graph &graph = product.graph;
    const Pair pair = product.pairs[from];
    for (int pi = 0; pi < graph.periodCount; pi++) {
        digitSteps(product, pair.first, pi, product.firstSteps[static_cast<size_t>(pi)]);
        digitSteps(product, pair.second, pi, product.secondSteps[static_cast<size_t>(pi)]);
    }
    for (int input = 0; input < static_cast<int>(graph.inputKeys.size()); input++) {
        const int pressed = graph.inputKeys[static_cast<size_t>(input)];
        for (int pi = 0; pi < graph.periodCount; pi++) {
            const uint32_t how = graph.action(input, pi);
            if (pressed < 0 || pressed > 9) {
                step(product, pair.first, pair.second, how, how, from);
                continue;
            }
            const DigitSteps &a = product.firstSteps[static_cast<size_t>(pi)];
            const DigitSteps &b = product.secondSteps[static_cast<size_t>(pi)];
            int i = 0;
            while (i < a.count && a.how[i] != how) {
                i++;
            }
            for (int j = 0; i < a.count && j < b.count; j++) { /* none where the digit's pass is an earlier one's */
                step(product, pair.first, pair.second, how, b.how[j], from,
                     static_cast<uint64_t>(a.keys[i]) * b.keys[j]);
            }
        }
    }
}

void explorePairs(Product &product, Progress &progress)
{
    startPairs(product);
    product.firstSteps.resize(static_cast<size_t>(product.graph.periodCount));
    product.secondSteps.resize(static_cast<size_t>(product.graph.periodCount));
    for (size_t head = 0; head < product.pairs.size() && !product.broken; head++) {
        expandPair(product, static_cast<uint32_t>(head));
        /* At the latest where the queue would run out, and at the break (which ends the search). */
        if (product.reached.size() >= PAIRS_BATCH || head + 1 == product.pairs.size() || product.broken) {
            queueReached(product);
        }
        if ((head & 0xFFFF) == 0) {
            progressShow(progress, product.pairs.size(), product.pairs.size() - head);
        }
    }
}

/*
 * From a pair whose runs differ in trace lines only, the same actions in both
 * runs, taking no fourth digit in either, to the first pair whose outputs
 * differ (breadth-first, each pair once): the actions, or false when no
 * output differs before a fourth digit. A correct system shows both runs the
 * same outputs there, so one of the two expects passes on it.
 */
bool followToOutputs(const Product &product, uint32_t a, uint32_t b, std::vector<uint32_t> &actions)
{
    const Graph &graph = product.graph;
    struct Reached {
        uint32_t a, b, parent, how;
    };
    std::vector<Reached> queue{{a, b, NO_STATE, 0}};
    OpenTable<uint64_t> seen(10);
    keepNew(seen, pairKey(a, b), 1);
    for (size_t head = 0; head < queue.size(); head++) {
        const Reached at = queue[head];
        if (((product.info[at.a] ^ product.info[at.b]) & OUTPUT_BITS) != 0) {
            for (uint32_t i = static_cast<uint32_t>(head); queue[i].parent != NO_STATE; i = queue[i].parent) {
                actions.push_back(queue[i].how);
            }
            std::reverse(actions.begin(), actions.end());
            return true;
        }
        for (uint32_t how = 0; how < static_cast<uint32_t>(graph.actions); how++) {
            if (!graph.searched(at.a, how) || !graph.searched(at.b, how) || takesFourth(product, at.a, how) ||
                takesFourth(product, at.b, how)) {
                continue;
            }
            const uint32_t ta = graph.edgeTarget[graph.edge(at.a, how)];
            const uint32_t tb = graph.edgeTarget[graph.edge(at.b, how)];
            if (ta != tb && keepNew(seen, pairKey(ta, tb), queue.size() + 1)) {
                queue.push_back({ta, tb, static_cast<uint32_t>(head), how});
            }
        }
    }
    return false;
}

/* Both runs of the break: the path to the common state, then each run's own actions. */
void brokenRuns(const Product &product, PropertyResult &result)
{
    const Graph &graph = product.graph;
    const Pair &broke = product.brokenStep;
    std::vector<uint32_t> first{broke.howFirst};
    std::vector<uint32_t> second{broke.howSecond};
    for (uint32_t at = broke.parent; at != NO_STATE; at = product.pairs[at].parent) {
        first.push_back(product.pairs[at].howFirst);
        second.push_back(product.pairs[at].howSecond);
    }
    std::reverse(first.begin(), first.end());
    std::reverse(second.begin(), second.end());
    /* A difference in trace lines alone is followed, the same keys in both runs, to the first output that differs. */
    uint32_t endA = broke.first;
    uint32_t endB = broke.second;
    std::vector<uint32_t> further;
    const bool outputsDiffer = ((product.info[endA] ^ product.info[endB]) & OUTPUT_BITS) != 0;
    if (!outputsDiffer && followToOutputs(product, endA, endB, further)) {
        for (uint32_t how : further) {
            endA = graph.edgeTarget[graph.edge(endA, how)];
            endB = graph.edgeTarget[graph.edge(endB, how)];
            first.push_back(how);
            second.push_back(how);
        }
        result.note +=
            " (first in their trace lines; their outputs differ " + std::to_string(further.size()) + " passes later)";
    }
    CounterRun runA = graphRun(graph, product.brokenOrigin, first);
    CounterRun runB = graphRun(graph, product.brokenOrigin, second);
    /* Each run expects what the other shows where they part. */
    const SystemVars &v = graph.vars;
    const struct {
        int index;
        const char *name;
    } shown[] = {{v.backlight, "backlight"},
                 {v.lock, "lock"},
                 {v.alarm[0], ALARM_NAMES[0]},
                 {v.alarm[1], ALARM_NAMES[1]},
                 {v.alarm[2], ALARM_NAMES[2]}};
    for (const auto &output : shown) {
        const int a = graph.value(endA, output.index);
        const int b = graph.value(endB, output.index);
        if (a != b) {
            runA.expectName = output.name;
            runA.expectValue = b;
            runB.expectName = output.name;
            runB.expectValue = a;
            break;
        }
    }
    if (runA.expectName.empty()) {
        result.note += " (in their trace lines only: no keys make an output differ after it)";
    }
    result.runs.push_back(runA);
    result.runs.push_back(runB);
}

} // namespace

PropertyResult checkRevealsOnlyAtFourth(const Graph &graph, Progress &progress, uint64_t &pairs)
{
    PropertyResult result;
    result.where = "pairs of states";
    if (graph.traceIdsFull) {
        result.verdict = VERDICT_NOT_CHECKED;
        result.note = "too many different trace-line sequences to compare";
        return result;
    }
    std::vector<uint8_t> digitAction(static_cast<size_t>(graph.actions));
    for (uint32_t how = 0; how < digitAction.size(); how++) {
        digitAction[how] = graph.keyOf(how) >= 0 && graph.keyOf(how) <= 9 ? 1 : 0;
    }
    Product product{graph, pairInfo(graph), digitAction, {}, {}, {}, 0, false, {}, NO_STATE, {}, {}, {}};
    /*
     * Room for the pairs ahead, so that the queue is not copied as it grows
     * (about a dozen pairs a state in the lock's graph): the pages of the
     * room not filled are never touched, so they take no memory.
     */
    const size_t room = static_cast<size_t>(graph.states()) * PAIRS_ROOM_PER_STATE;
    product.pairs.reserve(room);
    /*
     * The table of pairs sized for that room at half full, so that it is not
     * rehashed on the way there; its slots are filled, so at most 16 MB of
     * them ahead (a larger search grows it as it goes).
     */
    int bits = 16;
    while ((size_t{1} << bits) < 2 * room && bits < PAIR_TABLE_BITS_AHEAD) {
        bits++;
    }
    product.seen = IndexTable(bits);
    explorePairs(product, progress);
    pairs = product.pairs.size();
    result.checked = product.checked;
    if (product.broken) {
        result.verdict = VERDICT_VIOLATED;
        result.note = "two runs that differ only in digits told them apart before the fourth digit of an entry";
        brokenRuns(product, result);
    }
    return result;
}
