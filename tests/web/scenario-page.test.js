/*
 * The page's Scenario part in a real browser (Debian's Chromium, driven by
 * playwright-core): scenarios run by doorlock-replay in a worker, their
 * outcome as the exit status means it, the waveform's data, shared links,
 * and a run that has to be stopped. The page is served from the build
 * folder (DOORLOCK_WEB_DIR, default ../../build-web) on 127.0.0.1.
 */
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const zlib = require('node:zlib');
const path = require('node:path');
const { after, before, test } = require('node:test');
const { chromium } = require('playwright-core');
const { launchBrowser, startStaticServer, watchPage } = require('./static-server');

const WEB_DIR = path.resolve(process.env.DOORLOCK_WEB_DIR || path.join(__dirname, '..', '..', 'build-web'));
const CHROMIUM = process.env.DOORLOCK_CHROMIUM || '/usr/bin/chromium';
const SCREENSHOT = process.env.DOORLOCK_SCENARIO_SCREENSHOT || path.join(WEB_DIR, 'scenario-screenshot.png');
const ENDED = ['passed', 'failed', 'error', 'stopped'];

let server;
let browser;
const pageErrors = [];

async function openPage(hash = '') {
  const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
  await watchPage(page, pageErrors, server.url);
  await page.goto(server.url + hash, { waitUntil: 'load' });
  await exposeModules(page);
  return page;
}

/* The page keeps no globals: the test reaches its parts through its module, under names of the test's own. */
async function exposeModules(page) {
  await page.evaluate(async () => {
    const main = await import('/main.js');
    window.doorlockScenario = main.scenario;
    window.doorlockLive = main.live;
  });
}

/* Runs the text in the editor as NAME and waits for the outcome; gives what the page shows. */
async function runScenario(page, name, text) {
  await page.evaluate(([n, t]) => window.doorlockScenario.setScenario(n, t), [name, text]);
  await page.click('#run-button');
  return outcomeOf(page);
}

async function outcomeOf(page, timeout = 20000) {
  /* The console takes a long transcript in steps, one per frame: wait for all of it. */
  await page.waitForFunction((ended) => ended.includes(document.body.dataset.scenarioRun) &&
    document.getElementById('transcript').dataset.shown === 'all', ENDED, { timeout, polling: 50 });
  return page.evaluate(() => ({
    kind: document.body.dataset.scenarioRun,
    title: document.getElementById('scenario-outcome').textContent,
    message: document.getElementById('scenario-message').textContent,
    markedLine: Number(document.getElementById('scenario-text').dataset.markedLine),
    markVisible: !document.getElementById('scenario-line-mark').hidden,
    transcript: document.getElementById('transcript').textContent,
    transcriptLink: document.getElementById('download-transcript').getAttribute('href'),
    vcdLink: document.getElementById('download-vcd').getAttribute('href'),
  }));
}

/* The changes of a signal as the waveform view holds them: [[ms, value], ...]. */
async function changesOf(page, signalName) {
  return page.evaluate((name) => {
    const found = [];
    const walk = (node) => node.children.forEach((child) => {
      if (child.kind === 'group') {
        walk(child);
      } else if (child.kind === 'signal' && child.signal && child.signal.name === name) {
        const changes = child.signal.changes;
        for (let i = 0; i < changes.length; i++) {
          found.push([changes.times[i], changes.values[i]]);
        }
      }
    });
    walk(window.doorlockScenario.wave.layout);
    return found;
  }, signalName);
}

before(async () => {
  assert.ok(fs.existsSync(path.join(WEB_DIR, 'doorlock-replay.wasm')),
    'no built page in ' + WEB_DIR + ': run web/build.sh first');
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

test('every bundled example runs and every expect holds', async () => {
  const page = await openPage();
  const names = await page.evaluate(() => window.doorlockScenario.examples.map((example) => example.name));
  const inRepository = fs.readdirSync(path.join(__dirname, '..', '..', 'examples')).filter((f) => f.endsWith('.scn')).sort();
  assert.deepEqual(names, inRepository, 'the page bundles the files of examples/');
  for (let index = 0; index < names.length; index++) {
    await page.selectOption('#scenario-example', String(index));
    await page.click('#run-button');
    const result = await outcomeOf(page);
    assert.equal(result.kind, 'passed', names[index] + ': ' + result.title + '\n' + result.message);
    assert.ok(result.transcript.startsWith('KVRNMain init()\n'), names[index]);
    assert.ok(result.transcriptLink && result.vcdLink, 'both downloads are offered');
  }
  await page.close();
});

test('the waveform shows the lock closing 3000 ms after the door, with the states by name', async () => {
  const page = await openPage();
  const index = await page.evaluate(() => window.doorlockScenario.examples.findIndex((e) => e.name === '05-auto-lock.scn'));
  await page.selectOption('#scenario-example', String(index));
  await page.click('#run-button');
  assert.equal((await outcomeOf(page)).kind, 'passed');

  const door = await changesOf(page, 'door');
  const lock = await changesOf(page, 'lock');
  const CLOSED = 0;
  const lockClosed = lock.find(([, value]) => value === CLOSED);
  assert.ok(lockClosed, 'the lock closes: ' + JSON.stringify(lock));
  const doorClosed = door.filter(([time, value]) => value === CLOSED && time <= lockClosed[0]).pop();
  assert.ok(doorClosed, 'the door was closed before: ' + JSON.stringify(door));
  assert.equal(lockClosed[0] - doorClosed[0], 3000);

  /* What the last frame drew: the lock state's segments carry the registry's names. */
  await page.locator('#wave-canvas').scrollIntoViewIfNeeded();
  await page.waitForFunction(() => window.doorlockScenario.wave.drawn.some((row) => row.path.endsWith('lock_state')));
  const lockStates = await page.evaluate(() => window.doorlockScenario.wave.drawn
    .find((row) => row.path.endsWith('lock_state')).segments.map((segment) => segment[2]));
  assert.deepEqual(lockStates, ['STATE_LOCK_OPEN', 'STATE_LOCK_CLOSE']);

  /* The cursor at the closing pass: every value then, and the panel that pass wrote. */
  await page.evaluate((time) => window.doorlockScenario.wave.setCursor(time), lockClosed[0]);
  const lockValue = await page.textContent('#cursor-values dd[data-signal="lock"]');
  assert.equal(lockValue, '0 CLOSED');
  assert.equal(await page.textContent('#cursor-values dd[data-signal="lock_state"]'), 'STATE_LOCK_CLOSE');
  const panel = await page.textContent('#cursor-panel');
  assert.ok(panel.startsWith('KVRNLock autoLock()\nKVRNLock lockManager()\n'), panel);
  assert.ok(panel.includes('잠금장치 = 닫힘'), panel);

  /* From the pass that closed the door, → takes the cursor to the next change: the lock closing. */
  await page.evaluate((time) => window.doorlockScenario.wave.setCursor(time), doorClosed[0]);
  await page.focus('#wave-canvas');
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.evaluate(() => window.doorlockScenario.wave.cursor), lockClosed[0]);

  /* The picture for the documentation: the whole run, the cursor on the closing pass. */
  await page.evaluate(() => window.scrollTo(0, document.getElementById('scenario').offsetTop));
  await page.waitForTimeout(200);
  await page.locator('#scenario').screenshot({ path: SCREENSHOT });

  /* Zoom and pan change the view, not the data. */
  const before = await page.evaluate(() => [window.doorlockScenario.wave.start, window.doorlockScenario.wave.end]);
  await page.click('#wave-zoom-in');
  await page.focus('#wave-canvas');
  await page.keyboard.press('Shift+ArrowRight');
  const after = await page.evaluate(() => [window.doorlockScenario.wave.start, window.doorlockScenario.wave.end]);
  const span = (view) => view[1] - view[0];
  assert.ok(Math.abs(span(after) - span(before) / 2) < 1e-6, 'zoomed in twice as close: ' + before + ' -> ' + after);
  assert.ok(after[0] > before[0], 'panned to later times: ' + before + ' -> ' + after);
  assert.deepEqual(await changesOf(page, 'lock'), lock);
  await page.close();
});

test('a faulty scenario shows its line and the program\'s message', async (t) => {
  const page = await openPage();
  const cases = [
    {
      what: 'an expect that does not hold',
      text: '# the door starts open\ntype 1234\n\nexpect lock OPENED\nexpect door CLOSED\npass\n',
      kind: 'failed', line: 5, message: 'wrong-door.scn:5: expect door: wanted CLOSED (0), got OPENED (1)',
    },
    {
      what: 'an unknown step',
      text: 'type 1234\npass 2\njump 3\n',
      kind: 'error', line: 3, message: "wrong-door.scn:3: error: unknown step 'jump'",
    },
    {
      what: 'a number out of range, far down the file',
      text: '# x\n'.repeat(60) + 'pass 0\n',
      kind: 'error', line: 61, message: 'wrong-door.scn:61: error:',
    },
    {
      what: 'a faulty line far down a scenario too long to edit',
      text: 'type 1234\n' + 'pass\n'.repeat(14998) + 'expect lock CLOSED\n' + 'pass\n'.repeat(10000),
      kind: 'failed', line: 15000, message: 'wrong-door.scn:15000: expect lock: wanted CLOSED (0), got OPENED (1)',
    },
  ];
  for (const c of cases) {
    await t.test(c.what, async () => {
      const result = await runScenario(page, 'wrong-door.scn', c.text);
      assert.equal(result.kind, c.kind, result.title + '\n' + result.message);
      assert.ok(result.message.startsWith(c.message), result.message);
      assert.equal(result.markedLine, c.line);
      assert.ok(result.markVisible, 'the line is highlighted');
      /* The marked line is in view in the editor. */
      const inView = await page.evaluate(() => {
        const mark = document.getElementById('scenario-line-mark').getBoundingClientRect();
        const box = document.getElementById('scenario-text').getBoundingClientRect();
        return mark.top >= box.top && mark.bottom <= box.bottom;
      });
      assert.ok(inView, 'the marked line is scrolled into view');
      /* The gutter beside the mark numbers it as the file does. */
      const number = await page.evaluate(() => {
        const mark = document.getElementById('scenario-line-mark').getBoundingClientRect();
        const gutter = document.getElementById('scenario-gutter');
        const lines = gutter.textContent.split('\n');
        const height = parseFloat(getComputedStyle(gutter).lineHeight);
        const index = Math.round((mark.top - gutter.getBoundingClientRect().top) / height);
        return Number(lines[index]);
      });
      assert.equal(number, c.line);
      if (c.kind === 'error') {
        assert.equal(result.transcript, '', 'no pass runs for a faulty scenario');
      }
    });
  }
  await t.test('a file that is not text is refused before it runs', async () => {
    await page.setInputFiles('#scenario-file', {
      name: 'picture.png', mimeType: 'image/png', buffer: Buffer.from([0x89, 0x50, 0x4e, 0x47, 0, 0, 0, 13]),
    });
    await page.waitForFunction(() => document.getElementById('scenario-outcome').dataset.kind === 'error');
    const message = await page.textContent('#scenario-message');
    assert.match(message, /not a text file/);
  });
  await t.test('a scenario too long to run is refused at once', async () => {
    await page.evaluate(() => window.doorlockScenario.setScenario('huge.scn', '# padding\n'.repeat(1700000)));
    await page.click('#run-button');
    await page.waitForFunction(() => document.getElementById('scenario-outcome').dataset.kind === 'error');
    assert.match(await page.textContent('#scenario-message'), /at most 16777216/);
    assert.equal(await page.isEnabled('#run-button'), true);
  });
  await t.test('a file dropped on the Scenario part is loaded under its name', async () => {
    const dataTransfer = await page.evaluateHandle(() => {
      const transfer = new DataTransfer();
      transfer.items.add(new File(['type 1234\ntap up\npass\nexpect lock CLOSED\n'], 'dropped.scn', { type: 'text/plain' }));
      return transfer;
    });
    await page.dispatchEvent('#scenario', 'dragover', { dataTransfer });
    await page.dispatchEvent('#scenario', 'drop', { dataTransfer });
    await page.waitForFunction(() => document.getElementById('scenario-name').textContent === 'dropped.scn');
    assert.equal(await page.inputValue('#scenario-text'), 'type 1234\ntap up\npass\nexpect lock CLOSED\n');
    await page.click('#run-button');
    assert.equal((await outcomeOf(page)).kind, 'passed');
  });
  await t.test('a file chosen with the picker is loaded under its name', async () => {
    await page.setInputFiles('#scenario-file', {
      name: 'mine.scn', mimeType: 'text/plain', buffer: Buffer.from('type 12\nexpect password[1] 9\n'),
    });
    await page.waitForFunction(() => document.getElementById('scenario-name').textContent === 'mine.scn');
    await page.click('#run-button');
    const result = await outcomeOf(page);
    assert.equal(result.kind, 'failed');
    assert.ok(result.message.startsWith('mine.scn:2: expect password[1]: wanted 9, got 2'), result.message);
  });
  await page.close();
});

test('a shared link opens the page with the scenario, which runs on Run and reproduces the run', async (t) => {
  const page = await openPage();
  const text = '# shared: a wrong entry\ntype 1234\ntap up\npass\ntype 1235\nexpect h_alarm2 OFF\n';
  const first = await runScenario(page, 'shared-case.scn', text);
  assert.equal(first.kind, 'failed');
  const address = await page.evaluate(() => window.doorlockScenario.shareAddress());
  assert.match(address, /#scenario=shared-case\.scn:[A-Za-z0-9_-]+$/);
  await page.close();
  const same = (result) => ({ kind: result.kind, message: result.message, line: result.markedLine, transcript: result.transcript });

  await t.test('the link loads and shows the scenario, and waits for Run', async () => {
    const opened = await openPage(address.slice(address.indexOf('#')));
    await opened.waitForFunction(() => document.getElementById('scenario-name').textContent === 'shared-case.scn');
    assert.equal(await opened.inputValue('#scenario-text'), text);
    await opened.waitForTimeout(300);
    assert.equal(await opened.evaluate(() => window.doorlockScenario.run()), null, 'nothing runs before Run');
    await opened.click('#run-button');
    assert.deepEqual(same(await outcomeOf(opened)), same(first));
    await opened.close();
  });

  await t.test('a link that ends in &run runs its small scenario at once', async () => {
    const opened = await openPage(address.slice(address.indexOf('#')) + '&run');
    assert.deepEqual(same(await outcomeOf(opened)), same(first));
    await opened.close();
  });
});

test('a link that holds no readable scenario says so, and runs nothing', async (t) => {
  const bomb = zlib.deflateRawSync(Buffer.alloc(20 << 20, 0x23)).toString('base64url');
  const cases = [
    { what: 'data that does not inflate', hash: '#scenario=bad.scn:AAAA', message: /does not unpack/ },
    { what: 'data with base64 padding', hash: '#scenario=bad.scn:AAAA==', message: /no padding/ },
    { what: 'data with a character outside base64url', hash: '#scenario=bad.scn:AA+A', message: /not base64url/ },
    { what: 'no name and data apart', hash: '#scenario=bad.scn', message: /no ":"/ },
    { what: 'a scenario that unpacks past the limit', hash: '#scenario=bomb.scn:' + bomb, message: /more than 16777216 bytes/ },
  ];
  for (const c of cases) {
    await t.test(c.what, async () => {
      const page = await openPage(c.hash);
      await page.waitForFunction(() => document.getElementById('scenario-outcome').dataset.kind === 'error');
      assert.equal(await page.textContent('#scenario-outcome'), 'the link holds no readable scenario');
      assert.match(await page.textContent('#scenario-message'), c.message);
      assert.equal(await page.evaluate(() => window.doorlockScenario.run()), null);
      await page.close();
    });
  }
});

/* This test's browser renderers, from /proc: every renderer below this process. */
function rendererPids() {
  const parents = new Map();
  const renderers = [];
  for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = fs.readFileSync('/proc/' + pid + '/stat', 'utf8');
      parents.set(Number(pid), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
      if (fs.readFileSync('/proc/' + pid + '/cmdline', 'utf8').includes('--type=renderer')) {
        renderers.push(Number(pid));
      }
    } catch (error) {
      /* a process that ended meanwhile */
    }
  }
  const ours = (pid) => {
    for (let at = pid; at > 1; at = parents.get(at) || 0) {
      if (at === process.pid) {
        return true;
      }
    }
    return false;
  };
  return renderers.filter(ours);
}

/* The resident memory of the processes (bytes), from /proc. */
function memoryOf(pids) {
  return pids.reduce((sum, pid) => {
    try {
      const rss = /VmRSS:\s+(\d+) kB/.exec(fs.readFileSync('/proc/' + pid + '/status', 'utf8'));
      return sum + (rss ? Number(rss[1]) * 1024 : 0);
    } catch (error) {
      return sum;
    }
  }, 0);
}

/* The memory of this test's browser renderers (resident, bytes). */
function rendererMemory() {
  return memoryOf(rendererPids());
}

/* A deflate bomb made without holding its output: size zero bytes, packed, as base64url. */
function packedZeros(size) {
  const deflate = zlib.createDeflateRaw({ level: 9 });
  const parts = [];
  deflate.on('data', (part) => parts.push(part));
  const zeros = Buffer.alloc(1 << 20);
  for (let left = size; left > 0; left -= zeros.length) {
    deflate.write(zeros.subarray(0, Math.min(left, zeros.length)));
  }
  return new Promise((resolve) => deflate.end(() => resolve(Buffer.concat(parts).toString('base64url'))));
}

test('a bomb link that passes the length check is refused quickly, the renderer growing little', async () => {
  /* 760 MiB of zeros: a link of about a million characters, just inside the length a link may have. */
  const hash = '#scenario=bomb.scn:' + await packedZeros(760 << 20);
  assert.ok(hash.length > 1000000 && hash.length <= 1 << 20, hash.length + ' characters');
  const page = await openPage();
  await page.waitForFunction(() => document.getElementById('scenario-outcome').textContent === 'no run yet');
  /* The time the page takes, on its own clock: from the new address to the answer shown. */
  await page.evaluate(() => {
    new MutationObserver(() => {
      if (window.bombTimes && document.getElementById('scenario-outcome').dataset.kind === 'error') {
        window.bombTimes.answered = window.bombTimes.answered || performance.now();
      }
    }).observe(document.getElementById('scenario-outcome'), { attributes: true });
  });
  await page.waitForTimeout(500);
  const before = rendererMemory();
  let peak = before;
  /* Sampled from the renderers found now: a look at all of /proc each time would take the machine from the page. */
  const renderers = rendererPids();
  const sampler = setInterval(() => {
    peak = Math.max(peak, memoryOf(renderers));
  }, 25);
  /* As when the link is pasted into the address bar of the open page. */
  await page.evaluate((link) => {
    window.bombTimes = { asked: performance.now() };
    location.hash = link;
  }, hash);
  await page.waitForFunction(() => document.getElementById('scenario-outcome').dataset.kind === 'error', null,
    { timeout: 20000, polling: 50 });
  clearInterval(sampler);
  peak = Math.max(peak, rendererMemory());
  const growth = peak - before;
  const times = await page.evaluate(() => window.bombTimes);
  const answered = Math.round(times.answered - times.asked);
  console.log('bomb link: ' + hash.length + ' characters; renderer ' + (before >> 20) + ' MiB, grew at most ' +
    (growth >> 20) + ' MiB; answered in ' + answered + ' ms');
  assert.match(await page.textContent('#scenario-message'), /unpacks to more than 16777216 bytes/);
  assert.ok(growth < 64 << 20, 'the renderer grew ' + (growth >> 20) + ' MiB');
  assert.ok(answered < 1000, 'answered after ' + answered + ' ms');
  await page.close();
});

test('every input is checked before it is read', async (t) => {
  const page = await openPage();
  await page.waitForFunction(() => document.querySelectorAll('#keys button').length > 0);

  await t.test('a 1 GiB file is refused by its size, before any of it is read', async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'doorlock-huge-'));
    const huge = path.join(folder, 'huge.scn');
    fs.writeFileSync(huge, '');
    fs.truncateSync(huge, 1 << 30);
    try {
      await page.evaluate(() => {
        window.fileReads = 0;
        const read = Blob.prototype.arrayBuffer;
        Blob.prototype.arrayBuffer = function () {
          window.fileReads++;
          return read.call(this);
        };
      });
      const memory = rendererMemory();
      const started = Date.now();
      await page.setInputFiles('#scenario-file', huge);
      await page.waitForFunction(() => document.getElementById('scenario-outcome').dataset.kind === 'error');
      const took = Date.now() - started;
      assert.match(await page.textContent('#scenario-message'), /1073741824 bytes; a scenario may have at most 16777216/);
      assert.equal(await page.evaluate(() => window.fileReads), 0, 'nothing of the file was read');
      assert.ok(took < 3000, 'refused after ' + took + ' ms');
      const grown = rendererMemory() - memory;
      assert.ok(grown < 64 << 20, 'the renderers grew by ' + grown + ' bytes');
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });

  await t.test('names of any length stay on one line, with direction marks and controls escaped', async () => {
    const cases = [
      { name: 'n'.repeat(200) + '.scn', shown: 'n'.repeat(59) + '…' },
      { name: 'x'.repeat(100000) + '.scn', shown: 'x'.repeat(59) + '…' },
      { name: 'invoice-red\u202Egnp.scn', shown: 'invoice-red\\xe2\\x80\\xaegnp.scn' },
      { name: 'two\nlines\t.scn', shown: 'two\\x0alines\\t.scn' },
    ];
    for (const c of cases) {
      await page.evaluate(([n]) => window.doorlockScenario.setScenario(n, 'pass\n'), [c.name]);
      const view = await page.evaluate(() => {
        const name = document.getElementById('scenario-name');
        return { text: name.textContent, height: name.getBoundingClientRect().height,
          pageWidth: document.documentElement.scrollWidth, window: window.innerWidth };
      });
      assert.equal(view.text, c.shown);
      assert.ok(view.pageWidth <= view.window, 'the page is ' + view.pageWidth + ' px wide in ' + view.window);
      assert.ok(view.height < 30, 'one line: ' + view.height + ' px');
    }
  });

  await t.test('a scenario named like the worker\'s waveform runs, and its waveform is a waveform', async () => {
    const result = await runScenario(page, 'run.vcd', 'type 1234\ntap up\npass\nexpect lock CLOSED\n');
    assert.equal(result.kind, 'passed', result.message);
    assert.ok(result.vcdLink, 'the waveform is offered');
    /* What the download holds (the policy lets no script fetch a blob: the test reads the run's bytes). */
    const dump = await page.evaluate(async () => (await new Blob(window.doorlockScenario.run().vcd).text()).slice(0, 9));
    assert.equal(dump, '$comment\n');
  });
  await page.close();
});

test('a run that would never end is stopped, and what it wrote is kept', async () => {
  const page = await openPage();
  await page.evaluate(() => window.doorlockScenario.setScenario('forever.scn', 'type 1234\npass 1000000000\n'));
  await page.click('#run-button');
  await page.waitForFunction(() => document.getElementById('transcript').textContent.includes('STATE_PW_SET\t'),
    null, { timeout: 10000, polling: 50 });
  /* The page answers at once while the run goes on in its worker. */
  const started = Date.now();
  await page.evaluate(() => document.getElementById('scenario-outcome').textContent);
  assert.ok(Date.now() - started < 1000, 'the page answered after ' + (Date.now() - started) + ' ms');
  assert.equal(await page.evaluate(() => document.body.dataset.scenarioRun), 'running');
  const stopping = Date.now();
  await page.click('#stop-button');
  await page.waitForFunction(() => document.body.dataset.scenarioRun === 'stopped', null, { polling: 10 });
  const stopMs = Date.now() - stopping;
  assert.ok(stopMs < 1000, 'the run stopped ' + stopMs + ' ms after Stop');
  const result = await outcomeOf(page, 5000);
  assert.equal(result.kind, 'stopped');
  assert.ok(result.transcript.startsWith('KVRNMain init()\n'));
  assert.ok(result.transcript.includes('STATE_PW_SET\t'), 'the panels written before the stop are kept');
  assert.ok(result.transcriptLink, 'the transcript so far can be downloaded');
  assert.equal(await page.isEnabled('#run-button'), true);
  await page.close();
});

test('on a machine without a Korean font the console shows the panel in the page\'s own font', async () => {
  /* A browser that sees only the DejaVu fonts: no system font has Hangul. */
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'doorlock-fonts-'));
  fs.writeFileSync(path.join(folder, 'fonts.conf'), '<?xml version="1.0"?>\n' +
    '<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig>\n' +
    '  <dir>/usr/share/fonts/truetype/dejavu</dir>\n' +
    '  <cachedir>' + path.join(folder, 'cache') + '</cachedir>\n</fontconfig>\n');
  const bare = await chromium.launch({
    executablePath: CHROMIUM,
    headless: true,
    timeout: 60000,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
    env: Object.assign({}, process.env, { FONTCONFIG_FILE: path.join(folder, 'fonts.conf') }),
  });
  try {
    const page = await bare.newPage({ viewport: { width: 1280, height: 760 } });
    await page.goto(server.url, { waitUntil: 'load' });
    await page.waitForFunction(() => document.getElementById('console').textContent.includes('잠금장치'));
    /* Nothing asks for the font but the console's Hangul: it is loaded only when the browser falls back to it. */
    await page.waitForFunction(() => Array.from(document.fonts)
      .some((face) => face.family.replace(/"/g, '') === 'Doorlock Panel Hangul' && face.status === 'loaded'),
    null, { timeout: 10000 });
    const held = await page.evaluate(() => document.fonts.check('13px "Doorlock Panel Hangul"',
      '키센서 평소 감지됨 커버 열림 닫힘 잠금버튼 눌림 문 비밀번호 백라이트 켜짐 꺼짐 잠금장치'));
    assert.equal(held, true, 'the font holds every syllable of the panel');
  } finally {
    await bare.close();
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

test('the live part names the states as the program\'s registry does', async () => {
  const page = await openPage();
  await page.waitForFunction(() => document.getElementById('r-password-state').textContent === 'STATE_PW_UNSET' &&
    document.getElementById('r-lock-state').textContent === 'STATE_LOCK_OPEN', null, { timeout: 10000 });
  await page.close();
});

test('a live session saved as a scenario plays back to the console\'s text', async () => {
  const page = await openPage();
  const passes = async (count) => {
    const start = Number(await page.evaluate(() => document.getElementById('device').dataset.passes || 0));
    await page.waitForFunction((wanted) => Number(document.getElementById('device').dataset.passes) >= wanted,
      start + count, { timeout: 10000, polling: 50 });
  };
  await page.waitForFunction(() => document.getElementById('console').textContent.includes('STATE_PW_UNSET'));
  /* The password, two digits typed faster than the passes, the lock button, a wrong entry, the cover. */
  for (const key of ['Digit4', 'Digit0', 'Digit9', 'Digit6', 'ArrowUp']) {
    await page.keyboard.press(key);
    await passes(1);
  }
  await page.keyboard.press('Digit1');
  await page.keyboard.press('Digit2');
  await passes(4);
  await page.click('#keys button:text-is("3")');
  await page.keyboard.down('ArrowDown');
  await passes(3);
  await page.keyboard.up('ArrowDown');
  await passes(12);

  /* Between two passes: the record so far and the console, then the download of the same record. */
  const [downloaded, snapshot] = await Promise.all([
    page.waitForEvent('download'),
    page.evaluate(() => {
      const taken = { scenario: window.doorlockLive.sessionScenario(), console: window.doorlockLive.consoleText() };
      document.getElementById('save-session-button').click();
      return taken;
    }),
  ]);
  assert.equal(downloaded.suggestedFilename(), 'session.scn');
  assert.equal(fs.readFileSync(await downloaded.path(), 'utf8'), snapshot.scenario);
  assert.match(snapshot.scenario, /^start \d+$/m);
  assert.match(snapshot.scenario, /^tap up$/m);
  assert.match(snapshot.console, /STATE_PW_SET\tSTATE_LOCK_CLOSE/);

  const result = await runScenario(page, 'session.scn', snapshot.scenario);
  assert.equal(result.kind, 'passed', result.message);
  assert.equal(result.transcript, snapshot.console);
  await page.close();
});

test('the pages reported no errors', () => {
  assert.deepEqual(pageErrors, []);
});
