// Accessibility: axe-core on the booted shell and on every shared sheet, in
// both themes and both directions. Serious and critical findings fail.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { AxeBuilder } from '@axe-core/playwright';
import { host, browser, useHost } from './harness.js';
import { openApp } from './shell-helpers.js';

useHost();

async function audit(page, what) {
  // Let the sheet's entry transition finish so colours are final.
  await page.waitForTimeout(300);
  const { violations } = await new AxeBuilder({ page }).analyze();
  const bad = violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
  assert.deepEqual(bad.map((v) => `${what}: ${v.id} (${v.impact}) ${v.nodes.map((n) => n.target.join(' ')).slice(0, 3).join(', ')}`), []);
}

for (const [lang, scheme] of [['en', 'light'], ['ar', 'dark']]) {
  test(`shell and sheets, ${lang}, ${scheme}`, async () => {
    const { ctx, page } = await openApp(browser, host, {
      settings: { lang, onboarded: false },
      context: { colorScheme: scheme, viewport: { width: 390, height: 844 } },
    });
    try {
      await audit(page, 'welcome');
      await page.keyboard.press('Escape');
      await audit(page, 'home');
      const sheets = [['loc', 'location'], ['lang', 'language'], ['calc', 'calculation']];
      for (const [act, what] of sheets) {
        await page.click(`#view [data-act="${act}"]`);
        await page.waitForSelector('.sheet-wrap.on');
        await audit(page, what);
        await page.keyboard.press('Escape');
      }
      for (const tab of ['qibla', 'more', 'currency']) {
        await page.evaluate((h) => { location.hash = h; }, tab);
        await page.waitForFunction((h) => location.hash === '#' + h, tab);
        await audit(page, tab);
      }
    } finally {
      await ctx.close();
    }
  });
}
