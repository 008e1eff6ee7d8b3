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

/* How a property is decided: by the requirements of lock.req, or which monitor applies. */
enum MonitorKind {
    MONITOR_REQUIREMENTS, /* by the requirements of lock.req its row names (requirements/builtin.h) */
    MONITOR_KEYSTROKES,   /* by the key model's own check (keystrokes.h) */
    MONITOR_PRODUCT,      /* on pairs of runs over the stored graph (monitors/product.h) */
    MONITOR_RESPONSE      /* a response: lock.req's requirements in the explicit search, its bounds on every
                             pass (monitors/bounds.h) in the timed search */
};

/* The bit of a property in CheckOptions::selected. */
inline uint32_t propertyBit(int property)
{
    return 1u << property;
}

#endif
