// Shared pieces of the end-to-end tests: the real host on a temporary data
// folder, Debian's Chromium through playwright-core, and fakes for the
// outside services (everything that is not 127.0.0.1 is blocked unless a
// test routes it).
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, existsSync, readFileSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, normalize, extname } from 'node:path';
import http from 'node:http';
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

// Starts build/farsel with its own data folder and no display, so it serves
// without opening a window. Resolves once one of its ports answers the ping.
export async function startHost({ site = 'http://127.0.0.1:9', env = {} } = {}) {
  for (const p of PORTS) {
    if (await ping(p)) throw new Error(`a host already serves on ${p}; stop it first`);
  }
  const cache = mkdtempSync(join(tmpdir(), 'farsel-e2e-'));
  const childEnv = { ...process.env, XDG_CACHE_HOME: cache, FARSEL_SITE: site, ...env };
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
          url, port: p, proc, dataDir: join(cache, 'FarselApp'),
          stderr: () => stderr,
          async stop() {
            if (proc.exitCode === null) {
              proc.kill('SIGKILL');
              await new Promise((r) => proc.once('exit', r));
            }
            rmSync(cache, { recursive: true, force: true });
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

// A fresh context that reaches only the host; outside hosts are answered by
// `routes` (a map of URL glob or RegExp to a handler) or aborted.
export async function newContext(browser, { routes = [], ...options } = {}) {
  const ctx = await browser.newContext({ locale: 'en-US', timezoneId: 'Asia/Riyadh', ...options });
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
