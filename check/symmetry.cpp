/*
 * symmetry.cpp - the digit premise checked at run time; see symmetry.h.
 *
 * Like the search, the check runs inside the system's own main loop: the
 * clock read at the start of every pass records what the previous pass
 * left and loads the next (state, swap, key). For each sampled state the
 * passes of every key run first on the state as stored, then on each swap
 * of it, compared key by key with the first ones swapped.
 */
#include "symmetry.h"

#include "../sim/harness.h"
#include "../tables/keys.h"
#include "check_backend.h"
#include "monitors/pass.h"
#include "trace_sink.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

/* What one pass left: the system's variables, the observer of the entry, the trace lines' hash. */
struct Outcome {
    SharedSnapshot after{};
    uint32_t observer = 0;
    uint64_t trace = 0;
};

struct Swap {
    int a;
    int b;
};

struct SymmetryRun {
    const SymmetryInput *in = nullptr;
    std::vector<int> keys; /* scenario keys, -1 for none */
    std::vector<Swap> swaps;
    std::vector<int> digitVariables; /* the registry's password digits */
    int keyLevels[10] = {};          /* the registry's levels of the digit keys */

    /* The cursor: the sampled state, the swap (-1: none), the key. */
    size_t sampleAt = 0;
    int swapAt = -1;
    size_t keyAt = 0;
    std::vector<Outcome> unswapped; /* per key, from the state as stored */

    bool passRunning = false;
    SharedSnapshot before{};
    uint32_t beforeObserver = 0;
    uint64_t passes = 0;
};

int swapped(const Swap &swap, int digit)
{
    return digit == swap.a ? swap.b : digit == swap.b ? swap.a : digit;
}

/* The state's variables with the two digit values swapped: password digits and the two keys' levels. */
void swapState(const SymmetryRun &run, const Swap &swap, SharedSnapshot &state)
{
    for (const int v : run.digitVariables) {
        state.values[v] = swapped(swap, state.values[v]);
    }
    const int levelA = state.values[run.keyLevels[swap.a]];
    state.values[run.keyLevels[swap.a]] = state.values[run.keyLevels[swap.b]];
    state.values[run.keyLevels[swap.b]] = levelA;
}

int swappedKey(const Swap &swap, int key)
{
    return key >= 0 && key <= 9 ? swapped(swap, key) : key;
}

const char *keyName(int key)
{
    return key < 0 ? "none" : KEY_TABLE[key].name;
}

/* The sampled state as a person reaches it: the keys from start-up. */
std::string describeState(const Graph &graph, uint32_t state)
{
    std::string keys;
    for (const uint32_t how : storePathTo(graph.store, state)) {
        keys += keys.empty() ? "" : " ";
        keys += keyName(graph.keyOf(how));
    }
    return "state " + std::to_string(state) + " (keys from start-up: " + (keys.empty() ? "none" : keys) + ")";
}

/* A variable's value by its name where it has one (a state, a level), else as a number. */
std::string valueText(int variable, int value)
{
    const char *name = sharedValueName(sharedVariable(variable), value);
    return name != nullptr ? name : std::to_string(value);
}

/* The first difference between the swapped outcome and the outcome of the swapped pass, or "". */
std::string difference(const Outcome &expected, const Outcome &got)
{
    for (int v = 0; v < SHARED_VARIABLE_COUNT; v++) {
        if (expected.after.values[v] != got.after.values[v]) {
            return "it leaves " + std::string(sharedVariable(v).name) + " " + valueText(v, got.after.values[v]) +
                   ", where the pass from the state as stored leaves, swapped, " +
                   valueText(v, expected.after.values[v]);
        }
    }
    if (expected.observer != got.observer) {
        return "it leaves another observer of the entry than the pass from the state as stored";
    }
    if (expected.trace != got.trace) {
        return "its trace lines differ from those of the pass from the state as stored";
    }
    return "";
}

void finishPass(SymmetryRun &run)
{
    Outcome outcome;
    sharedSnapshotTake(outcome.after);
    bool rightFourth = false;
    outcome.observer =
        observeEntry(*run.in->vars, run.before, run.beforeObserver, backendTakenKey(), outcome.after, rightFourth);
    outcome.trace = traceSinkHash();
    run.passes++;
    if (run.swapAt < 0) {
        run.unswapped[run.keyAt] = outcome;
        return;
    }
    const Swap &swap = run.swaps[static_cast<size_t>(run.swapAt)];
    Outcome expected = run.unswapped[run.keyAt];
    swapState(run, swap, expected.after);
    const std::string differs = difference(expected, outcome);
    if (!differs.empty()) {
        const int pressed = run.keys[run.keyAt];
        checkFault("the digit values do not behave alike: from " + run.in->describe(run.sampleAt) +
                   " with the digits " + std::to_string(swap.a) + " and " + std::to_string(swap.b) +
                   " swapped, the pass that takes key " + keyName(swappedKey(swap, pressed)) + " (key " +
                   keyName(pressed) + " before the swap): " + differs);
    }
}

/* The cursor one job on: the next key, the next swap, the next sampled state. */
void advance(SymmetryRun &run)
{
    if (++run.keyAt < run.keys.size()) {
        return;
    }
    run.keyAt = 0;
    if (++run.swapAt < static_cast<int>(run.swaps.size())) {
        return;
    }
    run.swapAt = -1;
    run.sampleAt++;
}

uint32_t symmetryBoundary(void *context)
{
    SymmetryRun &run = *static_cast<SymmetryRun *>(context);
    if (run.passRunning) {
        finishPass(run);
        run.passRunning = false;
        advance(run);
    }
    if (run.sampleAt >= run.in->samples.size()) {
        harnessEnd(0);
    }
    const SymmetrySample &sample = run.in->samples[run.sampleAt];
    run.before = sample.before;
    run.beforeObserver = sample.observer;
    int pressed = run.keys[run.keyAt];
    if (run.swapAt >= 0) {
        const Swap &swap = run.swaps[static_cast<size_t>(run.swapAt)];
        swapState(run, swap, run.before);
        pressed = swappedKey(swap, pressed);
    }
    sharedSnapshotRestore(run.before);
    backendSetMarks(pressed < 0 ? 0 : 1u << pressed);
    traceSinkBeginPass();
    run.passRunning = true;
    return sample.count;
}

} // namespace

SymmetryFigures checkDigitSymmetryOn(const SymmetryInput &in)
{
    SymmetryFigures figures;
    SymmetryRun run;
    run.in = &in;
    for (int a = 0; a < in.digits; a++) {
        for (int b = a + 1; b < in.digits; b++) {
            run.swaps.push_back({a, b});
        }
    }
    if (run.swaps.empty() || in.samples.empty()) {
        return figures;
    }
    for (int v = 0; v < SHARED_VARIABLE_COUNT; v++) {
        if (sharedVariable(v).kind == SHARED_DIGIT) {
            run.digitVariables.push_back(v);
        }
    }
    for (int d = 0; d <= 9; d++) {
        run.keyLevels[d] = sharedVariableFind(("num_" + std::to_string(d)).c_str());
        if (run.keyLevels[d] < 0) {
            checkFault("the registry has no level of the digit key " + std::to_string(d));
        }
    }
    run.keys = searchInputKeys(in.digits);
    run.unswapped.resize(run.keys.size());
    backendRunLoop(symmetryBoundary, &run);
    figures.states = static_cast<uint32_t>(in.samples.size());
    figures.swaps = static_cast<int>(run.swaps.size());
    figures.passes = run.passes;
    return figures;
}

std::vector<uint32_t> symmetrySampled(uint64_t states)
{
    std::vector<uint32_t> sampled;
    const uint64_t taken = std::min<uint64_t>(states, SYMMETRY_SAMPLE);
    for (uint64_t k = 0; k < taken; k++) {
        sampled.push_back(static_cast<uint32_t>(k * states / taken));
    }
    return sampled;
}

SymmetryFigures checkDigitSymmetry(const Graph &graph)
{
    SymmetryInput in;
    in.vars = &graph.vars;
    in.digits = graph.options->digits;
    const std::vector<uint32_t> sampled = symmetrySampled(graph.states());
    for (const uint32_t s : sampled) {
        SymmetrySample sample;
        stateUnpack(graph.store.states[s], graph.store.count[s], sample.before);
        sample.observer = stateBitsGet(graph.store.states[s], graph.observerOffset, OBSERVER_BITS);
        /* As the search runs it: the first pass at the start count, every other a period after its state's. */
        sample.count = s == 0 ? graph.options->start : graph.store.count[s] + graph.options->periods[0];
        in.samples.push_back(sample);
    }
    in.describe = [&graph, &sampled](size_t at) { return describeState(graph, sampled[at]); };
    return checkDigitSymmetryOn(in);
}
