/*
 * facts.js - the facts the page takes from a program it loads (doorlock or
 * doorlock-replay, compiled to WebAssembly), so that it keeps no copy of
 * them: the names of the codes, the shared variables with the names of
 * their two levels, the keys, the largest scenario the program reads, and
 * what its exit statuses mean (web/code_names.cpp exports them from the
 * registry and the tables of tables/).
 */

/* The names of the codes, by value: every value from -1 to 255 that has one. */
export function readCodeNames(module) {
  const codes = {};
  for (let value = -1; value < 256; value++) {
    const pointer = module._webCodeName(value);
    if (pointer !== 0) {
      codes[value] = module.UTF8ToString(pointer);
    }
  }
  return codes;
}

/* The shared variables in the registry's order: { name, levels }, levels [low, high] or null. */
export function readVariables(module) {
  const variables = [];
  for (let index = 0; index < module._webVariableCount(); index++) {
    const low = module._webVariableLevelName(index, 0);
    const high = module._webVariableLevelName(index, 1);
    variables.push({
      name: module.UTF8ToString(module._webVariableName(index)),
      levels: low !== 0 && high !== 0 ? [module.UTF8ToString(low), module.UTF8ToString(high)] : null,
    });
  }
  return variables;
}

/*
 * The keys in the order the program polls them: { name (in a scenario), code
 * (the program polls), pageKey (KeyboardEvent.code), glyph (on the on-screen
 * key), part (what it stands for on the lock; '' for a digit) }.
 */
export function readKeys(module) {
  const keys = [];
  const text = (pointer) => module.UTF8ToString(pointer);
  for (let index = 0; index < module._webKeyCount(); index++) {
    keys.push({
      name: text(module._webKeyName(index)),
      code: module._webKeyCode(index),
      pageKey: text(module._webKeyPageKey(index)),
      glyph: text(module._webKeyGlyph(index)),
      part: text(module._webKeyPart(index)),
    });
  }
  return keys;
}

/* The exit statuses: { status, name (one word: "passed"), meaning (a sentence) }. */
export function readExitStatuses(module) {
  const statuses = [];
  for (let index = 0; index < module._webExitStatusCount(); index++) {
    statuses.push({
      status: module._webExitStatus(index),
      name: module.UTF8ToString(module._webExitStatusName(index)),
      meaning: module.UTF8ToString(module._webExitStatusMeaning(index)),
    });
  }
  return statuses;
}

/* Everything above, and the scenario size limit, as one plain object (it can cross to the page). */
export function readFacts(module) {
  return {
    codes: readCodeNames(module),
    variables: readVariables(module),
    keys: readKeys(module),
    exitStatuses: readExitStatuses(module),
    /* An unsigned 32-bit number, which JavaScript receives as a signed one. */
    scenarioBytesMax: module._webScenarioSizeMax() >>> 0,
  };
}

/* The two level names of each level variable, by its name. */
export function levelNames(variables) {
  const levels = {};
  variables.forEach((variable) => {
    if (variable.levels !== null) {
      levels[variable.name] = variable.levels;
    }
  });
  return levels;
}

/* The level value (0 or 1) that a variable's level name stands for, e.g. levelValue(levels, 'door', 'OPENED'). */
export function levelValue(levels, variable, name) {
  const pair = levels[variable];
  const value = pair ? pair.indexOf(name) : -1;
  if (value < 0) {
    throw new Error('the program has no level ' + name + ' for ' + variable);
  }
  return value;
}
