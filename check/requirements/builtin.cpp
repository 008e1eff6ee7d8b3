/*
 * builtin.cpp - the built-in properties decided from lock.req; see builtin.h.
 */
#include "builtin.h"

#include "../properties.h"
#include "observer.h"
#include "parse.h"

// Passed to the parser as the file name, so requirement.file and parse errors say "lock.req".
const char LOCK_REQ_NAME[] = "lock.req";

// Parses once on the first call; every later call gives the same list, or null with the same
// error.
const std::vector<Requirement> *builtinRequirements(std::string &error)
{
    static std::vector<Requirement> requirements;
    static std::string parseError;
    static bool parsed = false;
    if (!parsed) {
        parsed = true;
        if (!parseRequirements(LOCK_REQ_TEXT, LOCK_REQ_NAME, {}, requirements, parseError)) {
            // A refused text leaves an empty list rather than the part parsed before the error.
            requirements.clear();
        }
    }
    error = parseError;
    return parseError.empty() ? &requirements : nullptr;
}

bool decidedByRequirements(int property)
{
    // The row's list ends at its first null, so a null first entry means the property is decided
    // another way.
    return propertyRow(property).requirements[0] != nullptr;
}

/* The steps of a violation's first counterexample (the shorter breaks first). */
size_t runLength(const PropertyResult &result)
{
    // 0 for a result without runs, so such a result wins the shortest-run tie-break.
    return result.runs.empty() ? 0 : result.runs.front().steps.size();
}

bool builtinRequirementsOf(const std::vector<Requirement> &lockReq, int property,
                           std::vector<const Requirement *> &list, std::string &missing)
{
    // The row's names end at the first null entry.
    for (const char *const name : propertyRow(property).requirements) {
        if (name == nullptr) {
            break;
        }
        const Requirement *requirement = nullptr;
        for (const Requirement &candidate : lockReq) {
            // Every candidate is compared, so when lock.req states a name twice the last one wins.
            requirement = candidate.name == name ? &candidate : requirement;
        }
        if (requirement == nullptr) {
            // The first missing name stops the walk; requirements already appended stay in list.
            missing = name;
            return false;
        }
        list.push_back(requirement);
    }
    return true;
}

PropertyResult lockReqLacks(const std::string &name)
{
    PropertyResult result;
    result.verdict = VERDICT_NOT_CHECKED;
    result.where = "passes";
    result.note = "lock.req states no requirement '" + name + "'";
    return result;
}

// The place comes from the last result; broken results are ranked so [KNOWN_LIMIT 3 steps,
// VIOLATED 7, VIOLATED 5] yields the 5-step violation, a violation always beating other broken
// verdicts.
PropertyResult combineBuiltin(const std::vector<PropertyResult> &results)
{
    PropertyResult combined;
    combined.where = "passes";
    PropertyResult broken;
    bool anyBroken = false;
    bool allVacuous = true;
    uint64_t checked = 0;
    for (const PropertyResult &one : results) {
        checked += one.checked;
        combined.where = one.where;
        // The first vacuous result's never-met text and note are kept.
        if (one.verdict == VERDICT_VACUOUS) {
            combined.neverMet = combined.neverMet.empty() ? one.neverMet : combined.neverMet;
            combined.note = combined.note.empty() ? one.note : combined.note;
        } else if (one.verdict == VERDICT_HOLDS) {
            allVacuous = false;
        } else if (!anyBroken || (one.verdict == VERDICT_VIOLATED && broken.verdict != VERDICT_VIOLATED) ||
                   (one.verdict == broken.verdict && runLength(one) < runLength(broken))) {
            /* Of several broken, the violation with the shortest run, as the search finds it first. */
            anyBroken = true;
            broken = one;
        }
    }
    if (anyBroken) {
        // A broken verdict carries the checked count of all requirements, not only its own.
        broken.checked = checked;
        return broken;
    }
    /* A property holds vacuously only when every one of its requirements does. */
    combined.verdict = allVacuous ? VERDICT_VACUOUS : VERDICT_HOLDS;
    if (!allVacuous) {
        // Once any requirement holds, the vacuous ones' explanations no longer apply and are
        // dropped.
        combined.neverMet.clear();
        combined.note.clear();
    }
    combined.checked = checked;
    return combined;
}

/* Some property's row names the requirement: it decides that property, and is no promise of its own. */
bool decidesBuiltin(const std::string &name)
{
    for (int p = 0; p < PROPERTY_COUNT; p++) {
        for (const char *const decides : propertyRow(p).requirements) {
            if (decides != nullptr && name == decides) {
                return true;
            }
        }
    }
    return false;
}

// Keeps, in lock.req's order, each requirement that no property row names.
std::vector<Requirement> lockPromises(const std::vector<Requirement> &lockReq)
{
    std::vector<Requirement> promises;
    for (const Requirement &requirement : lockReq) {
        if (!decidesBuiltin(requirement.name)) {
            promises.push_back(requirement);
        }
    }
    return promises;
}
