// The month's timetable in headless Chromium against the real host: the
// rows of a 31-day month, the month view drawn after the route changes, and
// the calendar file for 30 days. Targets: 15 ms, 50 ms, 20 ms (medians).
//
//   node bench/month.mjs [runs]      (default 60; needs build/farsel)
import { startHost, launchBrowser } from '../tests/e2e/harness.js';
import { openHome } from './home-page.mjs';

const RUNS = Math.max(5, Number(process.argv[2]) || 60);
const TARGET = { rows: 15, view: 50, ics: 20 };

const host = await startHost();
const browser = await launchBrowser();
try {
  const { ctx, page } = await openHome(browser, host.url, { clock: null }, '#app[data-ready] .countdown');
  const out = await page.evaluate(async (n) => {
    const base = document.querySelector('link[rel="modulepreload"]').href;
    const { state } = await import(new URL('store.js', base).href);
    const { t } = await import(new URL('i18n.js', base).href);
    const tt = await import(new URL('timetable.js', base).href);
    const stats = (list) => {
      const s = [...list].sort((a, b) => a - b);
      return { median: s[s.length >> 1], p95: s[Math.floor(s.length * 0.95)], max: s.at(-1) };
    };
    const time = (fn) => {
      const t0 = performance.now();
      fn();
      return performance.now() - t0;
    };
    const rows = [];
    const ics = [];
    // March 2026: 31 days, Ramadan rows with imsak.
    for (let i = 0; i < n; i++) rows.push(time(() => tt.monthRows(state, 2026, 3)));
    for (let i = 0; i < n; i++) ics.push(time(() => tt.icsText(state, new Date(), 30, t)));
    // The route change: from the hash change until the view is in the page
    // (the shell draws in its own hashchange handler, which runs first).
    const view = [];
    const changed = () => new Promise((resolve) => {
      window.addEventListener('hashchange', () => resolve(performance.now()), { once: true });
    });
    for (let i = 0; i <= n; i++) {
      let done = changed();
      const t0 = performance.now();
      location.hash = 'month';
      const t1 = await done;
      if (!document.querySelector('.month-table')) throw new Error('month view not drawn');
      if (i > 0) view.push(t1 - t0); // the first includes loading the module
      done = changed();
      location.hash = 'home';
      await done;
    }
    return { rows: stats(rows), view: stats(view), ics: stats(ics) };
  }, RUNS);
  const f = (ms) => `${ms.toFixed(2)} ms`;
  const line = (label, key) => {
    const r = out[key];
    console.log(`${label}: median ${f(r.median)}, p95 ${f(r.p95)}, max ${f(r.max)} (target ${TARGET[key]} ms)`);
    if (r.median > TARGET[key]) process.exitCode = 1;
  };
  line(`monthRows, 31 days, ${RUNS} runs`, 'rows');
  line(`month view drawn after the route change, ${RUNS} runs`, 'view');
  line(`icsText, 30 days, ${RUNS} runs`, 'ics');
  await ctx.close();
} finally {
  await browser.close();
  await host.stop();
}
