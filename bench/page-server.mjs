// A local server for the front-end benchmarks: the app folder as it is in
// the repository, the payload's extra files (quran.json, the fonts) from
// node_modules, and "bench.html", a bare page with the stylesheets and an
// empty view element for a view module to draw into.
import http from 'node:http';
import { chromium } from 'playwright-core';
import { readFileSync, existsSync, statSync } from 'node:fs';
import { join, extname, resolve, normalize } from 'node:path';

const ROOT = resolve(import.meta.dirname, '..');
const APP = join(ROOT, 'app');

const extras = Object.fromEntries(readFileSync(join(ROOT, 'tools/payload-extras.txt'), 'utf8')
  .split('\n').filter((l) => l.trim() && !l.startsWith('#')).map((l) => l.split('\t')));
const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.json': 'application/json', '.woff2': 'font/woff2', '.txt': 'text/plain; charset=utf-8' };
const PAGE = '<!doctype html><html lang="en" dir="ltr" data-theme="light"><head><meta charset="utf-8">' +
  '<meta name="viewport" content="width=device-width, initial-scale=1">' +
  '<link rel="stylesheet" href="base.css"><link rel="stylesheet" href="app.css">' +
  '</head><body><div id="app"><main id="view"></main></div></body></html>';

const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const VIEWPORTS = [['phone 390x844', { width: 390, height: 844 }], ['desktop 1280x800', { width: 1280, height: 800 }]];

// Resolves to { base, close } once listening on a free loopback port.
export async function servePages() {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).slice(1);
    if (name === 'bench.html') {
      res.writeHead(200, { 'Content-Type': TYPES['.html'] });
      res.end(PAGE);
      return;
    }
    const file = extras[name] ? join(ROOT, extras[name]) : normalize(join(APP, name));
    if (!file.startsWith(ROOT) || !existsSync(file) || statSync(file).isDirectory()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream' });
    res.end(readFileSync(file));
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return { base: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

// Opens bench.html in headless Chromium at phone and desktop widths, each
// with a timeline trace running, and calls measure(page, label, endTrace)
// for each; endTrace() stops the trace and resolves to its events. Resolves
// to whether any measure reported a missed limit by returning true.
export async function eachTracedViewport(measure) {
  const { base, close } = await servePages();
  const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: ['--no-sandbox', '--disable-gpu'] });
  let failed = false;
  try {
    for (const [label, viewport] of VIEWPORTS) {
      const page = await browser.newPage({ viewport });
      await page.goto(base + 'bench.html');
      const cdp = await page.context().newCDPSession(page);
      const events = [];
      cdp.on('Tracing.dataCollected', (e) => events.push(...e.value));
      await cdp.send('Tracing.start', { categories: 'devtools.timeline', transferMode: 'ReportEvents' });
      const endTrace = async () => {
        const ended = new Promise((res) => cdp.once('Tracing.tracingComplete', res));
        await cdp.send('Tracing.end');
        await ended;
        return events;
      };
      if (await measure(page, label, endTrace)) failed = true;
      await page.close();
    }
  } finally {
    await browser.close();
    close();
  }
  return failed;
}
