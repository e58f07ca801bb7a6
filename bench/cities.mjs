// The offline city index, in headless Chromium against the real host:
//   - its size as served, raw and compressed (the host sends it as it is; a
//     web server would compress it);
//   - the first offline search: fetch and read of the index plus the search,
//     each run in a fresh browser context (nothing cached);
//   - a further keystroke's main-thread work once it is read: the search and
//     the drawing of its rows into the location sheet's list, with the style
//     and layout this causes, over a table of queries as a user types them.
// Fails (exit code 1) when the first search takes over 300 ms (median), a
// keystroke over 10 ms (median) or the file over 1.5 MB.
//
//   node bench/cities.mjs [runs]      (default 15; needs build/farsel)
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync, brotliCompressSync, constants } from 'node:zlib';
import { startHost, launchBrowser, CHROMIUM_ARGS, ROOT } from '../tests/e2e/harness.js';

const RUNS = Math.max(3, Number(process.argv[2]) || 15);
const FIRST_MS = 300;
const KEY_MS = 10;
const MAX_BYTES = 1.5e6;

// What a user types, letter by letter from the second one, for a mix of
// scripts and lengths; short prefixes match the most places.
const WORDS = ['Kano', 'Lahore', 'Dar es Salaam', 'Sao Paulo', 'Istanbul', 'Jakarta', 'Birmingham', 'Casablanca',
  'القاهرة', 'الرياض', 'Marrakesh', 'Hyderabad', 'Puerto Aysen', 'Surabaya', 'Toronto', 'Nouakchott'];
const QUERIES = WORDS.flatMap((w) => [...w].map((_, i) => w.slice(0, i + 1)).filter((q) => q.trim().length >= 2));

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
};
const pct = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];

const file = readFileSync(join(ROOT, 'build/payload/world-cities.txt'));
const gz = gzipSync(file, { level: 9 }).length;
const br = brotliCompressSync(file, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
const kb = (n) => `${(n / 1024).toFixed(0)} KiB`;
console.log(`index: ${file.length} bytes (${kb(file.length)}) raw, ${kb(gz)} gzip -9, ${kb(br)} brotli 11`);

// The atlas module of the served build, beside the entry module (whose
// script element the shell has replaced; its preload link stays).
const ATLAS = () => new URL('atlas.js', document.querySelector('link[rel="modulepreload"][href$="/src/main.js"]').href).href;

// Outside hosts are made unreachable by the browser's resolver, not by a
// Playwright route, which would hold up every request (the index too) on
// this process and turn the HTTP cache off (see boot.mjs).
const newContext = (b) => b.newContext({ locale: 'en-US', timezoneId: 'Asia/Riyadh', serviceWorkers: 'block' });

const host = await startHost();
const browser = await launchBrowser({
  args: [...CHROMIUM_ARGS, '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1, EXCLUDE localhost'],
});
let failed = file.length > MAX_BYTES;
try {
  const first = [];
  for (let i = 0; i < RUNS; i++) {
    const ctx = await newContext(browser);
    await ctx.addInitScript(() => localStorage.setItem('farsel_v2', JSON.stringify({ lang: 'en', onboarded: true })));
    const page = await ctx.newPage();
    await page.goto(host.url);
    await page.waitForSelector('#app[data-ready]');
    first.push(await page.evaluate(async (url) => {
      const atlas = await import(url);
      const t0 = performance.now();
      const found = await atlas.searchOffline('Kano', 'en');
      const ms = performance.now() - t0;
      if (found[0]?.name !== 'Kano') throw new Error('the index did not find Kano');
      // Its parts, once more each: the transfer and the reading.
      const t1 = performance.now();
      const text = await (await fetch('world-cities.txt', { cache: 'no-store' })).text();
      const t2 = performance.now();
      atlas.parseIndex(text);
      return { ms, fetch: t2 - t1, parse: performance.now() - t2 };
    }, await page.evaluate(ATLAS)));
    await ctx.close();
  }
  const f = median(first.map((x) => x.ms));
  console.log(`first offline search (fetch, read, search): median ${f.toFixed(1)} ms, max ${Math.max(...first.map((x) => x.ms)).toFixed(1)} ms ` +
    `(${RUNS} fresh contexts); apart: fetch ${median(first.map((x) => x.fetch)).toFixed(1)} ms, reading ${median(first.map((x) => x.parse)).toFixed(1)} ms (medians)`);
  if (f > FIRST_MS) failed = true;

  const ctx = await newContext(browser);
  await ctx.addInitScript(() => localStorage.setItem('farsel_v2', JSON.stringify({ lang: 'en', onboarded: true })));
  const page = await ctx.newPage();
  await page.goto(host.url);
  await page.waitForSelector('#app[data-ready]');
  await page.click('#view [data-act="loc"]');
  await page.waitForSelector('#locResults', { state: 'attached' });
  const keys = await page.evaluate(async ([url, queries]) => {
    const atlas = await import(url);
    await atlas.loadIndex();
    const box = document.getElementById('locResults');
    const esc = (s) => String(s).replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
    const draw = (list) => {
      box.innerHTML = list.map((c, i) => `<button type="button" class="row city" data-result="${i}"><span class="row-main">` +
        `<b>${esc(c.name)}</b><small>${esc(c.cc)}</small></span></button>`).join('');
      return document.body.offsetHeight;
    };
    for (const q of queries.slice(0, 20)) draw(await atlas.searchOffline(q, 'en')); // warm up
    const times = [];
    for (let round = 0; round < 5; round++) {
      for (const q of queries) {
        const t0 = performance.now();
        draw(await atlas.searchOffline(q, 'en'));
        times.push(performance.now() - t0);
      }
    }
    return times;
  }, [await page.evaluate(ATLAS), QUERIES]);
  await ctx.close();
  const k = median(keys);
  console.log(`further keystroke (search and rows): median ${k.toFixed(2)} ms, p95 ${pct(keys, 0.95).toFixed(2)} ms, max ${Math.max(...keys).toFixed(2)} ms over ${keys.length} searches of ${QUERIES.length} queries`);
  if (k > KEY_MS) failed = true;
  // The machine is shared: the load says how far the figures are from an idle one.
  console.log(`load average during the run: ${(await import('node:os')).loadavg().map((l) => l.toFixed(1)).join(' ')}`);
} finally {
  await browser.close();
  await host.stop();
}
if (failed) process.exitCode = 1;
