/*
 * search.cpp - a whole check: the input-code search, then each selected
 * property's monitor (as the table names it), the verdicts collected into
 * the report; see search.h and docs/checker.md.
 */
#include "search.h"

#include "../tables/exit_status.h"
#include "check_backend.h"
#include "digit_alike.h"
#include "explore.h"
#include "keystrokes.h"
#include "monitors/product.h"
#include "progress.h"
#include "properties.h"
#include "requirements/builtin.h"
#include "requirements/observer.h"
#include "requirements/props.h"
#include "symmetry.h"
#include "timed.h"
#include "trace.h"

namespace {

bool selected(const CheckOptions &options, int property)
{
    return (options.selected & propertyBit(property)) != 0;
}

/* The property's verdict is needed: selected, or property 1 for property 2 (which reduces to it). */
bool needed(const CheckOptions &options, int property)
{
    return selected(options, property) ||
           (property == P_OPENS_ONLY_BY_RIGHT && selected(options, P_OPENS_ONLY_BY_TYPED_PASSWORD));
}

/* A built-in property needed that lock.req decides. */
bool selectsBuiltinRequirements(const CheckOptions &options)
{
    for (int p = 0; p < PROPERTY_COUNT; p++) {
        if (needed(options, p) && decidedByRequirements(p)) {
            return true;
        }
    }
    return false;
}

/* lock.req's requirements when a needed built-in property is decided from them; false with a message. */
bool readLockReq(const CheckOptions &options, std::vector<Requirement> &lockReq, std::string &error)
{
    if (selectsBuiltinRequirements(options)) {
        const std::vector<Requirement> *read = builtinRequirements(error);
        if (read == nullptr) {
            return false;
        }
        lockReq = *read;
    }
    return true;
}

/* A requirement of the options (lock.req's promises, the files') is to be decided. */
bool selectsRequirements(const CheckOptions &options)
{
    for (const Requirement &requirement : options.requirements) {
        if (requirement.selected) {
            return true;
        }
    }
    return false;
}

/*
 * The monitor of the product and the requirements' observers read every
 * edge of the graph: kept for up to four digits, or for any number where the
 * search keeps one state per class of renamings.
 */
bool needsFullEdges(const CheckOptions &options, bool reduced)
{
    return (options.digits <= 4 || reduced) && (selected(options, P_REVEALS_ONLY_AT_FOURTH) ||
                                                selectsBuiltinRequirements(options) || selectsRequirements(options));
}

/* Above this many stored states their classes of digit renamings are not counted (16 bytes a state more). */
const uint32_t MOST_STATES_CLASSED = 8u << 20;

/*
 * A property read on the graph's edges, where they are not kept: every state
 * kept over more than four digit values. Two digit values do not stand for
 * more by the scanned premise alone (a typed digit compared with stored
 * digits other than its own position's passes the scan), so the property is
 * left not checked, never passed on their word.
 */
PropertyResult notDecidedWithoutEdges(const Graph &graph)
{
    PropertyResult result;
    result.verdict = VERDICT_NOT_CHECKED;
    result.where = "states";
    result.note = "not decided over " + std::to_string(graph.options->digits) +
                  " digit values with every state kept (their edges are not kept above four): --digits 4, "
                  "or one state per class of renamings, decides it";
    return result;
}

/* Where the requirements of one built-in property lie in the list decided together. */
struct BuiltinSpan {
    int property;
    size_t begin, end;
};

/*
 * A built-in property that lock.req states, from its requirements; above
 * four digits, where every state is kept, the graph keeps only the idle
 * edges, and it is left not checked, as the product is. False when its requirements go into
 * the list to decide (span says where).
 */
bool builtinAtOnce(const Graph &graph, const std::vector<Requirement> &lockReq, int property,
                   std::vector<const Requirement *> &list, BuiltinSpan &span, CheckReport &report)
{
    PropertyResult &result = report.properties[property];
    if (!graph.fullEdges) {
        result = notDecidedWithoutEdges(graph);
        return true;
    }
    span = BuiltinSpan{property, list.size(), 0};
    std::string missing;
    if (!builtinRequirementsOf(lockReq, property, list, missing)) {
        list.resize(span.begin);
        result = lockReqLacks(missing);
        return true;
    }
    span.end = list.size();
    return false;
}

/*
 * Every requirement decided on the stored graph, together (those read pass
 * by pass in one sweep of its edges): lock.req's for the built-in properties
 * needed, then the selected ones of the options (lock.req's promises and the
 * files'), each of these reported in its place.
 */
void decideRequirementsOnGraph(const Graph &graph, const std::vector<Requirement> &lockReq, CheckReport &report)
{
    std::vector<const Requirement *> list;
    std::vector<BuiltinSpan> spans;
    for (int p = 0; p < PROPERTY_COUNT; p++) {
        BuiltinSpan span{};
        if (needed(*graph.options, p) && decidedByRequirements(p) &&
            !builtinAtOnce(graph, lockReq, p, list, span, report)) {
            spans.push_back(span);
        }
    }
    const size_t ownFrom = list.size();
    for (const Requirement &requirement : graph.options->requirements) {
        if (requirement.selected) {
            list.push_back(&requirement);
        }
    }
    std::vector<PropertyResult> results;
    checkRequirements(graph, list, results);
    for (const BuiltinSpan &span : spans) {
        report.properties[span.property] =
            combineBuiltin(std::vector<PropertyResult>(results.begin() + static_cast<std::ptrdiff_t>(span.begin),
                                                       results.begin() + static_cast<std::ptrdiff_t>(span.end)));
    }
    report.requirements.clear();
    size_t at = ownFrom;
    for (const Requirement &requirement : graph.options->requirements) {
        /* --property named others: reported as skipped, as a built-in left out is. */
        PropertyResult skipped;
        skipped.verdict = VERDICT_SKIPPED;
        report.requirements.push_back(requirement.selected ? results[at++] : skipped);
    }
}

/* The verdicts decided on the stored graph, each by lock.req's requirements or the monitor its row names. */
void decideOnGraph(Graph &graph, const std::vector<Requirement> &lockReq, Progress &progress, CheckReport &report)
{
    for (int p = 0; p < PROPERTY_COUNT; p++) {
        const PropertyRow &row = propertyRow(p);
        PropertyResult &result = report.properties[p];
        if (!needed(*graph.options, p)) {
            continue;
        }
        if (decidedByRequirements(p)) {
            continue; /* below */
        }
        switch (row.kind) {
        case MONITOR_PRODUCT:
            if (graph.fullEdges) {
                result = checkRevealsOnlyAtFourth(graph, progress, report.pairs);
            }
            break;
        default:
            break;
        }
        if (row.kind == MONITOR_PRODUCT && !graph.fullEdges) {
            result = notDecidedWithoutEdges(graph);
        }
    }
    /* After the pair search, which needs the most memory: what the walks let go of stays with the process. */
    if (graph.fullEdges) {
        graphReadablePrepare(graph);
    }
    decideRequirementsOnGraph(graph, lockReq, report);
    progressEnd(progress);
}

/* Where property 1 broke: the last pass of its counterexample (decided from lock.req). */
PassFindings::First openingFound(const Graph &graph, const CheckReport &report)
{
    const PropertyResult &opens = report.properties[P_OPENS_ONLY_BY_RIGHT];
    PassFindings::First first;
    first.found = opens.verdict == VERDICT_VIOLATED && !opens.runs.empty() &&
                  graphLastPass(graph, opens.runs.front(), first.source, first.how);
    return first;
}

/* Property 2, under the key model; the sampled model's own search no longer needs the graph's states. */
void decideTyping(Graph &graph, Progress &progress, CheckReport &report)
{
    PropertyResult &result = report.properties[P_OPENS_ONLY_BY_TYPED_PASSWORD];
    const int keys = graph.options->keys;
    const PassFindings::First opening = openingFound(graph, report);
    if ((propertyRow(P_OPENS_ONLY_BY_TYPED_PASSWORD).keyModels & (1u << keys)) == 0) {
        result.verdict = VERDICT_NOT_CHECKED;
        result.where = "keystroke states";
    } else if (keys == KEYS_QUEUED) {
        result = checkQueued(graph, report.properties[P_OPENS_ONLY_BY_RIGHT], opening);
    } else {
        /* A new way of opening is property 1's, found on the graph before its states are let go. */
        CounterRun newWay;
        const bool opensNewWay = report.properties[P_OPENS_ONLY_BY_RIGHT].verdict == VERDICT_VIOLATED &&
                                 keypadOpeningRun(graph, opening, newWay);
        graph.store = Store();
        graph.edgeTarget = std::vector<uint32_t>();
        graph.edgeTrace = std::vector<uint8_t>();
        KeystrokeCounts counts;
        result = checkSampled(graph, progress, counts, opensNewWay ? &newWay : nullptr);
        report.keystrokeStates = counts.states;
        report.keystrokeTransitions = counts.transitions;
    }
}

/*
 * A property not selected by --property, or not asked under the key model
 * (property 2 under --keys none), is reported skipped, whatever found it: the
 * user left it out, so it neither holds nor stays unproven.
 */
void markSkipped(const CheckOptions &options, CheckReport &report)
{
    for (int p = 0; p < PROPERTY_COUNT; p++) {
        const bool asked = (propertyRow(p).keyModels & (1u << options.keys)) != 0;
        if (!selected(options, p) || !asked) {
            report.properties[p] = PropertyResult();
            report.properties[p].verdict = VERDICT_SKIPPED;
            if (selected(options, p)) {
                report.properties[p].note = "--keys none: no key model to check it under";
            }
        }
    }
}

void runSearches(const CheckOptions &options, CheckReport &report)
{
    if (!options.spacing.empty()) {
        runTimedCheck(options, report);
        markSkipped(options, report);
        return;
    }
    std::vector<Requirement> lockReq;
    if (!readLockReq(options, lockReq, report.error)) {
        return;
    }
    Progress progress = progressStart(options.progress);
    Graph graph;
    if (!graphPrepare(graph, options, report.error)) {
        return;
    }
    graph.reduced = searchKeepsClasses(options, lockReq, report.digitsNamedBy);
    graph.fullEdges = needsFullEdges(options, graph.reduced);
    exploreInputCodes(graph, progress);
    report.searchSeconds = secondsNow() - progress.startSeconds;
    if (!options.noSymmetry) {
        const SymmetryFigures symmetry = checkDigitSymmetry(graph);
        report.symmetryStates = symmetry.states;
        report.symmetrySwaps = symmetry.swaps;
        report.symmetryPasses = symmetry.passes;
    }
    report.reduced = graph.reduced;
    if (graph.states() <= MOST_STATES_CLASSED) {
        report.digitClasses = countDigitClasses(graph.store.states, graph.digitLayout);
    }
    report.states = graph.states();
    report.transitions = graph.transitions;
    report.storeBytes = storeBytes(graph.store);

    decideOnGraph(graph, lockReq, progress, report);
    report.peakBytes = peakBytes();
    if (selected(options, P_OPENS_ONLY_BY_TYPED_PASSWORD)) {
        decideTyping(graph, progress, report);
    }
    markSkipped(options, report);
    report.seconds = secondsNow() - progress.startSeconds;
    const uint64_t peak = peakBytes();
    if (peak > report.peakBytes) {
        report.peakBytes = peak;
    }
}

} // namespace

bool chooseDefaultDigits(CheckOptions &options, std::string &error)
{
    if (options.digitsGiven) {
        return true;
    }
    options.digits = DIGITS_EVERY_STATE;
    if (options.keys == KEYS_SAMPLED || options.noSymmetry) {
        return true;
    }
    /* lock.req as the explicit search reads it; the timed search reads it for fewer properties, never more. */
    std::vector<Requirement> lockReq;
    if (!readLockReq(options, lockReq, error)) {
        return false;
    }
    CheckOptions all = options;
    all.digits = DIGITS_ALL;
    if (searchKeepsClasses(all, lockReq, options.digitsNamedBy)) {
        options.digits = DIGITS_ALL;
    }
    return true;
}

void runCheck(const CheckOptions &options, CheckReport &report)
{
    try {
        runSearches(options, report);
    } catch (const CheckFault &fault) {
        report.error = fault.what();
    }
}

bool propertyFails(const CheckReport &report, int property, bool strict)
{
    const int verdict = report.properties[property].verdict;
    return verdict == VERDICT_VIOLATED || (strict && verdict == VERDICT_KNOWN_LIMIT);
}

int checkExitStatus(const CheckReport &report, bool strict)
{
    bool unproven = false;
    for (int p = 0; p < PROPERTY_COUNT; p++) {
        if (propertyFails(report, p, strict)) {
            return EXIT_STATUS_FAILED;
        }
        unproven = unproven || report.properties[p].verdict == VERDICT_NOT_CHECKED;
    }
    for (const PropertyResult &result : report.requirements) {
        if (result.verdict == VERDICT_VIOLATED) {
            return EXIT_STATUS_FAILED;
        }
        unproven = unproven || result.verdict == VERDICT_NOT_CHECKED;
    }
    return unproven ? EXIT_STATUS_UNPROVEN : EXIT_STATUS_PASSED;
}
