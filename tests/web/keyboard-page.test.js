/*
 * The page for a person at the keyboard, in Debian's Chromium (driven by
 * playwright-core): keys go where they are typed (the editor, the Examples
 * list and the waveform keep theirs; the live lock takes its own only when
 * it has the keyboard), every control is reached with Tab and shows its
 * focus, axe-core finds no accessibility fault of level A or AA, and the
 * page runs under its Content-Security-Policy with no violation, no console
 * error and no request that leaves its origin.
 */
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, test } = require('node:test');
const { chromium } = require('playwright-core');
const { axeFindings: pageAxeFindings, launchBrowser, startStaticServer, watchPage } = require('./static-server');

const WEB_DIR = path.resolve(process.env.DOORLOCK_WEB_DIR || path.join(__dirname, '..', '..', 'build-web'));
const CHROMIUM = process.env.DOORLOCK_CHROMIUM || '/usr/bin/chromium';
const AXE = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const POLICY = "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self'; connect-src 'self'; " +
  "style-src 'self'; font-src 'self'; img-src 'self' data: blob:; base-uri 'none'; form-action 'none'";

/*
 * axe-core findings of level A or AA that are left, each with its reason.
 * Keyed by rule id; empty while there are none.
 */
const ACCEPTED = {};

let server;
let browser;
const problems = [];

/* A page whose policy violations, console errors, failed loads and requests elsewhere are all noted, with its keys made. */
async function openPage(hash = '') {
  const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
  await watchPage(page, problems, server.url);
  await page.goto(server.url + hash, { waitUntil: 'load' });
  await page.waitForFunction(() => document.querySelectorAll('#keys button').length > 0, null, { timeout: 10000 });
  return page;
}

async function liveState(page) {
  return page.evaluate(() => ({
    password: document.getElementById('r-password').textContent,
    door: document.getElementById('device').dataset.door,
    passes: Number(document.getElementById('device').dataset.passes),
  }));
}

async function waitForPasses(page, count) {
  const start = (await liveState(page)).passes;
  await page.waitForFunction((wanted) => Number(document.getElementById('device').dataset.passes) >= wanted,
    start + count, { timeout: 10000, polling: 50 });
}

async function outcome(page) {
  await page.waitForFunction(() => ['passed', 'failed', 'error', 'stopped'].includes(document.body.dataset.scenarioRun),
    null, { timeout: 20000, polling: 50 });
  return page.evaluate(() => ({
    kind: document.body.dataset.scenarioRun,
    message: document.getElementById('scenario-message').textContent,
  }));
}

before(async () => {
  assert.ok(fs.existsSync(path.join(WEB_DIR, 'doorlock.wasm')), 'no built page in ' + WEB_DIR + ': run web/build.sh first');
  server = await startStaticServer(WEB_DIR);
  browser = await launchBrowser(chromium, CHROMIUM);
});

after(async () => {
  if (browser) {
    await browser.close();
  }
  if (server) {
    await server.close();
  }
});

test('keys go where the user types them', async (t) => {
  const page = await openPage();
  await waitForPasses(page, 2);

  await t.test('a scenario typed into the editor is the editor\'s, and the live lock is left alone', async () => {
    const before = await liveState(page);
    await page.click('#scenario-text');
    await page.keyboard.press('Control+A');
    await page.keyboard.type('pass 10\nexpect tick 1234\n');
    assert.equal(await page.inputValue('#scenario-text'), 'pass 10\nexpect tick 1234\n');
    await waitForPasses(page, 3);
    assert.equal((await liveState(page)).password, before.password, 'the lock\'s password is unchanged');
    /* The arrows move the text cursor: from the empty last line up to the start of the second, left to the end of the first. */
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('ArrowLeft');
    const caret = await page.evaluate(() => document.getElementById('scenario-text').selectionStart);
    assert.equal(caret, 'pass 10'.length);
  });

  await t.test('an edited example runs as untitled.scn, and its message names that', async () => {
    await page.click('#run-button');
    const result = await outcome(page);
    assert.equal(result.kind, 'failed');
    assert.match(result.message, /^untitled\.scn:2: expect tick: wanted 1234, got /);
    assert.equal(await page.textContent('#scenario-name'), 'untitled.scn');
    /* The text cursor waits at the start of the line the message names. */
    assert.equal(await page.evaluate(() => document.getElementById('scenario-text').selectionStart), 'pass 10\n'.length);
  });

  await t.test('the arrows on the closed Examples list choose an example', async () => {
    await page.focus('#scenario-example');
    await page.keyboard.press('ArrowDown');
    await page.waitForFunction(() => document.getElementById('scenario-name').textContent.endsWith('.scn') &&
      document.getElementById('scenario-name').textContent !== 'untitled.scn');
    const first = await page.textContent('#scenario-name');
    await page.keyboard.press('ArrowDown');
    await page.waitForFunction((was) => document.getElementById('scenario-name').textContent !== was, first);
    const examples = await page.evaluate(async () => (await import('/main.js')).scenario.examples.map((e) => e.name));
    assert.deepEqual([first, await page.textContent('#scenario-name')], examples.slice(0, 2));
  });

  await t.test('the arrows on the waveform move its cursor, not the live door', async () => {
    await page.click('#run-button');
    assert.equal((await outcome(page)).kind, 'passed');
    const box = await page.locator('#wave-canvas').boundingBox();
    await page.mouse.click(box.x + 250, box.y + 40);
    const door = (await liveState(page)).door;
    const placed = await page.evaluate(async () => (await import('/main.js')).scenario.wave.cursor);
    await page.keyboard.press('ArrowRight');
    const moved = await page.evaluate(async () => (await import('/main.js')).scenario.wave.cursor);
    assert.ok(moved > placed, 'the cursor went to the next change: ' + placed + ' -> ' + moved);
    await waitForPasses(page, 3);
    assert.equal((await liveState(page)).door, door, 'the live door did not move');
  });

  await t.test('the lock takes its keys once it has the keyboard: a click anywhere on the device', async () => {
    for (const where of ['#device-title', '#r-tick', '#keys button:has-text("door")']) {
      await page.click('#scenario-text');
      await page.click(where);
      assert.equal(await page.evaluate(() => document.getElementById('device-half').contains(document.activeElement)), true, where);
      const ring = await page.evaluate(() => getComputedStyle(document.getElementById('device-half')).outlineStyle);
      assert.notEqual(ring, 'none', 'a ring shows that the lock has the keyboard');
      await waitForPasses(page, 2);
      const door = (await liveState(page)).door;
      await page.keyboard.press('ArrowRight');
      await page.waitForFunction((was) => document.getElementById('device').dataset.door !== was, door, { timeout: 5000 });
    }
  });
  await page.close();
});

test('every control is reached with Tab, in order, with its focus shown', async (t) => {
  const page = await openPage();
  const stops = [];
  for (let i = 0; i < 60; i++) {
    await page.keyboard.press('Tab');
    const stop = await page.evaluate(() => {
      const element = document.activeElement;
      const style = getComputedStyle(element);
      return {
        id: element.id || element.textContent.trim().slice(0, 20),
        /* An outline, or on the drawing's parts a glow. */
        ring: (style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0) || style.filter.includes('drop-shadow'),
        inScenario: element.closest('#scenario') !== null,
      };
    });
    if (stops.length > 0 && stop.id === stops[0].id) {
      break;
    }
    stops.push(stop);
  }
  await t.test('the first stop is the skip link, and it leads into the Scenario part', async () => {
    assert.equal(stops[0].id, 'Skip to the Scenario');
    await page.keyboard.press('Home');
    await page.evaluate(() => document.activeElement.blur());
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'open-file-button');
  });
  await t.test('every stop shows its focus', () => {
    const unseen = stops.filter((stop) => !stop.ring).map((stop) => stop.id);
    assert.deepEqual(unseen, []);
  });
  await t.test('the Scenario part\'s controls are all reached, Open file… among them', () => {
    const ids = stops.map((stop) => stop.id);
    for (const id of ['open-file-button', 'scenario-example', 'scenario-text', 'run-button', 'share-button',
      'wave-zoom-in', 'wave-zoom-out', 'wave-fit', 'wave-canvas']) {
      assert.ok(ids.includes(id), id + ' in ' + ids.join(', '));
    }
    const scenarioFirst = ids.indexOf('open-file-button');
    assert.ok(ids.indexOf('run-button') > scenarioFirst && ids.indexOf('wave-canvas') > ids.indexOf('run-button'));
  });
  await page.close();
});

/* axe-core's findings of levels A and AA on the page as it is now, less those accepted. */
async function axeFindings(page) {
  return (await pageAxeFindings(page, AXE)).filter((v) => !(v.id in ACCEPTED));
}

test('axe-core finds no fault of level A or AA: first page, after a run, the cursor placed, on a phone', async (t) => {
  const page = await openPage();
  await t.test('the first page, before anything ran', async () => {
    const left = await axeFindings(page);
    assert.deepEqual(left, [], JSON.stringify(left, null, 2));
  });
  await t.test('after a run', async () => {
    await page.click('#run-button');
    assert.equal((await outcome(page)).kind, 'passed');
    const left = await axeFindings(page);
    assert.deepEqual(left, [], JSON.stringify(left, null, 2));
  });
  await t.test('with the waveform\'s cursor placed', async () => {
    await page.focus('#wave-canvas');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelectorAll('#cursor-values dd').length > 0);
    const left = await axeFindings(page);
    assert.deepEqual(left, [], JSON.stringify(left, null, 2));
  });
  await t.test('at 390×844, after a run', async () => {
    await page.setViewportSize({ width: 390, height: 844 });
    await page.click('#run-button');
    assert.equal((await outcome(page)).kind, 'passed');
    const left = await axeFindings(page);
    assert.deepEqual(left, [], JSON.stringify(left, null, 2));
  });
  await page.close();
});

test('the page holds its Content-Security-Policy, and a violation would be seen', async () => {
  /* A page of its own, whose deliberate violation is not one of the problems counted below. */
  const page = await browser.newPage();
  await page.goto(server.url, { waitUntil: 'load' });
  const policy = await page.getAttribute('meta[http-equiv="Content-Security-Policy"]', 'content');
  assert.equal(policy, POLICY);
  /* The detector works: a script the policy forbids is refused and reported. */
  const reported = await page.evaluate(() => new Promise((resolve) => {
    document.addEventListener('securitypolicyviolation', (event) => resolve(event.violatedDirective), { once: true });
    const script = document.createElement('script');
    script.textContent = 'window.ranInline = true';
    document.body.appendChild(script);
  }));
  assert.match(reported, /^script-src/);
  assert.equal(await page.evaluate(() => window.ranInline), undefined);
  await page.close();
});

test('no policy violation, console error, failed load or request elsewhere on any page', () => {
  assert.deepEqual(problems, []);
});
