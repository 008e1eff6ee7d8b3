/*
 * main.js - the page: the live lock above, the Scenario part below it, the
 * Prove part at the bottom. Its exports are what the browser tests look at
 * (import('./main.js') in the page gives the same objects).
 */
import { startLive } from './live/program.js';
import { startProvePart } from './prove/part.js';
import { startScenarioPart } from './scenario/part.js';

const byId = (id) => document.getElementById(id);

export const live = startLive(byId);
export const scenario = startScenarioPart(byId, live.facts);
export const prove = startProvePart(byId, scenario, live.facts);
