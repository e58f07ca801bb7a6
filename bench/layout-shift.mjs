// Layout shift at phone size (390 x 844) and at a laptop's (1280 x 800, the
// desktop layout) in headless Chromium against the real host: the start of
// the app up to two seconds after its first drawing,
// and opening a surah from the index (the first time, so the Quran text is
// fetched). Shifts are summed as the browser reports them to a
// PerformanceObserver; "all" also counts those within half a second of an
// input, which the usual figure leaves out. Target: both under 0.01.
//
//   node bench/layout-shift.mjs [runs] [languages]   (default 5, "en,ar,ur,ru")
// With FARSEL_URL set, the payload served there is measured instead of a
// host started here.
import { startHost, launchBrowser, CHROMIUM_ARGS } from '../tests/e2e/harness.js';
import { median } from './median.mjs';

const RUNS = Math.max(1, Number(process.argv[2]) || 5);
const LANGS = (process.argv[3] || 'en,ar,ur,ru').split(',');
const LIMIT = 0.01;
const SIZES = [{ width: 390, height: 844 }, { width: 1280, height: 800 }];

const OBSERVE = () => {
  window.__shift = { score: 0, all: 0, sources: [] };
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) {
      window.__shift.all += e.value;
      if (e.hadRecentInput) continue;
      window.__shift.score += e.value;
      for (const s of e.sources || []) {
        const n = s.node;
        const name = n ? (n.nodeType === 1 ? n.tagName.toLowerCase() + (n.className ? '.' + String(n.className).split(' ')[0] : '') : '#text') : '?';
        window.__shift.sources.push(`${name} ${Math.round(e.startTime)}ms ${e.value.toFixed(4)}`);
      }
    }
  }).observe({ type: 'layout-shift', buffered: true });
};

const host = process.env.FARSEL_URL ? { url: process.env.FARSEL_URL, stop() {} } : await startHost();
const browser = await launchBrowser({
  args: [...CHROMIUM_ARGS, '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1, EXCLUDE localhost'],
});
let failed = false;
try {
  for (const lang of LANGS) for (const viewport of SIZES) {
    const start = [];
    const surah = [];
    for (let i = 0; i < RUNS; i++) {
      const ctx = await browser.newContext({ locale: 'en-US', timezoneId: 'Asia/Riyadh', viewport });
      await ctx.addInitScript((l) => {
        if (!localStorage.getItem('farsel_v2')) localStorage.setItem('farsel_v2', JSON.stringify({ lang: l, onboarded: true }));
      }, lang);
      await ctx.addInitScript(OBSERVE);
      const page = await ctx.newPage();
      await page.goto(host.url);
      await page.waitForSelector('#app[data-ready] #view > *', { timeout: 15000 });
      await page.waitForTimeout(2000);
      start.push(await page.evaluate(() => window.__shift));
      await page.evaluate(() => { location.hash = 'quran'; });
      await page.waitForSelector('#quranList [data-surah="2"]');
      await page.waitForTimeout(500);
      await page.evaluate(() => { window.__shift.score = 0; window.__shift.all = 0; window.__shift.sources = []; });
      await page.click('#quranList [data-surah="2"]');
      await page.waitForFunction(() => document.querySelectorAll('.ayah').length === 286, null, { timeout: 15000 });
      await page.waitForTimeout(1500);
      surah.push(await page.evaluate(() => window.__shift));
      await ctx.close();
    }
    for (const [name, xs] of [['start', start], ['open surah 2', surah]]) {
      const worst = xs.reduce((a, b) => (b.score > a.score ? b : a));
      console.log(`${lang} ${viewport.width}x${viewport.height} ${name.padEnd(13)} median ${median(xs.map((x) => x.score)).toFixed(4)}, worst ${worst.score.toFixed(4)}, ` +
        `all shifts median ${median(xs.map((x) => x.all)).toFixed(4)} (${RUNS} runs)` +
        (worst.sources.length ? `\n    worst run's sources: ${worst.sources.slice(0, 6).join('; ')}` : ''));
      if (worst.score >= LIMIT) failed = true;
    }
  }
} finally {
  await browser.close();
  await host.stop();
}
console.log(failed ? `FAIL: a shift of ${LIMIT} or more` : `ok: every run under ${LIMIT}`);
process.exit(failed ? 1 : 0);
