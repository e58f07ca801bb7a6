// The Quran reader with the meaning of each verse, in headless Chromium, on
// surah 2 (286 verses, the longest translation file):
//   turn on  from choosing "Arabic with meaning" in the reader's settings to
//            the first screen drawn with its meanings and painted; "cold" on
//            a freshly loaded page (the surah's translation fetched and
//            unpacked), "warm" with it already in memory;
//   open     from the click on the surah in the index to the first screen
//            painted, with the Arabic alone and with the meaning (every text
//            in memory), taken in turns so that a busy machine weighs on
//            both alike; and their ratio.
// Beside each wall-clock figure, the main thread's CPU time over the same
// span from a timeline trace, which a loaded machine inflates far less.
// Limits: turning on within 150 ms (cold, median); opening with the meaning
// at most 1.3 times the time without. Exits 1 when one is missed.
//   node bench/meanings.mjs [runs]
import { loadavg } from 'node:os';
import { eachTracedViewport } from './page-server.mjs';
import { median } from './median.mjs';

const RUNS = Number(process.argv[2]) || 7;
const LIMITS = { turnOn: 150, ratio: 1.3 };

// In the page: modules loaded, the reader of surah 2 drawn with the Arabic
// alone, the fonts ready.
async function setUp() {
  const [Q, S] = await Promise.all([import('./src/views/quran.js'), import('./src/store.js')]);
  await Q.loadQuran();
  await document.fonts.load('24px Amiri', 'بِسۡمِ');
  const root = document.getElementById('view');
  window.bench = { Q, S, root };
}

// painted(): the start of the next frame, which paints what was laid out.
// (A later turn would also count the rest of the surah, which the reader
// appends after the first paint.)
const PAGE_HELPERS = `
  window.painted = () => new Promise((r) => requestAnimationFrame(() => r()));
  // Resolves once an element matching sel is in root, laid out.
  window.appears = (root, sel) => new Promise((r) => {
    if (root.querySelector(sel)) { void document.body.offsetHeight; r(); return; }
    const mo = new MutationObserver(() => {
      if (!root.querySelector(sel)) return;
      mo.disconnect();
      void document.body.offsetHeight;
      r();
    });
    mo.observe(root, { childList: true, subtree: true });
  });
`;

// Turning the meaning on once, from the settings sheet of the open reader;
// `tag` names the span in the trace.
async function turnOn(tag) {
  const { Q, S, root } = window.bench;
  S.setQuranShow('ar');
  Q.open('surahs');
  Q.render(root);
  root.querySelector('[data-surah="2"]').click();
  // The reader has appended the whole surah by the time one turns to its
  // settings.
  await window.appears(root, '.ayah[data-a="286"]');
  await window.painted();
  root.querySelector('[data-act="settings"]').click();
  await window.painted();
  const input = document.querySelector('input[name="qshow"][value="meaning"]');
  console.timeStamp(`${tag}:start`);
  const t0 = performance.now();
  input.click();
  await window.appears(root, '.q-mn');
  const laid = performance.now() - t0;
  await window.painted();
  const frame = performance.now() - t0;
  console.timeStamp(`${tag}:end`);
  document.querySelector('.sheet-wrap [data-close]')?.click();
  return { laid, frame };
}

// Opening surah 2 from the index with a display choice.
async function openWith([show, tag]) {
  const { Q, S, root } = window.bench;
  S.setQuranShow(show);
  Q.open('surahs');
  Q.render(root);
  await window.painted();
  console.timeStamp(`${tag}:start`);
  const t0 = performance.now();
  root.querySelector('[data-surah="2"]').click();
  await window.appears(root, show === 'ar' ? '.ayah' : '.q-mn');
  await window.painted();
  const ms = performance.now() - t0;
  console.timeStamp(`${tag}:end`);
  return ms;
}

// The main thread's CPU time between a tag's two stamps: the thread time of
// the outermost timeline events on the stamps' thread within that span.
function cpuOf(events, tag) {
  const stamp = (end) => events.find((e) => e.name === 'TimeStamp' && e.args?.data?.message === `${tag}:${end}`);
  const a = stamp('start');
  const b = stamp('end');
  if (!a || !b) return NaN;
  const inside = events.filter((e) => e.ph === 'X' && e.tid === a.tid && e.pid === a.pid && e.tdur &&
    e.ts >= a.ts && e.ts + e.dur <= b.ts).sort((x, y) => x.ts - y.ts);
  let sum = 0;
  let until = -Infinity;
  for (const e of inside) {
    if (e.ts < until) continue;   // nested in one already counted
    sum += e.tdur;
    until = e.ts + e.dur;
  }
  return sum / 1000;
}

const failed = await eachTracedViewport(async (page, label, endTrace) => {
  const cold = [];
  for (let i = 0; i < RUNS; i++) {
    await page.reload();
    await page.evaluate(PAGE_HELPERS);
    await page.evaluate(setUp);
    cold.push(await page.evaluate(turnOn, `cold${i}`));
  }
  const warm = [];
  for (let i = 0; i < RUNS; i++) warm.push(await page.evaluate(turnOn, `warm${i}`));
  const plain = [];
  const withMeaning = [];
  for (let i = 0; i < RUNS; i++) {
    plain.push(await page.evaluate(openWith, ['ar', `ar${i}`]));
    withMeaning.push(await page.evaluate(openWith, ['meaning', `mn${i}`]));
  }
  const events = await endTrace();
  const cpu = (prefix) => median(Array.from({ length: RUNS }, (_, i) => cpuOf(events, `${prefix}${i}`)));
  const f = (ms) => `${ms.toFixed(1)} ms`;
  const coldFrame = median(cold.map((r) => r.frame));
  const warmFrame = median(warm.map((r) => r.frame));
  const ratio = median(withMeaning) / median(plain);
  const cpuRatio = cpu('mn') / cpu('ar');
  console.log(`${label}: meaning turned on, first screen painted ${f(coldFrame)} cold ` +
    `(laid out ${f(median(cold.map((r) => r.laid)))}; CPU ${f(cpu('cold'))}), ${f(warmFrame)} warm (CPU ${f(cpu('warm'))}); ` +
    `surah 2 opened ${f(median(plain))} Arabic alone (CPU ${f(cpu('ar'))}), ${f(median(withMeaning))} with the meaning ` +
    `(CPU ${f(cpu('mn'))}), ratio ${ratio.toFixed(2)} (CPU ${cpuRatio.toFixed(2)})  ` +
    `[medians of ${RUNS}; load average ${loadavg()[0].toFixed(1)}]`);
  return coldFrame > LIMITS.turnOn || warmFrame > LIMITS.turnOn || ratio > LIMITS.ratio;
});
console.log(failed ? 'FAIL: over the limits (turning on 150 ms, opening with meanings 1.3 times)'
  : 'ok: within the limits (turning on 150 ms, opening with meanings 1.3 times)');
process.exit(failed ? 1 : 0);
