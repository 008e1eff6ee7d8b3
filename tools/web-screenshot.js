#!/usr/bin/env node
/*
 * web-screenshot.js [--size WxH] [--screen] SCENARIO OUT.png [CURSOR_MS]:
 * runs a scenario in the web page's Scenario part (Debian's Chromium, driven
 * by the browser test's playwright-core) and saves a picture of that part:
 * the scenario, its outcome, the transcript and the waveform, with the
 * cursor at CURSOR_MS. --size sets the browser's window (1400x1000 unless
 * given; 390x844 is a phone); --screen pictures what the window shows from
 * the top of the page instead of the Scenario part.
 * The page is served from build-web/ (DOORLOCK_WEB_DIR), built by
 * web/build.sh; run `npm ci` in tests/web once first. Used for the pictures
 * in docs/.
 */
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const root = path.join(__dirname, '..');
const { chromium } = require(path.join(root, 'tests', 'web', 'node_modules', 'playwright-core'));
const { launchBrowser, startStaticServer } = require(path.join(root, 'tests', 'web', 'static-server'));

async function main() {
  const args = process.argv.slice(2);
  let size = [1400, 1000];
  let screen = false;
  for (let i = 0; i < args.length;) {
    if (args[i] === '--size' && /^\d+x\d+$/.test(args[i + 1] || '')) {
      size = args[i + 1].split('x').map(Number);
      args.splice(i, 2);
    } else if (args[i] === '--screen') {
      screen = true;
      args.splice(i, 1);
    } else {
      i++;
    }
  }
  const [scenarioPath, out, cursor] = args;
  if (!scenarioPath || !out || args.length > 3 || args.some((arg) => arg.startsWith('--'))) {
    console.error('usage: tools/web-screenshot.js [--size WxH] [--screen] SCENARIO OUT.png [CURSOR_MS]');
    process.exit(2);
  }
  const text = fs.readFileSync(scenarioPath, 'utf8');
  const server = await startStaticServer(path.resolve(process.env.DOORLOCK_WEB_DIR || path.join(root, 'build-web')));
  const browser = await launchBrowser(chromium, process.env.DOORLOCK_CHROMIUM || '/usr/bin/chromium');
  try {
    const page = await browser.newPage({ viewport: { width: size[0], height: size[1] } });
    await page.goto(server.url, { waitUntil: 'load' });
    await page.evaluate(async ([n, t]) => (await import('/main.js')).scenario.setScenario(n, t), [path.basename(scenarioPath), text]);
    await page.click('#run-button');
    await page.waitForFunction(() => ['passed', 'failed', 'error', 'stopped'].includes(document.body.dataset.scenarioRun),
      null, { timeout: 30000 });
    if (cursor !== undefined) {
      await page.evaluate(async (ms) => (await import('/main.js')).scenario.wave.setCursor(ms), Number(cursor));
    }
    await page.waitForTimeout(300);
    if (screen) {
      await page.evaluate(() => window.scrollTo(0, 0));
      await page.waitForTimeout(100);
      await page.screenshot({ path: out });
    } else {
      await page.locator('#scenario').screenshot({ path: out });
    }
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
