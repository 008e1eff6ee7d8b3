/*
 * The page's Prove part in a real browser (Debian's Chromium, driven by
 * playwright-core): the checker compiled to WebAssembly, run in its own
 * worker, gives the native doorlock-check's verdicts, counts and
 * counterexamples; a requirement typed into the editor that the lock
 * breaks is proved violated and its counterexample opens as a scenario,
 * which fails at its last expect with the waveform's cursor there; a faulty
 * line is marked at its column; Stop ends a check at once.
 *
 * The native checker is the one of the tests' build (DOORLOCK_CHECK,
 * default ../../build/doorlock-check); without it the comparison is
 * skipped. DOORLOCK_PROVE_SPACING=1 also compares a --spacing 150-250
 * check (some seconds natively, about three times that in the page).
 */
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, test } = require('node:test');
const { chromium } = require('playwright-core');
const { axeFindings, servePageToBrowser, watchPage } = require('./static-server');

const WEB_DIR = path.resolve(process.env.DOORLOCK_WEB_DIR || path.join(__dirname, '..', '..', 'build-web'));
const CHROMIUM = process.env.DOORLOCK_CHROMIUM || '/usr/bin/chromium';
const NATIVE = path.resolve(process.env.DOORLOCK_CHECK || path.join(__dirname, '..', '..', 'build', 'doorlock-check'));
/* Where the pictures of the Prove part go (desktop and phone); none when not set. */
const SHOTS = process.env.DOORLOCK_PROVE_SCREENSHOTS || '';
const ENDED = ['passed', 'failed', 'error', 'stopped'];
const AXE = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

/* A requirement the lock breaks: the bolt is out while the door stands open, once the lock is closed with the door open. */
const BROKEN = 'bolt-only-when-shut: Globally, it is never the case that [lock = CLOSED and door = OPENED] holds.';

const session = servePageToBrowser({ before, after }, chromium, CHROMIUM, WEB_DIR, 'doorlock-check.wasm');
const problems = [];

async function openPage(hash = '') {
  const page = await session.browser.newPage({ viewport: { width: 1400, height: 1000 } });
  await watchPage(page, problems, session.server.url);
  await page.goto(session.server.url + hash, { waitUntil: 'load' });
  await page.evaluate(async () => {
    const main = await import('/main.js');
    window.doorlockProve = main.prove;
    window.doorlockScenario = main.scenario;
    await main.prove.loaded;
  });
  return page;
}

/* Presses Prove and waits for the check to end; gives what the page shows and the checker's answer. */
async function prove(page, timeout = 60000) {
  await page.click('#prove-button');
  await page.waitForFunction((ended) => ended.includes(document.body.dataset.proveRun), ENDED, { timeout, polling: 50 });
  return page.evaluate(() => ({
    kind: document.body.dataset.proveRun,
    title: document.getElementById('prove-outcome').textContent,
    message: document.getElementById('prove-message').textContent,
    rows: Array.from(document.querySelectorAll('#prove-results tr'), (tr) => Array.from(tr.cells, (td) => td.textContent)),
    covers: document.getElementById('prove-covers').textContent,
    last: window.doorlockProve.last(),
  }));
}

/* Types text at the end of the requirements, as a person does. */
async function typeAtEnd(page, text) {
  await page.click('#prove-text');
  await page.keyboard.press('Control+End');
  await page.keyboard.type(text);
}

/* The native checker's answer for the same command line, run in a folder of its own holding the same lock.req. */
function nativeCheck(args, requirements) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'doorlock-prove-'));
  fs.writeFileSync(path.join(folder, 'lock.req'), requirements);
  let stdout;
  let status = 0;
  const started = process.hrtime.bigint();
  try {
    stdout = execFileSync(NATIVE, args, { cwd: folder, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  } catch (error) {
    stdout = error.stdout;
    status = error.status;
  }
  const wallMs = Number(process.hrtime.bigint() - started) / 1e6;
  const out = path.join(folder, 'check-out');
  const files = fs.existsSync(out) ? fs.readdirSync(out).sort().map((name) => ({
    name, text: fs.readFileSync(path.join(out, name), 'utf8') })) : [];
  fs.rmSync(folder, { recursive: true, force: true });
  return { status, report: JSON.parse(stdout), files, wallMs };
}

/* What must be the same: every verdict and count, not the times and the memory. */
function comparable(report) {
  const drop = ({ seconds, search_seconds: searchSeconds, peak_bytes: peak, store_bytes: store, ...rest }) => rest;
  return drop(report);
}

test('a requirement typed in, that the lock breaks, is proved violated and its counterexample fails as a scenario', async () => {
  const page = await openPage();
  await page.waitForFunction(() => document.getElementById('r-password').textContent !== '–');
  const password = await page.textContent('#r-password');
  /* The digits go into the editor, not to the live lock. */
  await typeAtEnd(page, '\n# 0123 typed here\n' + BROKEN + '\n');
  assert.equal(await page.textContent('#r-password'), password);
  const result = await prove(page);
  assert.equal(result.kind, 'failed', result.title + '\n' + result.message);
  const row = result.rows.find((cells) => cells[0] === 'bolt-only-when-shut');
  assert.ok(row, JSON.stringify(result.rows));
  assert.equal(row[2], 'violated');
  assert.match(row[1], /^lock\.req:\d+$/);
  assert.ok(result.rows.filter((cells) => cells[0] !== 'bolt-only-when-shut').every((cells) => cells[2] !== 'violated'),
    'only the new requirement is violated: ' + JSON.stringify(result.rows));

  const left = await axeFindings(page, AXE);
  assert.deepEqual(left, [], JSON.stringify(left, null, 2));

  /*
   * Open as scenario, by the keyboard: the Scenario part runs it, it fails
   * at its last expect, and the cursor is at that pass.
   */
  await page.focus('#prove-results button[data-file="bolt-only-when-shut.scn"]');
  await page.keyboard.press('Enter');
  await page.waitForFunction((ended) => ended.includes(document.body.dataset.scenarioRun), ENDED, { timeout: 20000 });
  const shown = await page.evaluate(() => {
    const text = document.getElementById('scenario-text').value;
    const lines = text.split('\n');
    let lastExpect = 0;
    lines.forEach((line, index) => { lastExpect = /^\s*expect\b/.test(line) ? index + 1 : lastExpect; });
    return {
      kind: document.body.dataset.scenarioRun,
      name: document.getElementById('scenario-name').dataset.name,
      markedLine: Number(document.getElementById('scenario-text').dataset.markedLine),
      lastExpect: lastExpect,
      cursor: window.doorlockScenario.wave.cursor,
      lastPass: window.doorlockScenario.run().progress.elapsedMs,
      title: document.getElementById('scenario-outcome').textContent,
    };
  });
  assert.equal(shown.kind, 'failed', shown.title);
  assert.equal(shown.name, 'bolt-only-when-shut.scn');
  assert.ok(shown.lastExpect > 0);
  assert.equal(shown.markedLine, shown.lastExpect, 'the failing expect is marked');
  assert.equal(shown.cursor, shown.lastPass, 'the waveform cursor is at the pass where it breaks');
  assert.ok(shown.cursor > 0);
  if (SHOTS) {
    await page.locator('#prove').screenshot({ path: path.join(SHOTS, 'web-prove.png') });
    await page.setViewportSize({ width: 390, height: 844 });
    await page.locator('#prove').screenshot({ path: path.join(SHOTS, 'web-prove-390.png') });
  }
  await page.close();
});

test('a faulty requirement is refused, its line marked and the caret at its column', async () => {
  const page = await openPage();
  await typeAtEnd(page, '\ntypo: Globally, it is never the case that [cover = OPEN] holds.\n');
  const result = await prove(page);
  assert.equal(result.kind, 'error');
  const place = /^lock\.req:(\d+):(\d+): /.exec(result.message);
  assert.ok(place, result.message);
  const editor = await page.evaluate(() => ({
    marked: Number(document.getElementById('prove-text').dataset.markedLine),
    caret: document.getElementById('prove-caret').textContent,
    focused: document.activeElement.id,
  }));
  assert.equal(editor.marked, Number(place[1]));
  assert.equal(editor.caret, 'lock.req:' + place[1] + ':' + place[2]);
  assert.equal(editor.focused, 'prove-text');
  await page.close();
});

test('the page gives the native checker\'s verdicts, counts and counterexamples', async (t) => {
  if (!fs.existsSync(NATIVE)) {
    t.skip('no native checker at ' + NATIVE);
    return;
  }
  const page = await openPage();
  const shipped = await page.evaluate(() => window.doorlockProve.editor.text());
  const compare = async (name, args, requirements) => {
    const inPage = await prove(page, 120000);
    const native = nativeCheck(args, requirements);
    assert.notEqual(inPage.last, null, name + ': ' + inPage.title + '\n' + inPage.message);
    assert.equal(inPage.last.status, native.status, name);
    assert.deepEqual(comparable(JSON.parse(inPage.last.report)), comparable(native.report), name);
    assert.deepEqual(inPage.last.files, native.files, name + ': the counterexamples');
    /* The page's build scanned the system's digit premise as the native one did, and says so in the same words. */
    assert.equal(inPage.covers, native.report.digit_premise.covers, name);
    assert.match(inPage.covers, /premise scanned in the build/, name);
    t.diagnostic(name + ': page ' + Math.round(inPage.last.wallMs) + ' ms, native ' + Math.round(native.wallMs) + ' ms');
    return inPage;
  };
  /* The page's default leaves --digits to the checker, as the native default check does: all 10,000 passwords. */
  const byDefault = await compare('the default check', ['--json', '--out', 'check-out', '--keys', 'queued'], shipped);
  assert.match(byDefault.covers, /^checked for all 10,000 passwords/);
  if (process.env.DOORLOCK_PROVE_SPACING === '1') {
    await page.check('input[name="prove-timing"][value="spacing"]');
    await compare('--spacing 150-250', ['--json', '--out', 'check-out', '--keys', 'queued', '--spacing', '150-250'],
      shipped);
    await page.check('input[name="prove-timing"][value="period"]');
  }
  await typeAtEnd(page, '\n' + BROKEN + '\n');
  const edited = await page.evaluate(() => window.doorlockProve.editor.text());
  const broken = await compare('one violated requirement', ['--json', '--out', 'check-out', '--keys', 'queued',
    '--no-builtin', '--requirements', 'lock.req'], edited);
  assert.equal(broken.last.status, 1);
  await page.close();
});

test('Stop ends a check at once, and the progress shows states, rate and memory meanwhile', async () => {
  const page = await openPage();
  await page.check('input[name="prove-timing"][value="spacing"]');
  await page.click('#prove-button');
  await page.waitForFunction(() => !document.getElementById('prove-progress').hidden, null, { timeout: 60000, polling: 20 });
  const progress = await page.textContent('#prove-progress');
  assert.match(progress, /^[\d,]+ states, [\d,]+ queued, [\d,]+ passes\/s · memory [1-9]\d* MB$/);
  const stoppedIn = await page.evaluate(() => new Promise((resolve) => {
    const started = performance.now();
    document.getElementById('prove-stop').click();
    const wait = () => (document.body.dataset.proveRun === 'stopped' ? resolve(performance.now() - started) : setTimeout(wait, 1));
    wait();
  }));
  assert.ok(stoppedIn < 100, 'stopped in ' + stoppedIn + ' ms');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'prove-button', 'the focus goes back to Prove');
  await page.close();
});

test('Share link holds the requirements; a link that cannot be read is refused with the reason', async () => {
  const page = await openPage();
  await typeAtEnd(page, '\n' + BROKEN + '\n');
  const typed = await page.evaluate(() => window.doorlockProve.editor.text());
  await page.click('#prove-share');
  await page.waitForFunction(() => !document.getElementById('prove-share-link').hidden);
  const link = await page.getAttribute('#prove-share-link', 'href');
  assert.match(link, /#requirements=lock\.req:[A-Za-z0-9_-]+$/);
  const opened = await openPage(link.slice(link.indexOf('#')));
  assert.equal(await opened.evaluate(() => window.doorlockProve.editor.text()), typed);
  assert.match(await opened.textContent('#prove-outcome'), /from a shared link/);
  const broken = await openPage('#requirements=lock.req:not=base64');
  assert.match(await broken.textContent('#prove-outcome'), /^the link holds no readable requirements$/);
  assert.match(await broken.textContent('#prove-message'), /not base64url/);
  assert.equal(await broken.evaluate(() => window.doorlockProve.editor.text()), await page.evaluate(() => window.doorlockProve.shipped()));
  await Promise.all([page.close(), opened.close(), broken.close()]);
});

test('no policy violation, console error, failed load or request elsewhere', () => {
  assert.deepEqual(problems, []);
});
