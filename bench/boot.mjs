// Boot time of the page: from navigation start to the first render of the
// view element, in headless Chromium against the real host on loopback.
// Two cases: a first visit (fresh profile, no worker) and a visit once the
// service worker controls the page. Prints the median of N runs of each.
// First visits are timed at phone size (390 x 844) and at a laptop's
// (1280 x 800, the desktop layout) in turns, and the medians are set side by
// side: the wider layout must start no slower (within 5%, this machine's
// noise between two runs of the same size).
// Also lists what a first visit requests until its start-up is over (and a
// second after), and fails if that includes a file that only a later action
// needs: the offline city index (by the page or the worker) and its module
// (by the page; the worker keeps every module for offline use).
//
//   node bench/boot.mjs [runs]      (default 15; needs build/farsel)
// With FARSEL_URL set, the payload served there is measured instead of a
// host started here.
//
// Outside hosts are made unreachable by the browser's resolver rather than
// by a Playwright route: a route pauses every request of the page and of the
// worker until this process lets it go on, and turns the HTTP cache off, so
// it would time the test harness along with the page.
import { startHost, launchBrowser, CHROMIUM_ARGS } from '../tests/e2e/harness.js';
import { median } from './median.mjs';

const RUNS = Math.max(1, Number(process.argv[2]) || 15);
const PHONE = { width: 390, height: 844 };
const LAPTOP = { width: 1280, height: 800 };
const SLOWER_BY = 1.05;
// Read on a search or a GPS fix without a network, never at start.
const NOT_AT_START = [/\/world-cities\.txt$/];
const NOT_BY_PAGE_AT_START = [/\/atlas\.js$/];

// Notes when "#view" first gets content, and the frame that follows it.
const PROBE = () => {
  const obs = new MutationObserver(() => {
    const v = document.getElementById('view');
    if (!v || !v.firstElementChild) return;
    obs.disconnect();
    const render = performance.now();
    requestAnimationFrame(() => { window.__boot = { render, frame: performance.now() }; });
  });
  obs.observe(document, { childList: true, subtree: true });
};

async function measure(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.__boot, null, { timeout: 15000 });
  return page.evaluate(() => window.__boot);
}

async function newContext(browser, viewport = PHONE) {
  const ctx = await browser.newContext({ locale: 'en-US', timezoneId: 'Asia/Riyadh', viewport });
  await ctx.addInitScript(PROBE);
  return ctx;
}

const host = process.env.FARSEL_URL ? { url: process.env.FARSEL_URL, stop() {} } : await startHost();
const browser = await launchBrowser({
  args: [...CHROMIUM_ARGS, '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1, EXCLUDE localhost'],
});
try {
  {
    const ctx = await newContext(browser);
    const page = await ctx.newPage();
    const asked = [];
    const byPage = [];
    // The worker's own requests (its install list) are the context's too.
    ctx.on('request', (r) => {
      const path = new URL(r.url()).pathname;
      asked.push(path);
      if (!r.serviceWorker()) byPage.push(path);
    });
    await page.goto(host.url);
    await page.waitForSelector('#app[data-ready]', { timeout: 15000 });
    await page.waitForTimeout(1000);
    await ctx.close();
    const paths = [...new Set(asked)];
    const early = [...new Set([...paths.filter((p) => NOT_AT_START.some((re) => re.test(p))),
      ...byPage.filter((p) => NOT_BY_PAGE_AT_START.some((re) => re.test(p)))])];
    console.log(`first visit requests ${asked.length} (${paths.length} distinct): ${paths.join(' ')}`);
    if (early.length) {
      console.log(`read at start, though only a later action needs it: ${early.join(' ')}`);
      process.exitCode = 1;
    }
  }

  const first = [];
  const wide = [];
  for (let i = 0; i < RUNS; i++) {
    // In turns, so a busy spell of the machine weighs on both sizes alike.
    for (const [viewport, into] of i % 2 ? [[LAPTOP, wide], [PHONE, first]] : [[PHONE, first], [LAPTOP, wide]]) {
      const ctx = await newContext(browser, viewport);
      const page = await ctx.newPage();
      into.push(await measure(page, host.url));
      await ctx.close();
    }
  }

  const warm = [];
  const ctx = await newContext(browser);
  const page = await ctx.newPage();
  await page.goto(host.url);
  await page.waitForFunction(async () => {
    await navigator.serviceWorker.ready;
    return !!navigator.serviceWorker.controller;
  }, null, { timeout: 30000 });
  for (let i = 0; i < RUNS; i++) {
    warm.push(await measure(page, host.url));
    if (!(await page.evaluate(() => !!navigator.serviceWorker.controller))) throw new Error('the worker lost control of the page');
  }
  await ctx.close();

  const line = (name, xs) => {
    const r = median(xs.map((x) => x.render));
    const f = median(xs.map((x) => x.frame));
    console.log(`${name.padEnd(18)} median ${r.toFixed(1)} ms to the rendered view, ${f.toFixed(1)} ms to its frame (${xs.length} runs)`);
  };
  line('first visit', first);
  line('first visit 1280', wide);
  line('worker-controlled', warm);
  const [p, w] = [first, wide].map((xs) => median(xs.map((x) => x.frame)));
  console.log(`first frame, 390x844 ${p.toFixed(1)} ms | 1280x800 ${w.toFixed(1)} ms (x${(w / p).toFixed(2)})`);
  if (w > p * SLOWER_BY) {
    console.log(`FAIL: the desktop layout starts more than ${Math.round((SLOWER_BY - 1) * 100)}% slower`);
    process.exitCode = 1;
  }
} finally {
  await browser.close();
  await host.stop();
}
