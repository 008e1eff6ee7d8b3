/*
 * builtin.h - the built-in properties that the requirements language says,
 * decided from the shipped requirements/lock.req (compiled into the checker
 * as LOCK_REQ_TEXT by the build). The property table (properties.h) names,
 * for each such property, the requirements of lock.req that decide it: the
 * property holds when every one holds, and is violated by the first one
 * that is violated.
 */
#ifndef DOORLOCK_CHECK_REQUIREMENTS_BUILTIN_H
#define DOORLOCK_CHECK_REQUIREMENTS_BUILTIN_H

#include "../explore.h"
#include "../result.h"
#include "requirement.h"

#include <string>
#include <vector>

/* The text of requirements/lock.req, as the build found it. */
extern const char LOCK_REQ_TEXT[];

/* The file name the built-in requirements are reported under. */
extern const char LOCK_REQ_NAME[];

/* The requirements of lock.req, parsed once; null with the parser's error when it is refused. */
const std::vector<Requirement> *builtinRequirements(std::string &error);

/* The property is decided from lock.req (its row names requirements). */
bool decidedByRequirements(int property);

/*
 * The requirements of lock.req that decide the property, in its row's order,
 * appended to `list`; false with the missing name when lock.req states none
 * of that name.
 */
bool builtinRequirementsOf(const std::vector<Requirement> &lockReq, int property,
                           std::vector<const Requirement *> &list, std::string &missing);

/* The verdict of a property whose requirement lock.req lacks: not checked, saying which. */
PropertyResult lockReqLacks(const std::string &name);

/*
 * The property's verdict from the verdicts of its requirements (results, in
 * the order builtinRequirementsOf gave them): it holds when every one holds
 * (vacuously when every one does), and is violated by the shortest
 * counterexample of those violated; checked counts the passes of every one.
 */
PropertyResult combineBuiltin(const std::vector<PropertyResult> &results);

/* The promises of lock.req: its requirements that decide no built-in property, in the file's order. */
std::vector<Requirement> lockPromises(const std::vector<Requirement> &lockReq);

#endif
