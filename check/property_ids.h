/*
 * property_ids.h - the numbers of the properties and the kinds of their
 * monitors, apart from the table (properties.h) that names each property's
 * monitor: what the monitors and the searches below the table need of it.
 */
#ifndef DOORLOCK_CHECK_PROPERTY_IDS_H
#define DOORLOCK_CHECK_PROPERTY_IDS_H

#include <stdint.h>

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
    MONITOR_RESPONSE,   /* a response: its bounds on every pass (monitors/bounds.h), in both searches */
    MONITOR_RECOVERABLE /* backwards over the stored graph (monitors/recoverable.h) */
};

struct PassVerdict;
struct PassView;
typedef PassVerdict (*PassMonitor)(const PassView &view);

/* The pass monitors of the property table, in table order (properties.h). */
struct PassMonitorList {
    int count = 0;
    int property[PROPERTY_COUNT] = {};
    PassMonitor monitor[PROPERTY_COUNT] = {};
};

/* The bit of a property in CheckOptions::selected. */
inline uint32_t propertyBit(int property)
{
    return 1u << property;
}

#endif
