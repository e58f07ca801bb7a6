// Shared pieces of the end-to-end tests: the real host on a temporary data
// folder, Debian's Chromium through playwright-core, and fakes for the
// outside services (everything that is not 127.0.0.1 is blocked unless a
// test routes it).
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, existsSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, normalize, extname } from 'node:path';
import http from 'node:http';
import { before, after } from 'node:test';
import { chromium } from 'playwright-core';

export const ROOT = resolve(import.meta.dirname, '../..');
export const HOST_BIN = join(ROOT, 'build/farsel');
export const PAYLOAD = join(ROOT, 'build/payload');
export const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';

const PORTS = Array.from({ length: 10 }, (_, i) => 47811 + i);

async function ping(port) {
  try {
    const res = await fetch(`http://127.0.0.1:${port}/__farsel/ping`, { signal: AbortSignal.timeout(500) });
    return (await res.text()) === 'farsel-app';
  } catch { return false; }
}

// The ports are fixed, so test runs started side by side (several working
// trees, or a second `node --test`) take turns: one host at a time, behind a
// lock folder that names its owner's process.
const LOCK = join(tmpdir(), 'farsel-e2e-host.lock');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function alive(pid) {
  try { process.kill(pid, 0); return true; } catch (e) { return e.code === 'EPERM'; }
}

async function takeLock(waitMs = 600000) {
  const deadline = Date.now() + waitMs;
  for (;;) {
    try {
      mkdirSync(LOCK);
      writeFileSync(join(LOCK, 'pid'), String(process.pid));
      return;
    } catch (e) {
      if (e.code !== 'EEXIST') throw e;
    }
    let pid = 0;
    try { pid = Number(readFileSync(join(LOCK, 'pid'), 'utf8')); } catch { /* being written */ }
    let age = 0;
    try { age = Date.now() - statSync(LOCK).mtimeMs; } catch { continue; }
    if ((pid && !alive(pid)) || (!pid && age > 10000)) {
      rmSync(LOCK, { recursive: true, force: true });
      continue;
    }
    if (Date.now() > deadline) throw new Error(`another test run holds the host (process ${pid})`);
    await sleep(250);
  }
}

function dropLock() {
  try {
    if (Number(readFileSync(join(LOCK, 'pid'), 'utf8')) === process.pid) rmSync(LOCK, { recursive: true, force: true });
  } catch { /* not ours */ }
}

// Starts build/farsel with its own data folder and no display, so it serves
// without opening a window. Resolves once one of its ports answers the ping.
// Everything the host may write (the data folder, the sign-in autostart
// entry) stays in a private home: `home`, when given, is the caller's to
// keep across starts; otherwise a temporary one goes with stop(). `env`
// adds to (or overrides) the host's environment.
export async function startHost(opts = {}) {
  await takeLock();
  try {
    return await spawnHost(opts);
  } catch (e) {
    dropLock();
    throw e;
  }
}

async function spawnHost({ site = 'http://127.0.0.1:9', env = {}, home } = {}) {
  // A host started outside the lock (by hand, or by an older harness) may
  // still be finishing; give it a while before giving up.
  const freeBy = Date.now() + 120000;
  for (let busy = true; busy;) {
    busy = false;
    for (const p of PORTS) {
      if (await ping(p)) {
        if (Date.now() > freeBy) throw new Error(`a host already serves on ${p}; stop it first`);
        busy = true;
        await sleep(500);
        break;
      }
    }
  }
  const cache = home || mkdtempSync(join(tmpdir(), 'farsel-e2e-'));
  const childEnv = {
    ...process.env, HOME: cache, XDG_CACHE_HOME: cache, XDG_CONFIG_HOME: join(cache, 'config'),
    XDG_DATA_HOME: join(cache, 'data'), FARSEL_SITE: site, ...env,
  };
  delete childEnv.LOCALAPPDATA;
  delete childEnv.DISPLAY;
  delete childEnv.WAYLAND_DISPLAY;
  const proc = spawn(HOST_BIN, [], { env: childEnv, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  proc.stderr.on('data', (d) => { stderr += d; });
  const deadline = Date.now() + 10000;
  while (Date.now() < deadline) {
    if (proc.exitCode !== null) throw new Error(`host exited early: ${stderr}`);
    for (const p of PORTS) {
      if (await ping(p)) {
        const url = `http://127.0.0.1:${p}/`;
        return {
          url, port: p, proc, dataDir: join(childEnv.XDG_CACHE_HOME, 'FarselApp'),
          autostart: join(childEnv.XDG_CONFIG_HOME, 'autostart', 'farsel.desktop'),
          stderr: () => stderr,
          // Ends the process, as a cut network would, but keeps the ports
          // reserved for this run until stop().
          async kill() {
            if (proc.exitCode === null) {
              proc.kill('SIGKILL');
              await new Promise((r) => proc.once('exit', r));
            }
          },
          async stop() {
            if (proc.exitCode === null) {
              proc.kill('SIGKILL');
              await new Promise((r) => proc.once('exit', r));
            }
            if (!home) rmSync(cache, { recursive: true, force: true });
            dropLock();
          },
        };
      }
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  proc.kill('SIGKILL');
  throw new Error(`host did not answer its ping: ${stderr}`);
}

export const CHROMIUM_ARGS = [
  '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--autoplay-policy=no-user-gesture-required',
];

export function launchBrowser(opts = {}) {
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS, ...opts });
}

// A fixed instant for pages whose test is not about time passing: 10:00 in
// Riyadh and 07:00 in London on a Saturday, away from every prayer alert of
// the places the tests use.
export const QUIET_TIME = new Date('2026-03-07T07:00:00Z');

// A page clock paused at `at`: nothing moves until the test runs it.
export async function pauseClock(page, at) {
  const ms = at instanceof Date ? at.getTime() : at;
  await page.clock.install({ time: ms - 1000 });
  await page.clock.pauseAt(ms);
}

// A fresh context that reaches only the host; outside hosts are answered by
// `routes` (a map of URL glob or RegExp to a handler) or aborted. Its pages
// read `clock` as the time (timers still run); `clock: null` leaves the
// clock to the test.
export async function newContext(browser, { routes = [], clock = QUIET_TIME, ...options } = {}) {
  const ctx = await browser.newContext({ locale: 'en-US', timezoneId: 'Asia/Riyadh', ...options });
  if (clock) await ctx.clock.setFixedTime(clock);
  // The last registered route runs first, so the catch-all goes in before
  // the test's own routes.
  await ctx.route(/^https?:\/\/(?!127\.0\.0\.1[:/]|localhost[:/])/, (route) => route.abort('blockedbyclient'));
  for (const [pattern, handler] of routes) await ctx.route(pattern, handler);
  return ctx;
}

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.json': 'application/json; charset=utf-8',
  '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml', '.png': 'image/png',
  '.mp3': 'audio/mpeg', '.woff2': 'font/woff2', '.txt': 'text/plain; charset=utf-8',
};

// A stand-in for the publisher's site: serves `payloadDir` below "/quran/"
// and records every request path. `extra(req, res)` may answer first.
export async function fakePublisher(payloadDir, { extra } = {}) {
  const requests = [];
  const server = http.createServer((req, res) => {
    requests.push(req.url);
    if (extra && extra(req, res)) return;
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (!path.startsWith('/quran/')) { res.writeHead(404); res.end('404 Not Found'); return; }
    const file = normalize(join(payloadDir, path.slice('/quran/'.length)));
    if (!file.startsWith(payloadDir) || !existsSync(file) || statSync(file).isDirectory()) {
      res.writeHead(404); res.end('404 Not Found'); return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[extname(file)] || 'application/octet-stream' });
    res.end(readFileSync(file));
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const site = `http://127.0.0.1:${server.address().port}`;
  return { site, requests, close: () => new Promise((r) => server.close(r)) };
}

// The host and the browser of the running test file (node --test runs each
// file in a process of its own): useHost() starts both before the file's
// tests and stops them after; the bindings follow. `ready` runs once both
// are up, for a file's own preparation.
export let host = null;
export let browser = null;

export function useHost(options, ready) {
  before(async () => {
    host = await startHost(options);
    browser = await launchBrowser();
    if (ready) await ready();
  });
  after(async () => {
    await browser?.close();
    await host?.stop();
  });
}

// The page as a phone's browser sees it: opened from a secure web address
// (the compass events need one), so it is neither the desktop host (a
// loopback address) nor the Android wrapper (no bridge). The context answers every request to that address with the same
// file of the test's host; nothing in the app knows about it.
export const PHONE_SITE = 'https://phone.test/';

export async function servePhoneSite(ctx, hostUrl) {
  await ctx.route(/^https:\/\/phone\.test\//, async (route) => {
    const req = route.request();
    const { pathname, search } = new URL(req.url());
    const headers = { ...req.headers() };
    delete headers.origin;
    delete headers.referer;
    delete headers.host;
    try {
      const res = await route.fetch({ url: new URL(pathname + search, hostUrl).href, headers });
      await route.fulfill({ response: res });
    } catch {
      await route.abort('failed').catch(() => {});
    }
  });
  return PHONE_SITE;
}
