// Adhkar counter taps in headless Chromium: the main-thread work of one tap
// (the click handler, then the style recalculation and layout it causes,
// forced at once), on a collection screen at phone and desktop widths, for
// taps that count down and taps that finish a card; and whether any other
// card moved. The work is the CPU time of those three steps in a trace,
// which a busy machine inflates far less than the wall-clock time (also
// shown). Limit: 4 ms for the 95th percentile of counting taps and for every
// finishing tap. Exits 1 when it is missed or when another card moved.
//   node bench/adhkar.mjs [taps]
import { eachTracedViewport } from './page-server.mjs';

const TAPS = Number(process.argv[2]) || 99;
const LIMIT = 4;

const failed = await eachTracedViewport(async (page, label, endTrace) => {
  const r = await page.evaluate(async (taps) => {
    const sorted = (a) => [...a].sort((x, y) => x - y);
    const { setLang } = await import('./src/i18n.js');
    await setLang('en');
    const store = await import('./src/store.js');
    store.state.haptics = false;
    store.state.dhikr = { date: '', counts: {} };
    const A = await import('./src/views/adhkar.js');
    await document.fonts.load('24px Amiri', 'بِسۡمِ');
    const root = document.getElementById('view');
    A.open('morning');
    A.render(root);
    void document.body.offsetHeight;
    const rects = (skip) => [...root.querySelectorAll('.ad-card')].filter((c) => c.dataset.item !== skip)
      .map((c) => { const b = c.getBoundingClientRect(); return `${b.top},${b.left},${b.width},${b.height}`; }).join(' ');
    let moved = 0;
    const tap = (id) => {
      const before = rects(id);
      const t0 = performance.now();
      root.querySelector(`[data-tap="${id}"]`).click();
      void document.body.offsetHeight;
      const ms = performance.now() - t0;
      if (rects(id) !== before) moved++;
      return ms;
    };
    // Scrolled to the middle of the list, as a reader would be.
    root.querySelector('[data-item="m9"]').scrollIntoView({ block: 'center' });
    tap('m9');
    const count = [];
    for (let i = 0; i < Math.min(taps, 98); i++) count.push(tap('m9'));
    const finish = ['m1', 'm2', 'm3', 'm8'].map(tap);
    const s = sorted(count);
    return { median: s[s.length >> 1], p95: s[Math.floor(s.length * 0.95)], max: s.at(-1),
      finishMax: Math.max(...finish), moved, n: count.length };
  }, TAPS);
  const events = await endTrace();
  // Each click dispatch, with the style and layout work that follows it
  // until the next one, is one tap; the warm-up tap is left out.
  const main = events.filter((e) => e.ph === 'X' && e.tdur !== undefined);
  const clicks = main.filter((e) => e.name === 'EventDispatch' && e.args?.data?.type === 'click').sort((a, b) => a.ts - b.ts).slice(1);
  const cpu = clicks.map((c, i) => {
    const end = clicks[i + 1]?.ts ?? Infinity;
    const after = main.filter((e) => (e.name === 'Layout' || e.name === 'UpdateLayoutTree') && e.ts >= c.ts + c.dur && e.ts < end);
    return (c.tdur + after.reduce((n, e) => n + e.tdur, 0)) / 1000;
  });
  const counting = cpu.slice(0, r.n).sort((a, b) => a - b);
  const finishing = cpu.slice(r.n);
  const c = { median: counting[counting.length >> 1], p95: counting[Math.floor(counting.length * 0.95)], max: counting.at(-1) };
  const f = (ms) => `${ms.toFixed(2)} ms`;
  console.log(`${label}, ${r.n} counting taps: CPU median ${f(c.median)}, p95 ${f(c.p95)}, max ${f(c.max)}; ` +
    `wall median ${f(r.median)}, p95 ${f(r.p95)}`);
  console.log(`${label}, ${finishing.length} finishing taps: CPU max ${f(Math.max(...finishing))}, wall max ${f(r.finishMax)}; ` +
    `other cards moved on ${r.moved} taps`);
  return c.p95 > LIMIT || Math.max(...finishing) > LIMIT || r.moved > 0 || finishing.length !== 4;
});
console.log(failed ? `FAIL: a tap over ${LIMIT} ms, or another card moved` : `ok: every tap within ${LIMIT} ms, no other card moved`);
process.exit(failed ? 1 : 0);
