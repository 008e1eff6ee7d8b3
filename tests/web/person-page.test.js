/*
 * The page as a person uses it, in Debian's Chromium (driven by
 * playwright-core): with the keyboard (Tab, Enter, the arrows, typing) and
 * nothing else wherever a person would. Typed work survives a new scenario
 * and a reload; the focus stays where the user is when a button disables
 * itself; the waveform's cursor is placed and read without a mouse; a long
 * run shows how far it has gone and keeps its waveform when stopped; a file
 * dropped beside the Scenario part does not take the page away; the page is
 * served under its policy and kept out of other sites' frames.
 */
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { after, before, test } = require('node:test');
const { chromium } = require('playwright-core');
const { headerPolicy, launchBrowser, startStaticServer, watchPage } = require('./static-server');

const WEB_DIR = path.resolve(process.env.DOORLOCK_WEB_DIR || path.join(__dirname, '..', '..', 'build-web'));
const CHROMIUM = process.env.DOORLOCK_CHROMIUM || '/usr/bin/chromium';
const ENDED = ['passed', 'failed', 'error', 'stopped'];

let server;
let browser;
const problems = [];

async function openPage(hash = '', viewport = { width: 1280, height: 800 }) {
  const page = await browser.newPage({ viewport });
  await watchPage(page, problems, server.url);
  await page.goto(server.url + hash, { waitUntil: 'load' });
  await page.waitForFunction(() => document.querySelectorAll('#keys button').length > 0, null, { timeout: 10000 });
  return page;
}

const focused = (page) => page.evaluate(() => document.activeElement.id);

/* Presses Tab (or Shift+Tab) until the control is reached, as a person walks the page. */
async function tabTo(page, id, backwards = false) {
  for (let i = 0; i < 80; i++) {
    if (await focused(page) === id) {
      return;
    }
    await page.keyboard.press(backwards ? 'Shift+Tab' : 'Tab');
  }
  assert.fail('Tab never reached #' + id);
}

/* Types a scenario into the editor over whatever it held. */
async function typeScenario(page, text) {
  await page.click('#scenario-text');
  await page.keyboard.press('Control+A');
  await page.keyboard.type(text);
}

async function ended(page, timeout = 20000) {
  await page.waitForFunction((kinds) => kinds.includes(document.body.dataset.scenarioRun), ENDED, { timeout, polling: 50 });
  return page.evaluate(() => document.body.dataset.scenarioRun);
}

const notice = (page) => page.textContent('#scenario-notice-text');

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

test('typed work is never lost', async (t) => {
  const page = await openPage();
  const typed = '# mine\ntype 1234\npass 3\nexpect password_state STATE_PW_SET\n';

  await t.test('an example chosen over typed text offers Undo, which brings the text back', async () => {
    await typeScenario(page, typed);
    await tabTo(page, 'scenario-example', true);
    await page.keyboard.press('ArrowDown');
    await page.waitForFunction(() => document.getElementById('scenario-name').textContent !== 'untitled.scn');
    assert.notEqual(await page.inputValue('#scenario-text'), typed);
    assert.match(await notice(page), /Your edited scenario was replaced by /);
    /* Another example after the first: the typed text is still the one Undo brings back. */
    await page.keyboard.press('ArrowDown');
    await tabTo(page, 'undo-button');
    await page.keyboard.press('Enter');
    assert.equal(await page.inputValue('#scenario-text'), typed);
    assert.equal(await page.textContent('#scenario-name'), 'untitled.scn');
    assert.equal(await focused(page), 'scenario-text', 'the focus goes to the text, not to nothing');
  });

  await t.test('a shared link opened over typed text offers Undo too', async () => {
    const link = await page.evaluate(async () => (await import('/main.js')).scenario.shareAddress());
    await typeScenario(page, typed + '# more\n');
    await page.goto(link.replace('untitled.scn', 'shared.scn'));
    await page.waitForFunction(() => document.getElementById('scenario-name').textContent === 'shared.scn');
    assert.match(await notice(page), /replaced by shared\.scn/);
    await page.click('#undo-button');
    assert.equal(await page.inputValue('#scenario-text'), typed + '# more\n');
  });

  await t.test('typed text survives a reload, and Forget it lets it go', async () => {
    await page.goto(server.url, { waitUntil: 'load' });
    await typeScenario(page, typed);
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => document.getElementById('scenario-text').value !== '');
    assert.equal(await page.inputValue('#scenario-text'), typed);
    assert.match(await notice(page), /The scenario you were editing is back/);
    await tabTo(page, 'forget-button');
    await page.keyboard.press('Enter');
    const example = await page.evaluate(async () => (await import('/main.js')).scenario.examples[0]);
    assert.equal(await page.inputValue('#scenario-text'), example.text);
    assert.equal(await focused(page), 'undo-button', 'Undo is offered, and the focus is on it');
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => document.getElementById('scenario-text').value !== '');
    assert.equal(await page.inputValue('#scenario-text'), example.text);
    assert.equal(await notice(page), '');
  });
  await page.close();
});

test('the focus stays where the user is: Run gives it to Stop, Stop and the end give it back', async () => {
  const page = await openPage();
  await typeScenario(page, 'pass 1000000000\n');
  await tabTo(page, 'run-button');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.body.dataset.scenarioRun === 'running');
  assert.equal(await focused(page), 'stop-button');
  const lock = () => page.evaluate(() => [document.getElementById('r-password').textContent,
    document.getElementById('device').dataset.cover]);
  const before = await lock();
  /* Keys right after Run: the lock takes none of them. */
  await page.keyboard.type('5678');
  await page.keyboard.press('ArrowDown');
  await page.waitForTimeout(800);
  assert.deepEqual(await lock(), before);
  await page.keyboard.press('Enter');
  assert.equal(await ended(page), 'stopped');
  assert.equal(await focused(page), 'run-button');

  /* A run that ends by itself gives the focus back to Run as well. */
  await typeScenario(page, 'pass 5\n');
  await tabTo(page, 'run-button');
  await page.keyboard.press('Enter');
  assert.equal(await ended(page), 'passed');
  assert.equal(await focused(page), 'run-button');
  await page.close();
});

test('with the keyboard alone: a run, the waveform\'s cursor placed and moved, a value read, a group opened', async () => {
  const page = await openPage();
  await tabTo(page, 'run-button');
  await page.keyboard.press('Enter');
  assert.equal(await ended(page), 'passed');

  await tabTo(page, 'wave-canvas');
  await page.keyboard.press('Enter');
  const title = () => page.textContent('#cursor-title');
  await page.waitForFunction(() => /^At \d+ ms/.test(document.getElementById('cursor-title').textContent));
  const placed = Number(/^At (\d+)/.exec(await title())[1]);
  await page.keyboard.press('ArrowRight');
  await page.waitForFunction((was) => Number(/^At (\d+)/.exec(document.getElementById('cursor-title').textContent)[1]) > was,
    placed);
  const moved = Number(/^At (\d+)/.exec(await title())[1]);
  assert.ok(moved > placed, placed + ' -> ' + moved);
  assert.equal(await page.getAttribute('#cursor-title', 'aria-live'), 'polite', 'each place is announced');

  /* The values beside the plot are the next stop, named by the cursor's title. */
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'wave-cursor');
  const lockState = await page.textContent('#cursor-values dd[data-signal="lock_state"]');
  assert.match(lockState, /^STATE_LOCK_\w+/);

  /* The groups: a button each, opened and closed with Enter. */
  await tabTo(page, 'wave-canvas', true);
  await page.keyboard.press('Shift+Tab');
  const group = await page.evaluate(() => ({
    inGroups: document.activeElement.parentElement.id === 'wave-groups',
    expanded: document.activeElement.getAttribute('aria-expanded'),
    rows: Number(document.getElementById('wave-canvas').dataset.rows),
  }));
  assert.equal(group.inGroups, true);
  await page.keyboard.press('Enter');
  await page.waitForFunction((rows) => Number(document.getElementById('wave-canvas').dataset.rows) !== rows, group.rows);
  assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-expanded')),
    group.expanded === 'true' ? 'false' : 'true');
  await page.close();
});

test('a long run shows how far it has gone, draws what ran, and keeps it when stopped', async () => {
  const page = await openPage();
  await typeScenario(page, 'type 1234\npass 1000000000\n');
  await page.click('#run-button');
  await page.waitForFunction(() => /^[\d,]+ passes · .+ of lock time · [\d,]+ passes\/s$/.test(
    document.getElementById('scenario-progress').textContent), null, { timeout: 10000, polling: 100 });
  const passes = () => page.evaluate(() =>
    Number(document.getElementById('scenario-progress').textContent.split(' ')[0].replace(/,/g, '')));
  const first = await passes();
  await page.waitForFunction((was) => Number(document.getElementById('scenario-progress').textContent.split(' ')[0]
    .replace(/,/g, '')) > was, first, { timeout: 10000, polling: 100 });
  /* The waveform reaches as far as the run, while it runs. */
  const reach = await page.evaluate(() => Number(document.getElementById('wave-canvas').dataset.end));
  assert.ok(reach > 200 * first * 0.9, 'the view reaches ' + reach + ' ms after ' + first + ' passes');
  const started = Date.now();
  await page.evaluate(() => document.getElementById('scenario-outcome').textContent);
  assert.ok(Date.now() - started < 1000, 'the page answers while the run goes on');
  await page.click('#stop-button');
  assert.equal(await ended(page), 'stopped');
  assert.ok(await passes() > first);
  assert.equal(await page.isVisible('#download-vcd'), true, 'the waveform of the part that ran is offered');
  const rows = await page.evaluate(() => Number(document.getElementById('wave-canvas').dataset.rows));
  assert.ok(rows > 5, 'the waveform of the part that ran is drawn: ' + rows + ' rows');
  await page.close();
});

test('a file dropped beside the Scenario part is not opened in place of the page', async () => {
  const page = await openPage();
  const refused = await page.evaluate(() => ['device-half', 'console', 'wave-canvas'].map((id) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File(['pass\n'], 'elsewhere.scn', { type: 'text/plain' }));
    const target = document.getElementById(id);
    const over = new DragEvent('dragover', { dataTransfer: transfer, bubbles: true, cancelable: true });
    const drop = new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true });
    target.dispatchEvent(over);
    target.dispatchEvent(drop);
    return [id, over.defaultPrevented && drop.defaultPrevented];
  }));
  assert.deepEqual(refused, [['device-half', true], ['console', true], ['wave-canvas', true]]);
  assert.equal(page.url(), server.url);
  await page.close();
});

/* The headers of one answer of the test server. */
function headersOf(url) {
  return new Promise((resolve, reject) => {
    http.get(url, (response) => {
      response.resume();
      resolve(response.headers);
    }).on('error', reject);
  });
}

test('served under its policy as a header, the worker too, and kept out of other sites\' frames', async (t) => {
  const meta = fs.readFileSync(path.join(WEB_DIR, 'index.html'), 'utf8');
  await t.test('every file carries the page\'s policy and frame-ancestors \'none\'', async () => {
    for (const file of ['', 'replay-worker.js', 'doorlock-replay.js', 'main.js']) {
      const headers = await headersOf(server.url + file);
      assert.equal(headers['content-security-policy'], headerPolicy(WEB_DIR), file);
      assert.ok(meta.includes('content="' + headers['content-security-policy'].replace("; frame-ancestors 'none'", '') + '"'));
      assert.match(headers['content-security-policy'], /frame-ancestors 'none'$/);
    }
  });
  await t.test('the web servers\' examples in the docs say the same policy', () => {
    const docs = fs.readFileSync(path.join(__dirname, '..', '..', 'docs', 'web.md'), 'utf8');
    const examples = [...docs.matchAll(/Content-Security-Policy "([^"]+)"/g)].map((match) => match[1]);
    assert.equal(examples.length, 3);
    for (const example of examples) {
      assert.equal(example, headerPolicy(WEB_DIR));
    }
  });
  await t.test('a page of another origin that frames it shows no page', async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'doorlock-frame-'));
    fs.writeFileSync(path.join(folder, 'index.html'), '<!doctype html><title>elsewhere</title><iframe src="' + server.url + '"></iframe>');
    const other = await startStaticServer(folder, { headers: false });
    const page = await browser.newPage();
    try {
      await page.goto(other.url.replace('127.0.0.1', 'localhost'), { waitUntil: 'load' });
      await page.waitForTimeout(500);
      const frame = page.frames().find((f) => f !== page.mainFrame());
      assert.ok(frame, 'the frame is there');
      assert.equal(await frame.$('#scenario').catch(() => null), null, 'the page did not load in the frame');
    } finally {
      await page.close();
      await other.close();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });
});

test('on a phone: no sideways scroll, nothing cut, the drawing\'s text readable, the plot most of the waveform', async () => {
  for (const width of [360, 390]) {
    const page = await openPage('', { width, height: 844 });
    await tabTo(page, 'run-button');
    await page.keyboard.press('Enter');
    assert.equal(await ended(page), 'passed');
    await page.waitForTimeout(200);
    const fit = await page.evaluate(() => {
      const screen = document.documentElement.clientWidth;
      const wider = [...document.querySelectorAll('body *')].filter((element) => {
        const box = element.getBoundingClientRect();
        return box.width > 0 && box.right > screen + 0.5 && !element.classList.contains('skip-link');
      }).map((element) => element.id || element.className.baseVal || element.className || element.tagName);
      const cut = [...document.querySelectorAll('button, label, select, .hint, dt, dd')]
        .filter((element) => element.scrollWidth > element.clientWidth + 1)
        .map((element) => element.id || element.textContent.trim().slice(0, 24));
      const drawing = document.getElementById('device');
      const scale = drawing.getBoundingClientRect().width / drawing.viewBox.baseVal.width;
      const smallest = Math.min(...[...drawing.querySelectorAll('text')]
        .map((text) => parseFloat(getComputedStyle(text).fontSize) * scale));
      const canvas = document.getElementById('wave-canvas');
      return {
        scroll: document.documentElement.scrollWidth - screen,
        wider, cut, smallest,
        plotShare: (canvas.clientWidth - Number(canvas.dataset.labels)) / canvas.clientWidth,
      };
    });
    assert.equal(fit.scroll, 0, width + ' px: scrolls sideways, past it: ' + fit.wider.join(', '));
    assert.deepEqual(fit.cut, [], width + ' px');
    assert.ok(fit.smallest >= 12, width + ' px: the drawing\'s smallest text is ' + fit.smallest.toFixed(1) + ' px');
    assert.ok(fit.plotShare >= 0.6, width + ' px: the plot has ' + Math.round(fit.plotShare * 100) + '% of the waveform');
    await page.close();
  }
});

test('no policy violation, console error, failed load or request elsewhere on any page', () => {
  assert.deepEqual(problems, []);
});
