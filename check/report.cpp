/*
 * report.cpp - the checker's report and its counterexample scenarios; see
 * report.h.
 */
#include "report.h"

#include "../platform/output_file.h"
#include "../sim/registry.h"
#include "../sim/scenario.h"
#include "digit_scan.h"
#include "properties.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Maps each verdict constant to the word the table and the JSON print for it; any other value,
// VERDICT_NOT_CHECKED among them, falls to "not checked", and a violation alone is printed in
// capitals.
const char *verdictName(int verdict)
{
    switch (verdict) {
    case VERDICT_HOLDS:
        return "holds";
    case VERDICT_VIOLATED:
        return "VIOLATED";
    case VERDICT_KNOWN_LIMIT:
        return "known limit";
    case VERDICT_SKIPPED:
        return "skipped";
    case VERDICT_VACUOUS:
        return "holds vacuously";
    default:
        return "not checked";
    }
}

std::string jsonString(const std::string &text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Decimal megabytes with one decimal place: 2,500,000 bytes give "2.5 MB".
std::string megabytes(uint64_t bytes)
{
    char text[32];
    snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

/* Creates the folder and any missing folders above it. */
bool makeFolders(const std::string &path, std::string &error)
{
    // Each '/' after the first character, and the end of the path, marks a prefix to create, so
    // "out/a/b" makes "out", "out/a" and "out/a/b" in that order; starting at 1 keeps the lone "/"
    // of an absolute path from being tried as an empty prefix, and an empty path makes nothing and
    // succeeds.
    for (size_t at = 1; at <= path.size(); at++) {
        if (at < path.size() && path[at] != '/') {
            continue;
        }
        const std::string prefix = path.substr(0, at);
        // An existing prefix (EEXIST) counts as made even when it is a file; callers that need a
        // folder stat the path afterwards.
        if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
            error = prefix + ": cannot create: " + strerror(errno);
            return false;
        }
    }
    return true;
}

} // namespace

bool prepareOutFolder(const std::string &path, bool create, std::string &error)
{
    struct stat status;
    // Only when nothing may be created and the path cannot be stat'ed; an existing path, or
    // create, goes on to the folder checks below.
    if (!create && stat(path.c_str(), &status) != 0) {
        /* Made when a counterexample is written: the folder it goes in must take it. */
        const size_t slash = path.find_last_of('/');
        // The parent is what remains before the last slash: "out" gives ".", "/out" gives "/", and
        // "a/b/out" gives "a/b".
        const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        // A missing path passes if its parent can be written and entered, since the folder is made
        // only when a counterexample is written.
        if (errno == ENOENT && access(parent.c_str(), W_OK | X_OK) == 0) {
            return true;
        }
        // errno may now be the one access() set on the parent; either way an ENOENT is reported as
        // EACCES, while other errors such as ENOTDIR keep their own message.
        error = path + ": cannot create: " + strerror(errno == ENOENT ? EACCES : errno);
        return false;
    }
    // When the path already exists, every mkdir here ends in EEXIST and nothing is made.
    if (!makeFolders(path, error)) {
        return false;
    }
    // Checked again because makeFolders accepts an existing file of that name.
    if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        error = path + ": cannot create: it is not a folder";
        return false;
    }
    // Both are needed: write to create the scenario files, and search to reach them.
    if (access(path.c_str(), W_OK | X_OK) != 0) {
        error = path + ": cannot write in it: " + strerror(errno);
        return false;
    }
    return true;
}

namespace {

/* A counterexample's scenario under its heading: what it is of, and what that says. */
std::string scenarioText(const CheckOptions &options, const std::string &heading, const std::string &says,
                         const CounterRun &run, int runNumber, int runCount)
{
    // Builds the scenario in this order: two comment lines, the start, one block of taps and a
    // pass per step with period lines between, then the expect or a comment saying there is none.
    std::string text = "# doorlock-check: counterexample of " + heading;
    if (runCount > 1) {
        // The run number appears only when the property has several runs, as in "run 2 of 3".
        text += ", run " + std::to_string(runNumber) + " of " + std::to_string(runCount);
    }
    text += "\n# " + says + "\n";
    // A negative run.start means the run has no start of its own, so the option's start is written
    // instead.
    text += "start " + std::to_string(run.start >= 0 ? static_cast<uint64_t>(run.start) : options.start) + "\n";
    uint32_t period = DEFAULT_PERIOD_MS; /* what a scenario starts with */
    for (size_t i = 0; i < run.steps.size(); i++) {
        const CounterStep &step = run.steps[i];
        // A period line is written only where a step after the first differs from the period in
        // force; if steps 0 and 1 are at DEFAULT_PERIOD_MS and step 2 is at another, a single
        // period line comes before step 2's taps.
        if (i > 0 && step.period != period) {
            period = step.period;
            text += "period " + std::to_string(period) + "\n";
        }
        // Every key of one step is tapped before that step's single pass.
        for (int key : step.keys) {
            text += "tap ";
            text += scenarioKeyName(key);
            text += "\n";
        }
        text += "pass\n";
    }
    if (!run.expectName.empty()) {
        // The value is written by its name when the shared variable is known and names that value,
        // otherwise as a number.
        const int variable = sharedVariableFind(run.expectName.c_str());
        const char *valueName = variable >= 0 ? sharedValueName(sharedVariable(variable), run.expectValue) : nullptr;
        text += "# The property breaks in the last pass: this expect fails there.\n";
        text += "expect " + run.expectName + " " +
                (valueName != nullptr ? valueName : std::to_string(run.expectValue)) + "\n";
    } else {
        text += "# No expect can show this break: see the checker's report.\n";
    }
    return text;
}

/* Writes one counterexample whole (a temporary file, then renamed); false with a message. */
bool writeScenarioFile(const std::string &path, const std::string &text, std::string &error)
{
    // One OutputFile is reused by every call, each call opening, writing and closing it before
    // returning.
    static OutputFile file;
    const int opened = outputOpen(file, path.c_str(), false);
    if (opened != 0) {
        error = path + ": cannot create: " + strerror(opened);
        return false;
    }
    const int written = outputWrite(file, text.data(), text.size());
    if (written != 0) {
        // A failed write discards the file instead of closing it.
        outputDiscard(file);
        error = path + ": cannot write: " + strerror(written);
        return false;
    }
    const int closed = outputClose(file);
    if (closed != 0) {
        error = path + ": cannot write: " + strerror(closed);
        return false;
    }
    return true;
}

/* Each requirement's counterexample, as NAME.scn beside the properties' ones. */
bool writeRequirementCounterexamples(const CheckOptions &options, CheckReport &report, bool &madeDirectory,
                                     std::string &error)
{
    // One empty list per requirement, so requirementFiles stays indexed like report.requirements
    // even for requirements without counterexamples.
    report.requirementFiles.assign(report.requirements.size(), std::vector<std::string>());
    for (size_t i = 0; i < report.requirements.size(); i++) {
        // options.requirements is read at the same index as report.requirements: the two lists are
        // taken to be parallel.
        const Requirement &requirement = options.requirements[i];
        for (const CounterRun &run : report.requirements[i].runs) {
            // The folder is made at the first counterexample only, and the shared flag keeps it
            // from being made again after the properties' files.
            if (!madeDirectory && !makeFolders(options.outDir, error)) {
                return false;
            }
            madeDirectory = true;
            const std::string path = options.outDir + "/" + requirement.name + ".scn";
            // The heading names the requirement with its file and line, as in "NAME (file:line)".
            const std::string heading =
                requirement.name + " (" + requirement.file + ":" + std::to_string(requirement.line) + ")";
            if (!writeScenarioFile(path, scenarioText(options, heading, requirement.sentence, run, 1, 1), error)) {
                return false;
            }
            report.requirementFiles[i].push_back(path);
        }
    }
    return true;
}

} // namespace

// A property's scenario is headed by its name and explained by its sentence from the property
// table.
std::string counterexampleScenario(const CheckOptions &options, int property, const CounterRun &run, int runNumber,
                                   int runCount)
{
    return scenarioText(options, propertyName(property), propertySentence(property), run, runNumber, runCount);
}

bool writeCounterexamples(const CheckOptions &options, CheckReport &report,
                          std::vector<std::string> (&files)[PROPERTY_COUNT], std::string &error)
{
    // Stays false when no property and no requirement has a run, and then no folder is made at
    // all.
    bool madeDirectory = false;
    for (int p = 0; p < PROPERTY_COUNT; p++) {
        const PropertyResult &result = report.properties[p];
        const int runs = static_cast<int>(result.runs.size());
        for (int r = 0; r < runs; r++) {
            if (!madeDirectory) {
                if (!makeFolders(options.outDir, error)) {
                    return false;
                }
                madeDirectory = true;
            }
            // A property with one run writes NAME.scn, and one with three writes NAME.run1.scn,
            // NAME.run2.scn and NAME.run3.scn.
            std::string path = options.outDir + "/" + propertyName(p);
            if (runs > 1) {
                path += ".run" + std::to_string(r + 1);
            }
            path += ".scn";
            const std::string text =
                counterexampleScenario(options, p, result.runs[static_cast<size_t>(r)], r + 1, runs);
            if (!writeScenarioFile(path, text, error)) {
                return false;
            }
            // The paths are appended to the caller's lists, which are not cleared here.
            files[p].push_back(path);
        }
    }
    // Requirements are written after every property, sharing madeDirectory.
    return writeRequirementCounterexamples(options, report, madeDirectory, error);
}

namespace {

/* The requirements read from files, each with where it is written. */
void printRequirements(FILE *out, const CheckOptions &options, const CheckReport &report)
{
    // Without requirements not even the header line is printed.
    if (report.requirements.empty()) {
        return;
    }
    /* Numbered on from the built-in properties, each with the file and line it is written at. */
    fprintf(out, "%2s %-30s %-14s %s\n", "#", "requirement", "verdict", "checked in");
    for (size_t i = 0; i < report.requirements.size(); i++) {
        const PropertyResult &result = report.requirements[i];
        const Requirement &requirement = options.requirements[i];
        // The number goes on from the properties: the requirement at index i is shown as
        // PROPERTY_COUNT + 1 + i.
        fprintf(out, "%2d %-30s %-14s %llu %s (%s:%d)\n", PROPERTY_COUNT + 1 + static_cast<int>(i),
                requirement.name.c_str(), verdictName(result.verdict), static_cast<unsigned long long>(result.checked),
                result.where.c_str(), requirement.file.c_str(), requirement.line);
        // A note is printed for every verdict but holds, so vacuous, violated and other notes
        // appear.
        if (!result.note.empty() && result.verdict != VERDICT_HOLDS) {
            fprintf(out, "    %s\n", result.note.c_str());
        }
        // requirementFiles is filled only by writeCounterexamples; when that did not run the list
        // is shorter, and no file lines are printed.
        if (i < report.requirementFiles.size()) {
            for (const std::string &file : report.requirementFiles[i]) {
                fprintf(out, "    counterexample: %s\n", file.c_str());
            }
        }
    }
}

/* The requirements in the JSON report. */
void printRequirementsJson(FILE *out, const CheckOptions &options, const CheckReport &report)
{
    // Each object is led by a comma (for all but the first) and a newline, so the array is valid
    // JSON for any count.
    fputs("  \"requirements\": [", out);
    for (size_t i = 0; i < report.requirements.size(); i++) {
        const PropertyResult &result = report.requirements[i];
        const Requirement &requirement = options.requirements[i];
        fprintf(out,
                "%s\n    {\"name\": %s, \"file\": %s, \"line\": %d, \"verdict\": \"%s\", \"checked\": %llu, "
                "\"in\": %s, \"note\": %s, \"never_met\": %s, \"counterexamples\": [",
                i > 0 ? "," : "", jsonString(requirement.name).c_str(), jsonString(requirement.file).c_str(),
                requirement.line, verdictName(result.verdict), static_cast<unsigned long long>(result.checked),
                jsonString(result.where).c_str(), jsonString(result.note).c_str(), jsonString(result.neverMet).c_str());
        if (i < report.requirementFiles.size()) {
            for (size_t f = 0; f < report.requirementFiles[i].size(); f++) {
                fprintf(out, "%s%s", f > 0 ? ", " : "", jsonString(report.requirementFiles[i][f]).c_str());
            }
        }
        fputs("]}", out);
    }
    // An empty list closes as "[]," on the same line, a filled one with "]," on a line of its own;
    // the trailing comma lets the later keys follow.
    fputs(report.requirements.empty() ? "],\n" : "\n  ],\n", out);
}

/* The run-time check's extent: "N states under M swaps of digit values". */
std::string swapsChecked(const CheckReport &report)
{
    // Gives, for example, "1200 states under 45 swaps of digit values".
    return std::to_string(report.symmetryStates) + " states under " + std::to_string(report.symmetrySwaps) +
           " swaps of digit values";
}

/* What the run-time check of the digit values did, after "...premise scanned in the build". */
std::string renamingsChecked(const CheckOptions &options, const CheckReport &report)
{
    if (options.noSymmetry) {
        return " and, under --no-symmetry, not checked at run time";
    }
    return " and checked on " + swapsChecked(report);
}

/* With the scan's refusal: what alone checks the digit values not searched. */
std::string renamingsAlone(const CheckOptions &options, const CheckReport &report)
{
    if (options.noSymmetry) {
        return "under --no-symmetry nothing checks the other digits";
    }
    return "the other digits rest on the run-time check alone (" + swapsChecked(report) + ")";
}

/*
 * The line on what the digit keys cover: the digit values searched, and
 * that the others are not searched (the digit argument that two stand for
 * ten rests on more than the scanned premise: a typed digit compared with
 * two stored ones is renaming-invariant, yet needs a third value to show),
 * with the premise scanned in this checker's build (DIGIT_SCAN), or that
 * the verdicts cover the searched
 * values only (the scan refused a line of this checker's sources). With all
 * ten values searched, the premise is what lets the search keep one state
 * per class of renamings.
 */
std::string digitCoverage(const CheckOptions &options, const CheckReport &report)
{
    // Builds the coverage line in four cases: scan holds; scan refused with all ten values and
    // every state kept; refused with all ten and states reduced; refused with fewer values.
    const bool all = options.digits >= 10;
    // Only a partial search says why its digit count was chosen, when a requirement naming a digit
    // value set it.
    const std::string fellBack = options.digitsNamedBy.empty()
                                     ? std::string()
                                     : ", by default as the requirement " + options.digitsNamedBy +
                                           " names a digit value (all ten would keep every state)";
    // With --digits 4 this reads "checked for passwords over 4 digit values (0 to 3)".
    const std::string searched = all ? std::string("checked for all 10,000 passwords (all 10 digit values)")
                                     : "checked for passwords over " + std::to_string(options.digits) +
                                           " digit values (0 to " + std::to_string(options.digits - 1) + ")" + fellBack;
    if (DIGIT_SCAN.verdict == DIGIT_SCAN_HOLDS) {
        return searched +
               (all ? ", the renaming's premise scanned in the build"
                    : "; the other digits are not searched (two stand for ten only where each typed digit meets "
                      "the stored digit at its own position alone, which the build's scan does not check: --digits 10 "
                      "searches them all), the renaming's premise scanned in the build") +
               renamingsChecked(options, report);
    }
    const std::string refused = searched + "; the premise scan refuses " + DIGIT_SCAN.refusal;
    // All ten values searched with every state kept: no renaming is relied on, so the refusal
    // costs nothing.
    if (all && !report.reduced) {
        return refused + ": every state was kept, so these verdicts need no renaming";
    }
    if (all) {
        return refused + ": the states kept one per class of renamings rest on the run-time check alone (" +
               swapsChecked(report) + ")";
    }
    // Fewer values with the scan refused: the verdicts cover the searched values only.
    return refused + ": these verdicts cover the searched digit values only, and " + renamingsAlone(options, report);
}

/* Whether the search kept one state per class of digit renamings, and why not where a requirement said. */
void printStatesKept(FILE *out, const CheckReport &report)
{
    // Prints at most one line: reduced, else every state kept with classes counted, else every
    // state kept because a requirement names a digit; with none of these nothing is printed.
    if (report.reduced) {
        fputs("states kept one per class of renamings of digit values (--no-symmetry keeps every state)\n", out);
    } else if (report.digitClasses > 0 && report.digitsNamedBy.empty()) {
        fprintf(out, "every state kept: %llu classes of renamings of digit values among them\n",
                static_cast<unsigned long long>(report.digitClasses));
    } else if (!report.digitsNamedBy.empty()) {
        fprintf(out, "every state kept: the requirement %s names a digit value\n", report.digitsNamedBy.c_str());
    }
}

} // namespace

void printReport(FILE *out, const CheckOptions &options, const CheckReport &report,
                 const std::vector<std::string> (&files)[PROPERTY_COUNT])
{
    fprintf(out, "%2s %-30s %-14s %s\n", "#", "property", "verdict", "checked in");
    for (int p = 0; p < PROPERTY_COUNT; p++) {
        const PropertyResult &result = report.properties[p];
        // A skipped property shows no count or place, and its note is shown whatever it says.
        if (result.verdict == VERDICT_SKIPPED) {
            fprintf(out, "%2d %-30s %s\n", propertyRow(p).number, propertyName(p), verdictName(result.verdict));
            if (!result.note.empty()) {
                fprintf(out, "    %s\n", result.note.c_str());
            }
            continue;
        }
        fprintf(out, "%2d %-30s %-14s %llu %s\n", propertyRow(p).number, propertyName(p), verdictName(result.verdict),
                static_cast<unsigned long long>(result.checked), result.where.c_str());
        // As for requirements, a note is hidden only on a verdict that holds.
        if (!result.note.empty() && result.verdict != VERDICT_HOLDS) {
            fprintf(out, "    %s\n", result.note.c_str());
        }
        for (const std::string &file : files[p]) {
            fprintf(out, "    counterexample: %s\n", file.c_str());
        }
    }
    printRequirements(out, options, report);
    fprintf(out, "%s\n", digitCoverage(options, report).c_str());
    printStatesKept(out, report);
    // The symbolic-state line appears only when --spacing was given.
    if (!options.spacing.empty()) {
        fprintf(out,
                "symbolic states %llu (%llu lock states), standing for %llu states with whole-ms ages; real passes "
                "%llu\n",
                static_cast<unsigned long long>(report.states), static_cast<unsigned long long>(report.timedLockStates),
                static_cast<unsigned long long>(report.concreteStates),
                static_cast<unsigned long long>(report.timedPasses));
    }
    fprintf(out, "states %llu, transitions %llu, pairs %llu, keystroke states %llu, keystroke transitions %llu\n",
            static_cast<unsigned long long>(report.states), static_cast<unsigned long long>(report.transitions),
            static_cast<unsigned long long>(report.pairs), static_cast<unsigned long long>(report.keystrokeStates),
            static_cast<unsigned long long>(report.keystrokeTransitions));
    // Both ratios are guarded against zero: 3,000,000 transitions in 1.5 search seconds give 2.00
    // million per second, and zero states give 0.0 bytes per state.
    fprintf(out,
            "seconds %.2f (search %.2f: %.2f million transitions per second), peak memory %s, store %s (%.1f bytes per "
            "state)\n",
            report.seconds, report.searchSeconds,
            report.searchSeconds > 0 ? static_cast<double>(report.transitions) / report.searchSeconds / 1e6 : 0.0,
            megabytes(report.peakBytes).c_str(), megabytes(report.storeBytes).c_str(),
            report.states > 0 ? static_cast<double>(report.storeBytes) / static_cast<double>(report.states) : 0.0);
}

void printReportJson(FILE *out, const CheckOptions &options, const CheckReport &report,
                     const std::vector<std::string> (&files)[PROPERTY_COUNT])
{
    fprintf(out, "{\n  \"digits\": %d,\n  \"start\": %u,\n  \"periods\": [", options.digits, options.start);
    for (size_t i = 0; i < options.periods.size(); i++) {
        fprintf(out, "%s%u", i > 0 ? ", " : "", options.periods[i]);
    }
    // options.keys indexes this table: 0 is none, 1 sampled, 2 queued.
    static const char *const models[] = {"none", "sampled", "queued"};
    fprintf(out, "],\n  \"keys\": \"%s\",\n  \"burst\": %d,\n  \"properties\": [\n", models[options.keys],
            options.burst);
    for (int p = 0; p < PROPERTY_COUNT; p++) {
        const PropertyResult &result = report.properties[p];
        fprintf(out,
                "    {\"number\": %d, \"name\": \"%s\", \"verdict\": \"%s\", \"checked\": %llu, \"in\": %s, "
                "\"note\": %s, \"counterexamples\": [",
                propertyRow(p).number, propertyName(p), verdictName(result.verdict),
                static_cast<unsigned long long>(result.checked), jsonString(result.where).c_str(),
                jsonString(result.note).c_str());
        for (size_t f = 0; f < files[p].size(); f++) {
            fprintf(out, "%s%s", f > 0 ? ", " : "", jsonString(files[p][f]).c_str());
        }
        // Every property object but the last is followed by a comma.
        fprintf(out, "]}%s\n", p + 1 < PROPERTY_COUNT ? "," : "");
    }
    fputs("  ],\n", out);
    printRequirementsJson(out, options, report);
    // The spacing key and the timed counts appear only when --spacing was given.
    if (!options.spacing.empty()) {
        fputs("  \"spacing\": [", out);
        for (size_t i = 0; i < options.spacing.size(); i++) {
            fprintf(out, "%s[%u, %u]", i > 0 ? ", " : "", options.spacing[i].low, options.spacing[i].high);
        }
        fprintf(out, "],\n  \"lock_states\": %llu,\n  \"concrete_states\": %llu,\n  \"real_passes\": %llu,\n",
                static_cast<unsigned long long>(report.timedLockStates),
                static_cast<unsigned long long>(report.concreteStates),
                static_cast<unsigned long long>(report.timedPasses));
    }
    // Each optional key below ends in a comma and a newline, so the object stays valid whichever
    // of them appear, and the closing keys end it.
    fprintf(out, "  \"states_per_renaming_class\": %s,\n", report.reduced ? "true" : "false");
    if (report.digitClasses > 0) {
        fprintf(out, "  \"classes\": %llu,\n", static_cast<unsigned long long>(report.digitClasses));
    }
    if (!report.digitsNamedBy.empty()) {
        fprintf(out, "  \"digit_named_by\": %s,\n", jsonString(report.digitsNamedBy).c_str());
    }
    if (!options.digitsNamedBy.empty()) {
        fprintf(out, "  \"default_digits_named_by\": %s,\n", jsonString(options.digitsNamedBy).c_str());
    }
    if (report.symmetryStates > 0) {
        fprintf(out, "  \"symmetry\": {\"states\": %u, \"swaps\": %d, \"passes\": %llu},\n", report.symmetryStates,
                report.symmetrySwaps, static_cast<unsigned long long>(report.symmetryPasses));
    }
    fprintf(out, "  \"digit_premise\": {\"scan\": \"%s\", \"refusal\": %s, \"covers\": %s},\n",
            DIGIT_SCAN.verdict == DIGIT_SCAN_HOLDS ? "holds" : "refused", jsonString(DIGIT_SCAN.refusal).c_str(),
            jsonString(digitCoverage(options, report)).c_str());
    // store_bytes is the last key, without a comma, and closes the object.
    fprintf(out,
            "  \"states\": %llu,\n  \"transitions\": %llu,\n  \"pairs\": %llu,\n  \"keystroke_states\": %llu,\n"
            "  \"keystroke_transitions\": %llu,\n  \"seconds\": %.3f,\n  \"search_seconds\": %.3f,\n  \"peak_bytes\": "
            "%llu,\n  \"store_bytes\": %llu\n}\n",
            static_cast<unsigned long long>(report.states), static_cast<unsigned long long>(report.transitions),
            static_cast<unsigned long long>(report.pairs), static_cast<unsigned long long>(report.keystrokeStates),
            static_cast<unsigned long long>(report.keystrokeTransitions), report.seconds, report.searchSeconds,
            static_cast<unsigned long long>(report.peakBytes), static_cast<unsigned long long>(report.storeBytes));
}
