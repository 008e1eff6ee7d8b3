/*
 * properties.h - the properties the checker decides: one row each, in one
 * table (properties.cpp), numbered 1 to 11 there, in docs/checker.md and in
 * the report. The enumeration is the row's place in the table (number - 1).
 */
#ifndef DOORLOCK_CHECK_PROPERTIES_H
#define DOORLOCK_CHECK_PROPERTIES_H

#include <stdint.h>

#include <string>

enum Property {
    P_OPENS_ONLY_BY_RIGHT,          /* 1 */
    P_OPENS_ONLY_BY_TYPED_PASSWORD, /* 2 */
    P_REVEALS_ONLY_AT_FOURTH,       /* 3 */
    P_PASSWORD_FIXED,               /* 4 */
    P_LOCK_AGREES,                  /* 5 */
    P_ALARMS_END,                   /* 6 */
    P_ENTRY_TIMES_OUT,              /* 7 */
    P_AUTO_LOCKS,                   /* 8 */
    P_BACKLIGHT_DIMS,               /* 9 */
    P_KEY_ALWAYS_OPENS,             /* 10 */
    P_RECOVERABLE,                  /* 11 */
    PROPERTY_COUNT
};

/* How a property is decided: which monitor applies (in the timed search, for those lock.req decides). */
enum MonitorKind {
    MONITOR_PASS,       /* on every pass of the input-code search (monitors/pass.h) */
    MONITOR_KEYSTROKES, /* by the key model's own check (keystrokes.h) */
    MONITOR_PRODUCT,    /* on pairs of runs over the stored graph (monitors/product.h) */
    MONITOR_RESPONSE,   /* along the idle passes of the stored graph (monitors/response.h) */
    MONITOR_RECOVERABLE /* backwards over the stored graph (monitors/recoverable.h) */
};

struct PassVerdict;
struct PassView;
struct ResponseMonitor;
typedef PassVerdict (*PassMonitor)(const PassView &view);

/* The most requirements of lock.req that decide one property. */
const int PROPERTY_REQUIREMENTS_MAX = 3;

struct PropertyRow {
    int number;                      /* 1 to 11 */
    const char *name;                /* as in the report, --property and the counterexample's file */
    const char *sentence;            /* what it says; a response's "%d" is its timer's limit */
    int kind;                        /* MonitorKind */
    unsigned keyModels;              /* the key models it is checked under: bit (1 << KeyModel) each */
    const char *docs;                /* where its soundness argument is */
    PassMonitor pass;                /* MONITOR_PASS: its monitor */
    const ResponseMonitor *response; /* MONITOR_RESPONSE: its monitor */
    /*
     * The requirements of requirements/lock.req that decide it in the
     * explicit search, in order (null after the last; none: its monitor
     * decides it). The timed search (--spacing) still runs the monitor that
     * kind names.
     */
    const char *requirements[PROPERTY_REQUIREMENTS_MAX];
};

const PropertyRow &propertyRow(int property);
const char *propertyName(int property);
/* What it says, as the report and each counterexample write it. */
std::string propertySentence(int property);

/* The property of that name, or -1. */
int propertyFind(const std::string &name);

/* The bit of a property in CheckOptions::selected. */
inline uint32_t propertyBit(int property)
{
    return 1u << property;
}

#endif
