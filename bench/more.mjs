// Drawing the More view: its render (markup, handlers) plus the style and
// layout pass the browser needs before it can paint, timed in headless
// Chromium against the real host, in English and Arabic at phone width.
//
//   node bench/more.mjs [draws]      (default 200; needs build/farsel)
import { startHost, launchBrowser, newContext } from '../tests/e2e/harness.js';
import { RIYADH } from './home-page.mjs';

const DRAWS = Math.max(10, Number(process.argv[2]) || 200);
const BUDGET_MS = 30;

const host = await startHost();
const browser = await launchBrowser();
let worst = 0;
try {
  for (const lang of ['en', 'ar']) {
    const ctx = await newContext(browser, { serviceWorkers: 'block', viewport: { width: 390, height: 844 } });
    await ctx.addInitScript((rec) => localStorage.setItem('farsel_v2', JSON.stringify(rec)),
      { lang, onboarded: true, location: RIYADH });
    const page = await ctx.newPage();
    await page.goto(host.url + '#more');
    await page.waitForSelector('#app[data-ready] #view .m-group');
    const out = await page.evaluate(async (n) => {
      const base = document.querySelector('link[rel="modulepreload"]').href;
      const more = await import(new URL('views/more.js', base).href);
      const view = document.getElementById('view');
      const api = { isInstalled: () => false, refresh() {}, go() {} };
      const draw = () => {
        const t0 = performance.now();
        more.render(view, api);
        void document.body.offsetHeight; // style and layout, as before a paint
        return performance.now() - t0;
      };
      for (let i = 0; i < 10; i++) draw(); // warm up
      const times = [];
      for (let i = 0; i < n; i++) {
        times.push(draw());
        await new Promise((r) => requestAnimationFrame(() => r()));
      }
      times.sort((a, b) => a - b);
      return { median: times[times.length >> 1], p95: times[Math.floor(times.length * 0.95)], nodes: view.querySelectorAll('*').length };
    }, DRAWS);
    console.log(`more view draw (${lang}): median ${out.median.toFixed(2)} ms, p95 ${out.p95.toFixed(2)} ms over ${DRAWS} draws, ${out.nodes} elements`);
    worst = Math.max(worst, out.p95);
    await ctx.close();
  }
  if (worst >= BUDGET_MS) process.exitCode = 1;
} finally {
  await browser.close();
  await host.stop();
}
