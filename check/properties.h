/*
 * properties.h - the properties the checker decides: one row each, in one
 * table (properties.cpp), numbered 1 to 11 there, in docs/checker.md and in
 * the report. The enumeration is the row's place in the table (number - 1).
 */
#ifndef DOORLOCK_CHECK_PROPERTIES_H
#define DOORLOCK_CHECK_PROPERTIES_H

#include "property_ids.h"

#include <string>

/* The most requirements of lock.req that decide one property. */
const int PROPERTY_REQUIREMENTS_MAX = 4;

struct PropertyRow {
    int number;           /* 1 to 11 */
    const char *name;     /* as in the report, --property and the counterexample's file */
    const char *sentence; /* what it says; a response's "%d" is its timer's limit */
    int kind;             /* MonitorKind */
    unsigned keyModels;   /* the key models it is checked under: bit (1 << KeyModel) each */
    const char *docs;     /* where its soundness argument is */
    int limitMs;          /* MONITOR_RESPONSE: its timer's limit, the system's own (Defind.h); else 0 */
    /*
     * The requirements of requirements/lock.req that decide it, in order
     * (null after the last; none: the monitor that kind names decides it):
     * in both searches, but for a response, which the timed search
     * (--spacing) still decides by its bounds on every pass
     * (monitors/bounds.h), which the explicit search also runs.
     */
    const char *requirements[PROPERTY_REQUIREMENTS_MAX];
};

const PropertyRow &propertyRow(int property);
const char *propertyName(int property);
/* What it says, as the report and each counterexample write it. */
std::string propertySentence(int property);

/* The property of that name, or -1. */
int propertyFind(const std::string &name);

#endif
