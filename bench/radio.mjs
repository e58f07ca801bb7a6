// The radio page: time from navigation start until its station picker is
// drawn with the script's texts in place (the status line filled), cold
// (fresh profile, no worker) and once its worker controls the page; and the
// size of its script and stylesheet (hls.js, loaded on demand, excluded).
//
//   node bench/radio.mjs [runs]      (default 15; needs build/farsel)
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { startHost, launchBrowser, CHROMIUM_ARGS, PAYLOAD } from '../tests/e2e/harness.js';
import { median } from './median.mjs';

const RUNS = Math.max(1, Number(process.argv[2]) || 15);

const PROBE = () => {
  const obs = new MutationObserver(() => {
    const s = document.getElementById('status');
    if (!s || !s.textContent || !document.getElementById('stPick')) return;
    obs.disconnect();
    const ready = performance.now();
    requestAnimationFrame(() => { window.__radio = { ready, frame: performance.now() }; });
  });
  obs.observe(document, { childList: true, subtree: true, characterData: true });
};

async function measure(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.__radio, null, { timeout: 15000 });
  return page.evaluate(() => window.__radio);
}

async function newContext(browser) {
  const ctx = await browser.newContext({ locale: 'en-US', viewport: { width: 390, height: 844 } });
  await ctx.addInitScript(PROBE);
  return ctx;
}

const dir = join(PAYLOAD, 'radio');
const sized = readdirSync(dir).filter((f) => /^app\.[0-9a-f]{10}\.(js|css)$/.test(f));
const bytes = sized.reduce((n, f) => n + readFileSync(join(dir, f)).length, 0);

const host = await startHost();
const browser = await launchBrowser({
  args: [...CHROMIUM_ARGS, '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1, EXCLUDE localhost'],
});
try {
  const url = host.url + 'radio/';
  const cold = [];
  for (let i = 0; i < RUNS; i++) {
    const ctx = await newContext(browser);
    cold.push(await measure(await ctx.newPage(), url));
    await ctx.close();
  }
  const warm = [];
  const ctx = await newContext(browser);
  const page = await ctx.newPage();
  await page.goto(url);
  await page.waitForFunction(async () => {
    await navigator.serviceWorker.ready;
    return !!navigator.serviceWorker.controller;
  }, null, { timeout: 30000 });
  for (let i = 0; i < RUNS; i++) warm.push(await measure(page, url));
  await ctx.close();

  const line = (name, xs) => console.log(`${name.padEnd(18)} median ${median(xs.map((x) => x.ready)).toFixed(1)} ms to the ` +
    `station picker with its texts, ${median(xs.map((x) => x.frame)).toFixed(1)} ms to its frame (${xs.length} runs)`);
  line('first visit', cold);
  line('worker-controlled', warm);
  console.log(`script and stylesheet: ${(bytes / 1024).toFixed(1)} KB before compression (${sized.join(', ')})`);
} finally {
  await browser.close();
  await host.stop();
}
