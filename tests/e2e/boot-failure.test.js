// A start that fails (a module the server answers 404) purges the caches and
// retries once, then shows the failure page; its "Try again" recovers once
// the module is back.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { host, browser, useHost, newContext } from './harness.js';

useHost();

const MODULE = /\/v-[0-9a-f]{8}\/src\/views\/quran\.js$/;

async function breakModule(ctx) {
  const hits = [];
  const handler = (route) => { hits.push(route.request().url()); return route.fulfill({ status: 404, body: 'not found' }); };
  await ctx.route(MODULE, handler);
  return { hits, heal: () => ctx.unroute(MODULE, handler) };
}

async function expectFailurePage(page) {
  await page.waitForSelector('#fixBtn', { timeout: 15000 });
  const text = await page.locator('body').innerText();
  assert.match(text, /تعذّر تشغيل التطبيق\./);
  assert.match(text, /The app could not start\./);
  assert.equal(await page.locator('#fixBtn').innerText(), 'إعادة المحاولة · Try again');
  assert.match(await page.locator('pre').innerText(), /quran\.js/);
  assert.equal(await page.evaluate(() => sessionStorage.getItem('farsel-fix')), '1');
}

async function tryAgain(page, heal) {
  await heal();
  await Promise.all([page.waitForNavigation(), page.click('#fixBtn')]);
  await page.waitForSelector('#app', { timeout: 15000 });
  assert.equal(await page.evaluate(() => sessionStorage.getItem('farsel-fix')), null);
}

test('first start: a missing module twice shows the failure page; "Try again" boots', async () => {
  const ctx = await newContext(browser);
  const page = await ctx.newPage();
  const { hits, heal } = await breakModule(ctx);
  let loads = 0;
  page.on('load', () => { loads++; });
  await page.goto(host.url);
  await expectFailurePage(page);
  assert.equal(hits.length, 2, 'one retry after the purge');
  // The failure page can be drawn before the second load event fires.
  for (let i = 0; i < 50 && loads < 2; i++) await page.waitForTimeout(100);
  await page.waitForTimeout(300);
  assert.equal(loads, 2);
  await tryAgain(page, heal);
  await ctx.close();
});

test('with the worker in control, a 404 is delivered although the shell cache holds the module', async () => {
  const ctx = await newContext(browser);
  const page = await ctx.newPage();
  await page.goto(host.url);
  await page.waitForSelector('#app');
  await page.waitForFunction(() => !!navigator.serviceWorker?.controller, null, { timeout: 15000 });
  const cached = await page.evaluate(async () => {
    for (const name of await caches.keys()) {
      const hit = await (await caches.open(name)).keys();
      if (hit.some((r) => /\/src\/views\/quran\.js$/.test(r.url))) return name;
    }
    return '';
  });
  assert.match(cached, /^farsel-shell-/);
  const { hits, heal } = await breakModule(ctx);
  await page.reload();
  await expectFailurePage(page);
  assert.equal(hits.length, 2, 'the 404 reached the page both times');
  await tryAgain(page, heal);
  await ctx.close();
});
