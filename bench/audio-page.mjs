// The Quran audio page: time from navigation start until the page is usable
// (the reciter list and the surah grid drawn, and the next frame painted),
// and the time to build and hand over a whole-recording archive (zip built
// in memory, object address made, download started), in headless Chromium
// against the real host on loopback. Prints the median of N runs of each.
//
//   node bench/audio-page.mjs [runs]     (default 15; needs build/farsel)
//
// Targets: usable within 300 ms; archive within 50 ms.
import { loadavg } from 'node:os';
import { startHost, launchBrowser, CHROMIUM_ARGS } from '../tests/e2e/harness.js';
import { median } from './median.mjs';

const RUNS = Math.max(1, Number(process.argv[2]) || 15);

const PROBE = () => {
  const obs = new MutationObserver(() => {
    if (!document.querySelector('#rec .tile') || !document.querySelector('#r-list .r-item')) return;
    obs.disconnect();
    const drawn = performance.now();
    requestAnimationFrame(() => { window.__usable = { drawn, frame: performance.now() }; });
  });
  obs.observe(document, { childList: true, subtree: true });
};

const load = () => loadavg().map((x) => x.toFixed(2)).join(' ');
const loadBefore = load();
const host = await startHost();
const browser = await launchBrowser({
  args: [...CHROMIUM_ARGS, '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1, EXCLUDE localhost'],
});
try {
  const url = `${host.url}quran-mp3.html?lang=ar`;
  const loads = [];
  for (let i = 0; i < RUNS; i++) {
    const ctx = await browser.newContext({ viewport: { width: 390, height: 844 }, acceptDownloads: true });
    await ctx.addInitScript(PROBE);
    const page = await ctx.newPage();
    await page.goto(url);
    await page.waitForFunction(() => window.__usable, null, { timeout: 15000 });
    loads.push(await page.evaluate(() => window.__usable));
    await ctx.close();
  }

  // The archive: from the press of the button until the download has been
  // handed to the browser (zip built, object address made, the link clicked),
  // timed inside the page. Real clicks: a page may start one download per
  // user gesture, so each press is a gesture of its own; and after a few
  // downloads from one page Chromium holds the next ones back, so every
  // PRESSES_PER_PAGE presses are made on a fresh page in a fresh context.
  const PRESSES_PER_PAGE = 3;
  const zips = {};
  for (const os of ['win', 'mac', 'phone']) {
    zips[os] = [];
    for (let done = 0; done < RUNS;) {
      const ctx = await browser.newContext({ acceptDownloads: true });
      await ctx.addInitScript(() => {
        window.__zip = [];
        document.addEventListener('click', (e) => {
          if (e.target.closest?.('#rec [data-act="zip"]')) window.__t0 = performance.now();
        }, true);
        const orig = HTMLAnchorElement.prototype.click;
        HTMLAnchorElement.prototype.click = function click() {
          orig.call(this);
          if (this.download) window.__zip.push(performance.now() - window.__t0);
        };
      });
      const page = await ctx.newPage();
      await page.goto(url);
      await page.waitForSelector('#rec .tile');
      await page.click(`#rec [data-os="${os}"]`);
      for (let i = 0; i < PRESSES_PER_PAGE && done < RUNS; i++, done++) {
        const dl = page.waitForEvent('download', { timeout: 15000 });
        await page.click('#rec [data-act="zip"]');
        await (await dl).cancel();
      }
      zips[os].push(...await page.evaluate(() => window.__zip));
      await ctx.close();
    }
  }

  const d = median(loads.map((x) => x.drawn));
  const f = median(loads.map((x) => x.frame));
  console.log(`page usable        median ${d.toFixed(1)} ms to the drawn catalogue, ${f.toFixed(1)} ms to its frame (${RUNS} runs; target 300 ms)`);
  for (const [os, xs] of Object.entries(zips)) {
    console.log(`archive (${os.padEnd(5)})    median ${median(xs).toFixed(1)} ms, worst ${Math.max(...xs).toFixed(1)} ms to build and start the download (${xs.length} runs; target 50 ms)`);
  }
  // The machine may be shared: the load shows how far to trust the figures.
  console.log(`load average       ${loadBefore} before, ${load()} after`);
} finally {
  await browser.close();
  await host.stop();
}
