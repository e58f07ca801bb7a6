// Main-thread cost of one keystroke in the converter's amount field: the
// input handler (parse, store, convert, format) plus the style and layout
// work it causes, timed in headless Chromium against the real host. Also
// lists the DOM changes one keystroke makes.
//
//   node bench/keystroke.mjs [keystrokes]      (default 2000; needs build/farsel)
import { startHost, launchBrowser, newContext } from '../tests/e2e/harness.js';

const KEYS = Math.max(20, Number(process.argv[2]) || 2000);
const CAIRO = { name: 'Cairo', cc: 'EG', lat: 30.0444, lon: 31.2357, tz: 'Africa/Cairo', source: 'city' };
const NOW = Date.parse('2026-03-07T09:15:00Z');
const RATES = { EUR: 0.92, SAR: 3.75, KWD: 0.307, AED: 3.6725, GBP: 0.79, EGP: 50, TRY: 32.1, JPY: 149.5 };

const host = await startHost();
const browser = await launchBrowser();
try {
  const ctx = await newContext(browser, { serviceWorkers: 'block' });
  await ctx.addInitScript(([loc, rec]) => {
    localStorage.setItem('farsel_v2', JSON.stringify({ lang: 'en', onboarded: true, location: loc }));
    // Fetched just now, by the page's own clock: no refresh runs meanwhile.
    localStorage.setItem('farsel_rates', JSON.stringify({ ...rec, got: Date.now() }));
  }, [CAIRO, { rates: RATES, updated: NOW }]);
  const page = await ctx.newPage();
  await page.goto(host.url + '#currency');
  await page.waitForSelector('#fxAmount');
  await page.focus('#fxAmount');
  const out = await page.evaluate(async (n) => {
    const field = document.getElementById('fxAmount');
    const texts = ['1', '12', '123', '1234', '12345', '1234,5', '1234,56', '1234,5', '12345', '1234', '123', '12'];
    let k = 0;
    const key = () => {
      field.value = texts[k++ % texts.length];
      field.dispatchEvent(new Event('input', { bubbles: true }));
      // Style and layout of what changed, as the next frame would do it.
      return document.body.offsetHeight;
    };
    for (let i = 0; i < 100; i++) key(); // warm up
    // The page clock is coarse: time batches of 20 keystrokes.
    const times = [];
    for (let i = 0; i < n / 20; i++) {
      const t0 = performance.now();
      for (let j = 0; j < 20; j++) key();
      times.push((performance.now() - t0) / 20);
    }
    times.sort((a, b) => a - b);
    const changes = [];
    const obs = new MutationObserver((list) => changes.push(...list));
    obs.observe(document.getElementById('view'), { subtree: true, childList: true, characterData: true, attributes: true });
    key();
    await Promise.resolve();
    obs.disconnect();
    return {
      median: times[times.length >> 1],
      p95: times[Math.floor(times.length * 0.95)],
      focused: document.activeElement === field,
      mutations: changes.map((m) => `${m.type}:#${m.target.parentNode?.id}`),
    };
  }, KEYS);
  console.log(`amount keystroke: median ${out.median.toFixed(3)} ms, p95 ${out.p95.toFixed(3)} ms (handler, style and layout), batches of 20 over ${KEYS} keystrokes`);
  console.log(`one keystroke changes: ${out.mutations.join(', ') || 'nothing'}; the field ${out.focused ? 'keeps' : 'lost'} the focus`);
  await ctx.close();
  if (out.median >= 2 || out.mutations.length !== 2 || !out.focused) process.exitCode = 1;
} finally {
  await browser.close();
  await host.stop();
}
