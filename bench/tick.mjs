// Per-second work of the home view: its tick, which recomputes the day's
// times and writes the countdown, timed in headless Chromium against the
// real host. Also counts the DOM changes one ordinary tick makes.
//
//   node bench/tick.mjs [calls]      (default 2000; needs build/farsel)
import { startHost, launchBrowser } from '../tests/e2e/harness.js';
import { openHome } from './home-page.mjs';

const CALLS = Math.max(10, Number(process.argv[2]) || 2000);

const host = await startHost();
const browser = await launchBrowser();
try {
  // The real clock: a page clock fixed on a whole minute never leaves
  // second 0, which the change count below waits out.
  const { ctx, page } = await openHome(browser, host.url, { clock: null }, '.countdown');
  const out = await page.evaluate(async (n) => {
    const base = document.querySelector('link[rel="modulepreload"]').href;
    const home = await import(new URL('views/home.js', base).href);
    const view = document.getElementById('view');
    const api = { refresh() {}, go() {}, openLocation() {}, openLanguage() {}, openCalc() {}, useGps() {} };
    home.render(view, api);
    for (let i = 0; i < 50; i++) home.tick(view, api); // warm up
    // The page clock is coarse (0.1 ms): time batches of 20 calls.
    const times = [];
    for (let i = 0; i < n / 20; i++) {
      const t0 = performance.now();
      for (let j = 0; j < 20; j++) home.tick(view, api);
      times.push((performance.now() - t0) / 20);
    }
    times.sort((a, b) => a - b);
    // What one tick changes in the page (skip a second-0 tick, which also moves the arc).
    while (new Date().getSeconds() === 0) await new Promise((r) => setTimeout(r, 100));
    const changes = [];
    const obs = new MutationObserver((list) => changes.push(...list));
    obs.observe(view, { subtree: true, childList: true, characterData: true, attributes: true });
    home.tick(view, api);
    await Promise.resolve();
    obs.disconnect();
    return {
      median: times[times.length >> 1],
      p95: times[Math.floor(times.length * 0.95)],
      mutations: changes.map((m) => `${m.type}:${m.target.parentNode?.className || m.target.nodeName}`),
    };
  }, CALLS);
  console.log(`home tick: median ${out.median.toFixed(3)} ms, p95 ${out.p95.toFixed(3)} ms per call, batches of 20 over ${CALLS} calls`);
  console.log(`one tick changes: ${out.mutations.join(', ') || 'nothing'}`);
  await ctx.close();
  if (out.median >= 2) process.exitCode = 1;
} finally {
  await browser.close();
  await host.stop();
}
