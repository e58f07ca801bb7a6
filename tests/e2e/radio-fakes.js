// Stand-ins for the radio's outside world: the stations' streams (an
// endless MP3 stream and a live HLS playlist that advances, behind a local
// TLS server that the browser reaches through its host resolver rules), the
// publisher's resolver and recording proxy (Playwright routes), and the
// library index.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import https from 'node:https';
import { before, after } from 'node:test';
import { ROOT, CHROMIUM, CHROMIUM_ARGS, newContext, startHost } from './harness.js';
import { chromium } from 'playwright-core';

const MEDIA = join(ROOT, 'build/test-media/radio');

// A tone of `sec` seconds as MP3 (sox and lame) and as AAC HLS renditions
// (ffmpeg), made once per build folder.
export function media() {
  const mp3 = join(MEDIA, 'tone.mp3');
  if (!existsSync(mp3)) {
    mkdirSync(MEDIA, { recursive: true });
    execFileSync('sox', ['-n', '-r', '44100', '-c', '1', join(MEDIA, 'tone.wav'), 'synth', '30', 'sine', '440', 'vol', '0.3']);
    execFileSync('lame', ['--quiet', '-b', '64', join(MEDIA, 'tone.wav'), mp3]);
    execFileSync('sox', ['-n', '-r', '44100', '-c', '1', join(MEDIA, 'short.wav'), 'synth', '3', 'sine', '660', 'vol', '0.3']);
    execFileSync('lame', ['--quiet', '-b', '64', join(MEDIA, 'short.wav'), join(MEDIA, 'short.mp3')]);
    for (const [name, rate] of [['low', '48k'], ['high', '128k']]) {
      execFileSync('ffmpeg', ['-loglevel', 'error', '-y', '-f', 'lavfi', '-i', 'sine=frequency=440:duration=40',
        '-c:a', 'aac', '-b:a', rate, '-f', 'hls', '-hls_time', '2', '-hls_list_size', '0',
        '-hls_segment_filename', join(MEDIA, `${name}%d.ts`), join(MEDIA, `${name}.m3u8`)]);
    }
    execFileSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '3650', '-subj', '/CN=radio-test',
      '-keyout', join(MEDIA, 'key.pem'), '-out', join(MEDIA, 'cert.pem')], { stdio: 'ignore' });
  }
  return {
    mp3: readFileSync(mp3),
    short: readFileSync(join(MEDIA, 'short.mp3')),
    segments: (name) => readdirSync(MEDIA).filter((f) => f.startsWith(name) && f.endsWith('.ts')).length,
    dir: MEDIA,
  };
}

export const STREAM_HOSTS = ['stream.radiojar.com', 'n04.radiojar.com', 'live-hls-web-aja.getaj.net',
  'live-hls-apps-aja-fa.getaj.net', 'win.holol.com'];

// The TLS server behind every stream host. `mode[host]` is "ok", "fail"
// (503), "stall" (a few seconds of audio, then silence with the connection
// open) or "drop" (the connection is cut).
export async function startStreams() {
  const m = media();
  const log = [];
  const mode = {};
  const open = new Set();
  let hlsStart = Date.now();
  const server = https.createServer({ key: readFileSync(join(m.dir, 'key.pem')), cert: readFileSync(join(m.dir, 'cert.pem')) },
    (req, res) => {
      const host = (req.headers.host || '').split(':')[0];
      const path = new URL(req.url, 'https://x').pathname;
      log.push({ host, path });
      const how = mode[host] || 'ok';
      if (how === 'fail') { res.writeHead(503); res.end(); return; }
      if (how === 'drop') { req.socket.destroy(); return; }
      if (path.endsWith('.m3u8')) return hls(path, res);
      if (path.endsWith('.ts')) {
        const file = join(m.dir, path.split('/').pop());
        if (!existsSync(file)) { res.writeHead(404); res.end(); return; }
        res.writeHead(200, { 'Content-Type': 'video/mp2t', 'Access-Control-Allow-Origin': '*' });
        res.end(readFileSync(file));
        return;
      }
      // Endless MP3: a head start, then about real time.
      res.writeHead(200, { 'Content-Type': 'audio/mpeg', 'Cache-Control': 'no-cache' });
      let off = 0;
      const send = (n) => {
        while (n > 0) {
          const chunk = m.mp3.subarray(off, Math.min(off + n, m.mp3.length));
          res.write(chunk);
          n -= chunk.length;
          off = (off + chunk.length) % m.mp3.length;
        }
      };
      send(how === 'stall' ? 40000 : 32000);
      if (how === 'stall') { open.add(res); return; }
      const t = setInterval(() => send(8000), 1000);
      open.add(res);
      res.on('close', () => { clearInterval(t); open.delete(res); });
    });
  function hls(path, res) {
    const head = { 'Content-Type': 'application/vnd.apple.mpegurl', 'Access-Control-Allow-Origin': '*', 'Cache-Control': 'no-cache' };
    const name = path.split('/').pop();
    if (name === 'low.m3u8' || name === 'high.m3u8') {
      const level = name.slice(0, -5);
      const count = m.segments(level);
      // A live window of three segments that moves every two seconds.
      const seq = Math.min(count - 3, Math.floor((Date.now() - hlsStart) / 2000));
      let body = `#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:${seq}\n`;
      for (let i = seq; i < seq + 3; i++) body += `#EXTINF:2.0,\n${level}${i}.ts\n`;
      res.writeHead(200, head);
      res.end(body);
      return;
    }
    res.writeHead(200, head);
    res.end('#EXTM3U\n' +
      '#EXT-X-STREAM-INF:BANDWIDTH=160000,CODECS="mp4a.40.2"\nhigh.m3u8\n' +
      '#EXT-X-STREAM-INF:BANDWIDTH=60000,CODECS="mp4a.40.2"\nlow.m3u8\n');
  }
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const port = server.address().port;
  return {
    port, log, mode, media: m,
    resetHls() { hlsStart = Date.now(); },
    requests: (host) => log.filter((e) => e.host === host).length,
    async close() {
      for (const r of open) r.destroy();
      server.closeAllConnections?.();
      await new Promise((r) => server.close(r));
    },
  };
}

export function launchRadioBrowser(port) {
  const rules = STREAM_HOSTS.map((h) => `MAP ${h} 127.0.0.1:${port}`).join(', ');
  return chromium.launch({ executablePath: CHROMIUM, headless: true,
    args: [...CHROMIUM_ARGS, `--host-resolver-rules=${rules}`, "--ignore-certificate-errors"] });
}

// A tiny stand-in for the recitation catalogue, in the library index shape.
export const LIBRARY = {
  reciters: [
    { ar: 'محمود خليل الحصري', en: 'Mahmoud Khalil Al-Husary', f: 'husary',
      m: [{ id: 'r1', rw: 'حفص عن عاصم', ty: 'مرتل' }, { id: 'r2', rw: '', ty: 'معلّم', s: [1, 78, 112, 113, 114] }] },
    { ar: 'عبد الباسط عبد الصمد', en: 'Abdul Basit Abdul Samad', f: 'abdulbasit',
      m: [{ id: 'r1', rw: '', ty: 'مجود' }] },
  ],
  surahs: Array.from({ length: 114 }, (_, i) => [`سورة ${i + 1}`, `Surah-${i + 1}`]),
};
LIBRARY.surahs[0] = ['الفاتحة', 'Al-Fatihah'];
LIBRARY.surahs[17] = ['الكهف', 'Al-Kahf'];
LIBRARY.surahs[35] = ['يس', 'Ya-Sin'];

export const SITE = 'https://farsel.example';

// The publisher's services and the library index. `proxy(path)` answers
// a recording path with a body (a Buffer) or a status number.
export async function radioContext(browser, { proxy = () => 404, resolver = () => ({ url: '' }), library = LIBRARY,
  online = true, ...options } = {}) {
  const calls = { proxy: [], resolver: [] };
  const cors = { 'Access-Control-Allow-Origin': '*' };
  const ctx = await newContext(browser, {
    serviceWorkers: 'block',
    ignoreHTTPSErrors: true,
    ...options,
    routes: [
      [new RegExp(`^https://(${STREAM_HOSTS.map((h) => h.replace(/\./g, '\\.')).join('|')})/`), (route) => route.continue()],
      [`${SITE}/quran/radio/fetch.php*`, (route) => {
        const f = new URL(route.request().url()).searchParams.get('f');
        calls.proxy.push(f);
        const a = proxy(f);
        if (typeof a === 'number') return route.fulfill({ status: a, headers: cors, body: 'error' });
        return route.fulfill({ status: 200, headers: { ...cors, 'Content-Type': 'audio/mpeg' }, body: a });
      }],
      [`${SITE}/quran/radio/live.php*`, (route) => {
        const s = new URL(route.request().url()).searchParams.get('s');
        calls.resolver.push(s);
        return route.fulfill({ status: 200, headers: { ...cors, 'Content-Type': 'application/json' }, body: JSON.stringify(resolver(s)) });
      }],
      [/\/radio\/data\/library\.json/, (route) => library
        ? route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(library) })
        : route.fulfill({ status: 404, body: '' })],
    ],
  });
  // This machine's test network has no outside link, so the browser would
  // call itself offline; the tests say when the network is up or down.
  await ctx.addInitScript((up) => {
    window.__netUp = up;
    Object.defineProperty(Navigator.prototype, 'onLine', { configurable: true, get: () => window.__netUp });
  }, online);
  return { ctx, calls };
}

// Takes the network away from (or gives it back to) a page, as the browser
// does: requests fail, navigator.onLine follows, and the event fires.
export async function setNetwork(ctx, page, up) {
  await ctx.setOffline(!up);
  await page.evaluate((u) => { window.__netUp = u; window.dispatchEvent(new Event(u ? 'online' : 'offline')); }, up);
}

// The radio files' shared set-up: useRadio() starts the host, the fake
// streams and a browser that reaches them before the file's tests and stops
// them after; the bindings below follow. `clock` says whether open() pauses
// the page clock at NOW unless told otherwise.
export let host = null;
export let streams = null;
export let browser = null;
let clockByDefault = false;

export function useRadio({ clock = false } = {}) {
  clockByDefault = clock;
  before(async () => {
    host = await startHost();
    streams = await startStreams();
    browser = await launchRadioBrowser(streams.port);
  });
  after(async () => {
    await browser?.close();
    await streams?.close();
    await host?.stop();
  });
}

export const NOW = new Date('2026-03-02T08:00:00Z');

// Forgets the failure modes a test gave the streams and what they served.
export function reset() {
  for (const k of Object.keys(streams.mode)) delete streams.mode[k];
  streams.log.length = 0;
}

// The radio page in a fresh context (options as radioContext's), with the
// page clock paused a second after NOW when `clock` (or the file's default)
// says so; confirmation dialogs are accepted.
export async function open(query = '', opts = {}) {
  const { clock = clockByDefault, ...rest } = opts;
  const { ctx, calls } = await radioContext(browser, rest);
  const page = await ctx.newPage();
  page.on('dialog', (d) => d.accept());
  if (clock) {
    await page.clock.install({ time: NOW });
    await page.clock.pauseAt(new Date(NOW.getTime() + 1000));
  }
  await page.goto(`${host.url}radio/${query}`);
  return { ctx, page, calls };
}

export const status = (page) => page.locator('#status').textContent();

export async function waitText(page, sel, text, timeout = 15000) {
  try {
    await page.waitForFunction(([s, t]) => document.querySelector(s).textContent === t, [sel, text], { timeout });
  } catch {
    throw new Error(`${sel} stayed "${await page.locator(sel).textContent()}", not "${text}"`);
  }
}
