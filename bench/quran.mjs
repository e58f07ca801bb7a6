// Quran reader timings in headless Chromium:
//   parse  JSON.parse of the whole quran.json text (already fetched)
//   draw   opening surah 2 (286 verses) with the text in memory, from the
//          click to the laid-out first screens and to their painted frame;
//   whole  from the click until all 286 verses are laid out (the rest of the
//          surah is appended after the first paint);
//   with the CPU time of the whole surah's layout from a trace, which a busy
//   machine inflates far less than the wall-clock figures.
// Limits: parse under 150 ms, draw under 100 ms. Exits 1 when one is missed.
//   node bench/quran.mjs [runs]
import { eachTracedViewport } from './page-server.mjs';
import { median } from './median.mjs';

const RUNS = Number(process.argv[2]) || 7;
const LIMITS = { parse: 150, draw: 100 };

const failed = await eachTracedViewport(async (page, label, endTrace) => {
  const raw = await page.evaluate(async (runs) => {
    const text = await (await fetch('quran.json')).text();
    const parse = [];
    for (let i = 0; i < runs; i++) {
      const t0 = performance.now();
      JSON.parse(text);
      parse.push(performance.now() - t0);
    }
    const Q = await import('./src/views/quran.js');
    await Q.loadQuran();
    await document.fonts.load('24px Amiri', 'بِسۡمِ');
    const root = document.getElementById('view');
    const laid = [];
    const frame = [];
    const whole = [];
    for (let i = 0; i < runs; i++) {
      Q.open('surahs');
      Q.render(root);
      await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      const t0 = performance.now();
      root.querySelector('[data-surah="2"]').click();
      void document.body.offsetHeight;   // style and layout of the whole surah
      laid.push(performance.now() - t0);
      await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      frame.push(performance.now() - t0);
      while (root.querySelectorAll('.ayah').length !== 286) await new Promise((r) => setTimeout(r, 1));
      void document.body.offsetHeight;
      whole.push(performance.now() - t0);
    }
    return { parse, laid, frame, whole };
  }, RUNS);
  const r = {
    parseFirst: raw.parse[0], parse: median(raw.parse), laidFirst: raw.laid[0], laid: median(raw.laid),
    frame: median(raw.frame), whole: median(raw.whole),
  };
  const events = await endTrace();
  // The largest layouts of the trace are the RUNS openings of surah 2.
  const cpu = events.filter((e) => e.name === 'Layout' && e.ph === 'X' && e.tdur)
    .map((e) => e.tdur / 1000).sort((a, b) => b - a).slice(0, RUNS).sort((a, b) => a - b);
  const f = (ms) => `${ms.toFixed(1)} ms`;
  console.log(`${label}: parse ${f(r.parse)} (first run ${f(r.parseFirst)}); surah 2 drawn ${f(r.laid)} ` +
    `(first run ${f(r.laidFirst)}), painted ${f(r.frame)}; whole surah laid out ${f(r.whole)}, ` +
    `its layout CPU ${f(median(cpu))}  [medians of ${RUNS}]`);
  return r.parseFirst > LIMITS.parse || r.parse > LIMITS.parse || r.laidFirst > LIMITS.draw || r.frame > LIMITS.draw;
});
console.log(failed ? 'FAIL: over the limits (parse 150 ms, draw 100 ms)' : 'ok: within the limits (parse 150 ms, draw 100 ms)');
process.exit(failed ? 1 : 0);
