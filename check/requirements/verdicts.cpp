/*
 * verdicts.cpp - the verdicts of the requirements read from files; see
 * verdicts.h.
 */
#include "verdicts.h"

void requirementVerdicts(const CheckOptions &options, const CheckReport & /*report*/,
                         std::vector<PropertyResult> &results)
{
    // Replaces whatever results held with one default result per requirement, so results[r] always
    // matches options.requirements[r]; no requirements leaves it empty.
    results.assign(options.requirements.size(), PropertyResult());
    for (size_t r = 0; r < results.size(); r++) {
        PropertyResult &result = results[r];
        if (!options.requirements[r].selected) {
            // A skipped result keeps the default empty where and note.
            result.verdict = VERDICT_SKIPPED;
            continue;
        }
        result.verdict = VERDICT_NOT_CHECKED;
        result.where = "passes";
        result.note = "read, but not decided: this checker does not yet run requirements from files";
    }
}
