// Accessibility: axe-core on every view and every sheet, in both themes, in
// Arabic, English, Urdu and Russian (two scripts written right to left, two
// left to right, four typefaces). Any finding fails. Each language runs every
// rule in one theme and the colour rules alone in the other, which is all
// that a theme changes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { host, browser, useHost, newContext } from './harness.js';
import { bootAt } from './home-helpers.js';
import { openApp } from './shell-helpers.js';
import { AxeBuilder } from '@axe-core/playwright';
import { axeFindings } from './axe.js';

useHost();

const AT = new Date('2026-03-10T09:30:00Z');
const MIN = 60 * 1000;
// Rates fetched a minute before, so the converter draws them and asks for
// no others.
const RATES = {
  rates: { USD: 1, EUR: 0.92, SAR: 3.75, EGP: 50, PKR: 279, RUB: 92.4, INR: 82.9, TRY: 32.1 },
  updated: AT.getTime() - 60 * MIN, got: AT.getTime() - MIN,
};

async function audit(page, what, faults, colours) {
  faults.push(...await axeFindings(page, what, { only: colours ? ['color-contrast'] : undefined }));
}

async function openSheet(page, selector) {
  await page.click(selector);
  await page.clock.runFor(50);
  await page.waitForSelector('.sheet-wrap.on');
}

// Opens a view and waits until it has replaced the one before.
async function go(page, hash, ready = '#view > *') {
  await page.evaluate((h) => {
    document.querySelector('#view > *')?.setAttribute('data-left', '');
    location.hash = h;
  }, hash);
  await page.clock.runFor(50);
  await page.waitForFunction((sel) => !document.querySelector('#view [data-left]') && document.querySelector(sel), ready);
}

const FULL = { ar: 'light', en: 'dark', ur: 'light', ru: 'dark' };
for (const lang of Object.keys(FULL)) {
  for (const scheme of ['light', 'dark']) {
    const colours = FULL[lang] !== scheme;
    test(`every view and sheet, ${lang}, ${scheme}${colours ? ', colours' : ''}`, async () => {
      const { ctx, page } = await bootAt(browser, host, AT, {
        lang, settings: { onboarded: false, theme: scheme, khatmah: { done: [1, 2, 3], dates: {}, total: 0 } },
      });
      const faults = [];
      const check = (what) => audit(page, what, faults, colours);
      try {
        // axe waits on timers of its own: from here on the page's timers
        // run, while its time stays at the instant it booted at.
        await page.clock.setFixedTime(AT);
        await page.clock.resume();
        await page.evaluate((r) => localStorage.setItem('farsel_rates', JSON.stringify(r)), RATES);
        await page.setViewportSize({ width: 390, height: 844 });
        await page.clock.runFor(50);
        await page.waitForSelector('.sheet-wrap.on');
        await check('welcome');
        await page.keyboard.press('Escape');
        await check('home');
        for (const [selector, what] of [['#view [data-act="loc"]', 'location'], ['#view [data-act="lang"]', 'language'],
          ['#view [data-act="calc"]', 'calculation'], ['#view .snd', 'sound']]) {
          await openSheet(page, selector);
          await check(what);
          await page.keyboard.press('Escape');
        }
        for (const tab of ['qibla', 'radio', 'more']) {
          await go(page, tab);
          await check(tab);
        }
        await go(page, 'adhkar', '#view .ad-grid');
        await check('adhkar');
        await page.click('#view [data-cat="morning"]');
        await page.waitForSelector('#view .ad-card');
        await check('adhkar collection');
        await page.click('#view [data-act="back"]');
        await openSheet(page, '#view [data-act="spoken"]');
        await check('spoken dhikr');
        await page.keyboard.press('Escape');
        await go(page, 'month', '#view .month-table');
        await check('month');
        await go(page, 'currency', '#view .fx-list');
        await check('currency');
        for (const act of ['base', 'edit']) {
          await openSheet(page, `#view [data-act="${act}"]`);
          await check(`currency ${act}`);
          await page.keyboard.press('Escape');
        }
        await go(page, 'quran', '#quranList');
        await check('surahs');
        await page.click('#view [data-mode="juz"]');
        await check('khatmah');
        await page.click('#view [data-surah="1"]');
        await page.waitForSelector('.ayah');
        await check('reader');
      } finally {
        await ctx.close();
      }
      assert.deepEqual(faults, []);
    });
  }
}

for (const [lang, scheme] of [['en', 'dark'], ['ar', 'light']]) {
  test(`More view, its sheets and the Quran audio overlay, ${lang}, ${scheme}`, async () => {
    const { ctx, page } = await openApp(browser, host, {
      hash: '#more',
      settings: { lang, onboarded: true },
      context: { colorScheme: scheme, viewport: { width: 390, height: 844 } },
    });
    try {
      const faults = [];
      await page.waitForSelector('#view .m-group');
      await audit(page, 'more', faults);
      for (const act of ['theme', 'add']) {
        await page.click(`#view [data-act="${act}"]`);
        await page.waitForSelector('.sheet-wrap.on');
        await audit(page, act, faults);
        await page.keyboard.press('Escape');
      }
      await page.click('#view [data-act="listen"]');
      await page.waitForSelector('.listen-wrap');
      // The audio page in the frame is checked on its own.
      const { violations } = await new AxeBuilder({ page }).exclude('.listen-frame').analyze();
      for (const v of violations) faults.push(`overlay: ${v.id} (${v.impact})`);
      assert.deepEqual(faults, []);
    } finally {
      await ctx.close();
    }
  });
}

// The two pages of their own, as the user meets them: the radio on its own
// page (each of its tabs) and in the Radio tab, and the Quran audio page in
// the app's overlay; every rule, both languages, both themes.
const PAGES = [
  ['radio', async (ctx, lang) => {
    const page = await ctx.newPage();
    await page.goto(`${host.url}radio/?lang=${lang}`);
    await page.waitForSelector('#stPick');
    return page;
  }, ['live', 'tv', 'lib']],
  ['radio in the tab', async (ctx) => {
    const page = await ctx.newPage();
    await page.goto(`${host.url}#radio`);
    await page.waitForFunction(() => {
      const f = document.querySelector('iframe.radio-frame');
      return f && /[?&]v=/.test(f.src) && f.contentDocument?.getElementById('stPick') && f.contentDocument.fonts.status === 'loaded';
    });
    return page;
  }, []],
  ['audio page in the app', async (ctx) => {
    const page = await ctx.newPage();
    await page.goto(`${host.url}#more`);
    await page.click('#view [data-act="listen"]');
    await page.waitForFunction(() => !!document.querySelector('.listen-frame')?.contentDocument?.querySelector('#rec .tile'));
    return page;
  }, []],
];

test('the radio, standalone and in its tab, and the audio page in the app: ar and en, light and dark', async () => {
  const faults = [];
  for (const [what, open, tabs] of PAGES) {
    for (const lang of ['ar', 'en']) {
      for (const scheme of ['light', 'dark']) {
        const ctx = await newContext(browser, { serviceWorkers: 'block', colorScheme: scheme, viewport: { width: 390, height: 844 } });
        await ctx.addInitScript((r) => {
          if (!localStorage.getItem('farsel_v2')) localStorage.setItem('farsel_v2', JSON.stringify(r));
        }, { lang, onboarded: true, theme: scheme });
        try {
          const page = await open(ctx, lang);
          const label = `${what} ${lang} ${scheme}`;
          // The radio names itself in one level-one heading, header or not.
          // The tab may still be settling its frame (the theme reaches it
          // after load), so the frame is looked up afresh for a few seconds.
          const radioFrame = () => page.frames().find((f) => /\/radio\//.test(f.url()));
          if (radioFrame()) {
            let h1s = -1;
            for (let i = 0; i < 50 && h1s !== 1; i++) {
              if (i) await page.waitForTimeout(100);
              h1s = await radioFrame()?.getByRole('heading', { level: 1 }).count().catch(() => -1);
            }
            if (h1s !== 1) faults.push(`${label}: not one h1`);
          }
          if (!tabs.length) await audit(page, label, faults);
          for (const tab of tabs) {
            await page.click(`[data-tab=${tab}]`);
            await audit(page, `${label} ${tab}`, faults);
          }
        } finally {
          await ctx.close();
        }
      }
    }
  }
  assert.deepEqual(faults, []);
});
