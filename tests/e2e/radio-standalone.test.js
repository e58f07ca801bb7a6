// The radio on its own page, offline under its own worker: the page opens
// from the worker's cache in the app's colours, which the build writes into
// its one stylesheet from the rules it shares with the app.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { host, browser, useHost, newContext } from './harness.js';

useHost();

test('offline on its own page, the radio opens from its worker\'s cache in the app\'s colours', async () => {
  const ctx = await newContext(browser, { colorScheme: 'dark' });
  try {
    const page = await ctx.newPage();
    await page.goto(`${host.url}radio/?lang=en`);
    await page.waitForFunction(() => !!navigator.serviceWorker?.controller, null, { timeout: 20000 });

    // The network goes: the host ends and the browser is offline.
    await host.kill();
    await ctx.setOffline(true);
    await page.reload();
    await page.waitForSelector('#stPick');
    const look = await page.evaluate(() => [document.body, document.getElementById('stSub')]
      .map((el) => [getComputedStyle(el).backgroundColor, getComputedStyle(el).color]));
    assert.deepEqual(look, [['rgb(10, 20, 17)', 'rgb(234, 242, 238)'], ['rgba(0, 0, 0, 0)', 'rgb(154, 175, 166)']]);
  } finally {
    await ctx.close();
  }
});
