/*
 * vars.cpp - the variables the properties speak of; see vars.h.
 */
#include "vars.h"

#include "../src/Defind.h"

// The expects of counterexamples use these same arrays, so their names match the ones looked up
// below.
const char *const PASSWORD_NAMES[4] = {"password[0]", "password[1]", "password[2]", "password[3]"};
const char *const ALARM_NAMES[3] = {"h_alarm1", "h_alarm2", "h_alarm3"};

bool systemVarsFind(SystemVars &vars, std::string &error)
{
    struct Want {
        const char *name;
        int *index;
    };
    // Each registry name is paired with the field that receives its index, so one loop fills all
    // of them.
    const Want wants[] = {
        {"lock", &vars.lock},
        {"lock_state", &vars.lockState},
        {"password_state", &vars.passwordState},
        {PASSWORD_NAMES[0], &vars.password[0]},
        {PASSWORD_NAMES[1], &vars.password[1]},
        {PASSWORD_NAMES[2], &vars.password[2]},
        {PASSWORD_NAMES[3], &vars.password[3]},
        {"password_tick", &vars.passwordTick},
        {"alarm_tick", &vars.alarmTick},
        {"tick", &vars.tick},
        {"backlight", &vars.backlight},
        {ALARM_NAMES[0], &vars.alarm[0]},
        {ALARM_NAMES[1], &vars.alarm[1]},
        {ALARM_NAMES[2], &vars.alarm[2]},
        {"door", &vars.door},
        {"cover", &vars.cover},
    };
    // The loop stops at the first name the registry lacks: fields after it keep their old values,
    // and the error names only that first missing variable.
    for (const Want &want : wants) {
        *want.index = sharedVariableFind(want.name);
        if (*want.index < 0) {
            error = std::string("the registry has no variable ") + want.name;
            return false;
        }
    }
    return true;
}
