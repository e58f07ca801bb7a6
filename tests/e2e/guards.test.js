// The page's two self-repair scripts: the purge guard (caches of an older
// build) and the boot watchdog (a start that never reaches the shell). The
// page's timers run on Playwright's fake clock so the waits cost nothing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { host, browser, useHost, newContext, QUIET_TIME } from './harness.js';

useHost();

const MAIN = /\/v-[0-9a-f]{8}\/src\/main\.js$/;

test('watchdog: a hung start purges once, then shows the recovery page; its button retries', async () => {
  const ctx = await newContext(browser, { serviceWorkers: 'block', clock: null });
  await ctx.clock.install({ time: QUIET_TIME });
  const hang = () => {}; // never answered
  await ctx.route(MAIN, hang);
  const page = await ctx.newPage();
  // The hung module holds back the load event; parsing (and the watchdog) completes.
  const parsed = () => page.waitForFunction(() => document.readyState !== 'loading');
  await page.goto(host.url, { waitUntil: 'commit' });
  await parsed();
  await page.evaluate(async () => { await caches.open('farsel-data-v2'); });

  // First time in this tab: caches deleted, page reloaded.
  await Promise.all([page.waitForNavigation({ waitUntil: 'commit' }), page.clock.fastForward(12000)]);
  await parsed();
  assert.deepEqual(await page.evaluate(() => caches.keys()), []);
  assert.equal(await page.evaluate(() => sessionStorage.getItem('farsel-fix2')), '1');
  assert.equal(await page.locator('.boot').count(), 1);

  // Second time: the recovery page, in Arabic with an English line.
  await page.clock.fastForward(12000);
  await page.waitForSelector('#retryBtn');
  const text = await page.locator('body').innerText();
  assert.match(text, /تعذّر تحميل ملفات التطبيق\./);
  assert.match(text, /The app files could not be loaded\./);
  assert.equal(await page.locator('#retryBtn').innerText(), 'إعادة المحاولة · Try again');

  // "Try again" clears the tab's flags and reloads; with the files back it boots.
  await ctx.unroute(MAIN, hang);
  await Promise.all([page.waitForNavigation(), page.click('#retryBtn')]);
  await page.waitForSelector('#app #view > *');
  assert.equal(await page.evaluate(() => sessionStorage.getItem('farsel-fix2')), null);
  // A booted shell makes the watchdog stand down.
  await page.clock.fastForward(13000);
  assert.equal(await page.locator('#retryBtn').count(), 0);
  await ctx.close();
});

test('purge guard: stale shell caches of another build go, once per build and tab', async () => {
  const ctx = await newContext(browser, { serviceWorkers: 'block', clock: null });
  await ctx.clock.install({ time: QUIET_TIME });
  const page = await ctx.newPage();
  await page.goto(host.url);
  await page.waitForSelector('#app');
  const build = await page.getAttribute('meta[name="app-version"]', 'content');
  assert.match(build, /^[0-9a-f]{10}$/);
  await page.evaluate(async () => {
    await caches.open('farsel-shell-0000000000');
    await caches.open('farsel-data-v2');
    await caches.open('other-app');
  });

  // The guard deletes the stale one and reloads after at most 6 seconds.
  await page.reload();
  await page.waitForFunction(async () => !(await caches.keys()).includes('farsel-shell-0000000000'));
  await page.waitForTimeout(200); // the guard sets its 6-second timer next
  await Promise.all([page.waitForNavigation(), page.clock.fastForward(6000)]);
  await page.waitForSelector('#app');
  assert.deepEqual((await page.evaluate(() => caches.keys())).sort(), ['farsel-data-v2', 'other-app']);
  assert.equal(await page.evaluate(() => sessionStorage.getItem('farsel-upd')), build);

  // Once per build and tab: a new stale cache is left alone in this tab.
  await page.evaluate(() => caches.open('farsel-shell-1111111111'));
  await page.reload();
  await page.waitForSelector('#app');
  await page.clock.fastForward(7000);
  assert.ok((await page.evaluate(() => caches.keys())).includes('farsel-shell-1111111111'));

  // The cache of the running build counts as current: nothing is purged.
  const fresh = await newContext(browser, { serviceWorkers: 'block' });
  const p2 = await fresh.newPage();
  await p2.goto(host.url);
  await p2.evaluate((b) => Promise.all([caches.open('farsel-shell-' + b), caches.open('farsel-shell-2222222222')]), build);
  await p2.reload();
  await p2.waitForSelector('#app');
  await p2.waitForTimeout(300);
  assert.equal(await p2.evaluate(() => sessionStorage.getItem('farsel-upd')), null);
  assert.equal((await p2.evaluate(() => caches.keys())).length, 2);
  await fresh.close();
  await ctx.close();
});
