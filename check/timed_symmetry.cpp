/*
 * timed_symmetry.cpp - the digit premise checked at run time on the timed
 * search's states; see timed_symmetry.h.
 */
#include "timed_symmetry.h"

#include "../tables/keys.h"

#include <string>
#include <vector>

namespace {

/* The symbolic state as a person reaches it: the keys from start-up, by the search's first way there. */
std::string describeNode(const TimedTrace &trace, const ZoneStore &store, uint32_t node)
{
    std::vector<int> keys;
    // Walks parent links from the node up to the root; the root has no incoming input, so a root
    // node yields no keys and reads "none".
    for (uint32_t at = node; store.nodes[at].parent != NO_NODE; at = store.nodes[at].parent) {
        keys.push_back(trace.inputKeys[static_cast<size_t>(viaInput(store.nodes[at].via))]);
    }
    std::string text;
    // Keys were collected from the node back towards the root, so reading them in reverse gives
    // them in start-up order.
    for (auto pressed = keys.rbegin(); pressed != keys.rend(); ++pressed) {
        text += text.empty() ? "" : " ";
        text += *pressed < 0 ? "none" : KEY_TABLE[*pressed].name;
    }
    return "symbolic state " + std::to_string(node) + " (keys from start-up: " + (text.empty() ? "none" : text) + ")";
}

} // namespace

SymmetryFigures checkTimedDigitSymmetry(const TimedPassContext &context, const ZoneStore &store)
{
    const TimedTrace &trace = *context.trace;
    SymmetryInput in;
    in.vars = &trace.vars;
    in.digits = trace.options->digits;
    std::vector<uint32_t> tried;
    std::vector<TimedPart> parts;
    // A sampled node is added to tried only when it yields a sample, so tried[i] stays the node of
    // in.samples[i].
    for (const uint32_t node : symmetrySampled(store.nodes.size())) {
        const PassStart start = timedPassStart(context, store.nodes[node].q);
        Dbm set;
        zoneStoreSet(store, node, set);
        // Only the first spacing range is advanced; a set with no non-empty part there is skipped.
        timedParts(set, start.running, std::vector<SpacingRange>{trace.options->spacing.front()}, parts);
        if (parts.empty()) {
            continue;
        }
        int32_t point[ZONE_SIZE];
        dbmPoint(parts.front().set, false, 1, point);
        SymmetrySample sample;
        sample.before = timedPassVariables(context, start, point, ORDINARY_COUNT);
        sample.observer = start.ghost;
        sample.count = ORDINARY_COUNT;
        in.samples.push_back(sample);
        tried.push_back(node);
    }
    // The lambda captures locals by reference, which is valid only because checkDigitSymmetryOn
    // runs before this function returns.
    in.describe = [&trace, &store, &tried](size_t at) { return describeNode(trace, store, tried[at]); };
    return checkDigitSymmetryOn(in);
}
