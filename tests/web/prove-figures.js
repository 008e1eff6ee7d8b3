/*
 * The Prove part's figures next to the native checker's: the same check run
 * in the page (Debian's Chromium, headless) and by the native doorlock-check,
 * taking turns, so that both see the same load. Not a test: it prints a
 * table and judges nothing.
 *
 *   node prove-figures.js [RUNS]      (default 5 runs of each, in tests/web)
 *
 * The page's time is from pressing Prove to the report; its first check also
 * loads and compiles the checker, so it is given apart from the median of
 * the others. The page's memory is the WebAssembly memory at the end (it
 * only grows), the native one the peak its report gives. DOORLOCK_WEB_DIR,
 * DOORLOCK_CHROMIUM and DOORLOCK_CHECK as for prove-page.test.js.
 */
'use strict';

const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');
const { launchBrowser, startStaticServer } = require('./static-server');

const WEB_DIR = path.resolve(process.env.DOORLOCK_WEB_DIR || path.join(__dirname, '..', '..', 'build-web'));
const CHROMIUM = process.env.DOORLOCK_CHROMIUM || '/usr/bin/chromium';
const NATIVE = path.resolve(process.env.DOORLOCK_CHECK || path.join(__dirname, '..', '..', 'build', 'doorlock-check'));
const RUNS = Number(process.argv[2] || 5);

const CHECKS = [
  { name: 'default', timing: 'period', args: ['--keys', 'queued'] },
  { name: '--spacing 150-250', timing: 'spacing', args: ['--keys', 'queued', '--spacing', '150-250'] },
];

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function load() {
  return fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
}

/* One native check, in a folder of its own: wall milliseconds and the peak its report gives. */
function native(args) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'doorlock-figures-'));
  const started = process.hrtime.bigint();
  let stdout;
  try {
    stdout = execFileSync(NATIVE, ['--json', '--out', 'check-out', ...args], { cwd: folder, encoding: 'utf8' });
  } catch (error) {
    stdout = error.stdout;
  }
  const wallMs = Number(process.hrtime.bigint() - started) / 1e6;
  fs.rmSync(folder, { recursive: true, force: true });
  return { wallMs, bytes: JSON.parse(stdout).peak_bytes };
}

/* One check in the page: wall milliseconds from Prove to the report, and the WebAssembly memory then. */
async function inPage(page, timing) {
  await page.check('input[name="prove-timing"][value="' + timing + '"]');
  await page.click('#prove-button');
  await page.waitForFunction(() => ['passed', 'failed', 'error', 'stopped'].includes(document.body.dataset.proveRun),
    null, { timeout: 600000, polling: 20 });
  const last = await page.evaluate(() => window.doorlockProve.last());
  if (!last || !last.report) {
    throw new Error('the page gave no report');
  }
  return { wallMs: last.wallMs, bytes: last.memoryBytes };
}

async function main() {
  const server = await startStaticServer(WEB_DIR);
  const browser = await launchBrowser(chromium, CHROMIUM);
  try {
    console.log('load before: ' + load());
    for (const check of CHECKS) {
      const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
      await page.goto(server.url, { waitUntil: 'load' });
      await page.evaluate(async () => {
        const main = await import('/main.js');
        window.doorlockProve = main.prove;
        await main.prove.loaded;
      });
      const pageRuns = [];
      const nativeRuns = [];
      for (let run = 0; run < RUNS; run++) {
        pageRuns.push(await inPage(page, check.timing));
        nativeRuns.push(native(check.args));
      }
      await page.close();
      const rest = pageRuns.slice(1).map((r) => r.wallMs);
      const pageMs = median(rest.length ? rest : [pageRuns[0].wallMs]);
      const nativeMs = median(nativeRuns.map((r) => r.wallMs));
      console.log(check.name + ': page ' + Math.round(pageMs) + ' ms (first, with the load and compile: ' +
        Math.round(pageRuns[0].wallMs) + ' ms), ' + Math.round(Math.max(...pageRuns.map((r) => r.bytes)) / 1e6) +
        ' MB; native ' + Math.round(nativeMs) + ' ms, ' + Math.round(median(nativeRuns.map((r) => r.bytes)) / 1e6) +
        ' MB; page / native ' + (pageMs / nativeMs).toFixed(2) + ' (medians of ' + RUNS + ')');
    }
    console.log('load after: ' + load());
  } finally {
    await browser.close();
    await server.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
