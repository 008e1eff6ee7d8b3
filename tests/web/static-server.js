/*
 * A small static file server on 127.0.0.1 for the browser tests: serves one
 * folder, read-only, on a free port; and how the tests start Chromium and
 * watch a page for what it should never do. The .wasm type matters: the browser
 * compiles the program while it downloads only when it is application/wasm.
 *
 * Every answer carries the page's Content-Security-Policy as a header, as a
 * web server should serve the page (docs/web.md): the policy of the page's
 * own meta tag, and frame-ancestors 'none', which only a header can say.
 * So the worker runs under the same policy as the page.
 */
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.woff2': 'font/woff2',
  '.vcd': 'text/plain; charset=utf-8',
  '.gtkw': 'text/plain; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
  '.req': 'text/plain; charset=utf-8',
};

/* The policy the page's meta tag holds (the one place it is written), with what only a header can add. */
function headerPolicy(root) {
  const page = fs.readFileSync(path.join(root, 'index.html'), 'utf8');
  const meta = /<meta http-equiv="Content-Security-Policy" content="([^"]+)">/.exec(page);
  if (meta === null) {
    throw new Error('the page has no Content-Security-Policy meta tag');
  }
  return meta[1] + "; frame-ancestors 'none'";
}

/* The headers of every answer: the policy, and no guessing of types. */
function securityHeaders(root) {
  return {
    'Content-Security-Policy': headerPolicy(root),
    'X-Content-Type-Options': 'nosniff',
  };
}

/* options.headers: false serves the files bare (a folder that is not the page). */
function startStaticServer(root, options = {}) {
  const base = path.resolve(root);
  const security = options.headers === false ? {} : securityHeaders(base);
  const server = http.createServer((request, response) => {
    const urlPath = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const relative = urlPath.endsWith('/') ? urlPath + 'index.html' : urlPath;
    const file = path.resolve(base, '.' + relative);
    if (file !== base && !file.startsWith(base + path.sep)) {
      response.writeHead(403, security).end();
      return;
    }
    fs.readFile(file, (error, body) => {
      if (error) {
        response.writeHead(404, { 'Content-Type': 'text/plain', ...security }).end('not found\n');
        return;
      }
      const type = TYPES[path.extname(file)] || 'application/octet-stream';
      response.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store', ...security }).end(body);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({
        url: 'http://127.0.0.1:' + port + '/',
        close: () => new Promise((done) => {
          server.closeAllConnections();
          server.close(() => done());
        }),
      });
    });
  });
}

/*
 * The system's Chromium, headless, with a fresh profile and nothing that
 * reaches out to the network: how every test and tool here starts it.
 */
function launchBrowser(chromium, executablePath) {
  return chromium.launch({
    executablePath: executablePath,
    headless: true,
    timeout: 60000,
    args: [
      '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
    ],
  });
}

/*
 * Notes in problems everything a page should never do: an uncaught error,
 * a console error (a Content-Security-Policy violation among them, which
 * Chromium reports there and the page's own securitypolicyviolation event
 * repeats), a failed load, and a request to anywhere but origin (or data:
 * and blob: addresses of its own).
 */
async function watchPage(page, problems, origin) {
  await page.addInitScript(() => {
    document.addEventListener('securitypolicyviolation', (event) => {
      console.error('policy violation: ' + event.violatedDirective + ' ' + event.blockedURI);
    });
  });
  page.on('pageerror', (error) => problems.push('page error: ' + error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') {
      problems.push('console error: ' + message.text());
    }
  });
  page.on('request', (request) => {
    const url = request.url();
    if (!url.startsWith(origin) && !url.startsWith('data:') && !url.startsWith('blob:')) {
      problems.push('a request left the origin: ' + url);
    }
  });
  page.on('response', (response) => {
    if (response.status() >= 400) {
      problems.push('HTTP ' + response.status() + ' for ' + response.url());
    }
  });
}

/*
 * The page served from webDir (which must hold builtFile, or the page is
 * not built) and a Chromium to open it, for the tests of one file: hooks
 * are its { before, after }. Gives { server, browser }, set once started.
 */
function servePageToBrowser(hooks, chromium, chromiumPath, webDir, builtFile) {
  const session = { server: null, browser: null };
  hooks.before(async () => {
    if (!fs.existsSync(path.join(webDir, builtFile))) {
      throw new Error('no built page in ' + webDir + ': run web/build.sh first');
    }
    session.server = await startStaticServer(webDir);
    session.browser = await launchBrowser(chromium, chromiumPath);
  });
  hooks.after(async () => {
    if (session.browser) {
      await session.browser.close();
    }
    if (session.server) {
      await session.server.close();
    }
  });
  return session;
}

/*
 * axe-core's findings of levels A and AA (WCAG 2.0 to 2.2) on the page as
 * it is now; axe is axe-core's script. From the top of the page: axe takes
 * a target that the viewport's edge cuts for one covered by another element
 * (target-size).
 */
async function axeFindings(page, axe) {
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.evaluate(axe);
  return page.evaluate(async () => {
    const result = await window.axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa'] },
    });
    return result.violations.map((v) => ({ id: v.id, impact: v.impact, help: v.help,
      nodes: v.nodes.slice(0, 5).map((n) => n.target.join(' ')) }));
  });
}

module.exports = { startStaticServer, launchBrowser, watchPage, headerPolicy, servePageToBrowser, axeFindings };
