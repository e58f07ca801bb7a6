// The More view in the app window: reminders with the new-reminder sheet,
// the rows the desktop host leaves out, the update row, statistics, the
// theme sheet, the spoken-dhikr switch and the data reset.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { host, browser, useHost, ROOT } from './harness.js';
import { openApp, stored, EN, json, toastText, sheetTitle } from './shell-helpers.js';

useHost();

const RIYADH = { name: 'Riyadh', cc: 'SA', lat: 24.7136, lon: 46.6753, tz: 'Asia/Riyadh', source: 'city' };
const SEED = { lang: 'en', onboarded: true, location: RIYADH };
// The release as the More view quotes it (major and minor), from its one home.
const RELEASE = JSON.parse(readFileSync(join(ROOT, 'package.json'), 'utf8')).version.split('.').slice(0, 2).join('.');

// Every toast of the page, kept across reloads.
function recordToasts() {
  new MutationObserver(() => {
    const el = document.getElementById('toast');
    if (!el || !el.textContent) return;
    const list = JSON.parse(sessionStorage.getItem('toasts') || '[]');
    if (list.at(-1) !== el.textContent) list.push(el.textContent);
    sessionStorage.setItem('toasts', JSON.stringify(list));
  }).observe(document, { subtree: true, childList: true, characterData: true });
}
const toasts = (page) => page.evaluate(() => JSON.parse(sessionStorage.getItem('toasts') || '[]'));

async function openMore(opts = {}) {
  const app = await openApp(browser, host, { hash: '#more', settings: SEED, ...opts });
  await app.page.waitForSelector('#view .m-group');
  return app;
}

test('first visit: the six default reminders, saved, the built-in ones without delete; host rows', async () => {
  const { ctx, page, errors } = await openMore();
  try {
    const rec = await stored(page, (r) => Array.isArray(r.reminders));
    assert.equal(rec.reminders.length, 6);
    assert.equal(await page.locator('.m-rem').count(), 6);
    assert.equal(await page.locator('[data-del]').count(), 0);
    assert.equal(await page.locator('.m-rem b').first().textContent(), EN['rem.rem_morning']);

    // On the desktop host: no Windows download, no Android one.
    const links = await page.locator('a.m-row').evaluateAll((as) => as.map((a) => new URL(a.href).search));
    assert.deepEqual(links, ['']);
    const build = await page.locator('meta[name="app-version"]').getAttribute('content');
    assert.match(build, /^[0-9a-f]{10}$/);
    assert.equal(await page.locator('#updLine').textContent(),
      `${EN['upd.check_p'].replace('{v}', RELEASE)} · ${build.slice(0, 6)}`);

    // A switch turns a reminder off and is saved.
    await page.locator('[data-rem="rem_salawat"]').uncheck();
    const off = await stored(page, (r) => r.reminders.find((x) => x.id === 'rem_salawat').isEnabled === false);
    assert.equal(off.reminders.find((x) => x.id === 'rem_salawat').isEnabled, false);
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});

// What a computer cannot do is left out of the app window; a phone's browser
// offers it all.
for (const [where, phone] of [['the desktop host', false], ['a phone\'s browser', true]]) {
  test(`phone-only rows on ${where}`, async () => {
    const { ctx, page, errors } = await openMore({ phone });
    try {
      const shown = {
        install: await page.locator('[data-act="install"]').count(),
        vibration: await page.locator('[data-set="haptics"]').count(),
        compass: await page.locator('[data-perm="compass"]').count(),
        apk: await page.locator('a.m-row[href$="?f=apk"]').count(),
        windows: await page.locator('a.m-row[href$="?f=exe"]').count(),
      };
      const n = phone ? 1 : 0;
      assert.deepEqual(shown, { install: n, vibration: n, compass: n, apk: n, windows: n });
      assert.deepEqual(errors, []);
    } finally {
      await ctx.close();
    }
  });
}

test('new reminders: an empty title keeps the focus; the clamps apply; the user\'s own can be deleted', async () => {
  const { ctx, page } = await openMore({ settings: { ...SEED, reminders: [] } });
  try {
    const openSheet = async () => {
      await page.click('[data-act="add"]');
      await page.waitForSelector('.sheet-wrap.on form');
      assert.equal(await sheetTitle(page), EN['rem.add']);
    };
    await openSheet();
    await page.fill('.sheet [name="title"]', '   ');
    await page.click('.sheet [type="submit"]');
    assert.equal(await page.evaluate(() => document.activeElement.name), 'title');
    assert.equal(await page.locator('.sheet-wrap').count(), 1);
    assert.deepEqual((await stored(page)).reminders, []);

    await page.fill('.sheet [name="title"]', 'Duha');
    await page.selectOption('.sheet [name="kind"]', 'interval');
    assert.ok(await page.locator('.sheet [name="time"]').isHidden());
    await page.fill('.sheet [name="every"]', '5');
    await page.click('.sheet [type="submit"]');
    assert.equal(await toastText(page), EN['rem.saved']);
    assert.equal(await page.locator('.sheet-wrap').count(), 0);

    await openSheet();
    await page.fill('.sheet [name="title"]', 'After Asr');
    await page.fill('.sheet [name="text"]', 'Read Al-Kahf');
    await page.selectOption('.sheet [name="kind"]', 'after_prayer');
    await page.selectOption('.sheet [name="prayer"]', 'asr');
    await page.fill('.sheet [name="minutes"]', '200');
    await page.click('.sheet [type="submit"]');

    const rec = await stored(page, (r) => r.reminders.length === 2);
    const [a, b] = rec.reminders;
    assert.equal(a.scheduleType, 'interval');
    assert.equal(a.intervalMinutes, 15);
    assert.match(a.id, /^rem_\d+$/);
    assert.notEqual(a.id, b.id, 'two reminders made at one instant keep their own ids');
    assert.deepEqual([b.title, b.customText, b.afterPrayerName, b.afterPrayerMinutes], ['After Asr', 'Read Al-Kahf', 'asr', 180]);
    assert.equal(await page.locator('.m-rem small').nth(1).textContent(), '180 minutes after Asr');

    await page.click(`[data-del="${a.id}"]`);
    const left = await stored(page, (r) => r.reminders.length === 1);
    assert.deepEqual(left.reminders.map((r) => r.title), ['After Asr']);
  } finally {
    await ctx.close();
  }
});

// The totals themselves are the website's (the unit tests show them drawn);
// the desktop host has no statistics service, so the page never asks it.
test('statistics: under the desktop host no request is made and the paragraph stays empty', async () => {
  const asked = [];
  const { ctx, page } = await openMore({
    routes: [['**/stats.php', (route) => { asked.push(route.request().method()); return json(route, { views: 1200, downloads: 34 }); }]],
  });
  try {
    await page.waitForSelector('#app[data-ready]');
    await page.waitForTimeout(300);
    assert.deepEqual(asked, []);
    assert.equal(await page.locator('#moreStats').textContent(), '');
  } finally {
    await ctx.close();
  }
});

test('update row: disabled while checking, then latest, failure and applying', async () => {
  const { ctx, page } = await openMore();
  try {
    await ctx.addInitScript(recordToasts);
    await page.reload();
    await page.waitForSelector('#app[data-ready] #view .m-group');
    const version = await page.evaluate(() => fetch('/__farsel/version').then((r) => r.text()));
    let next;
    let arrived;
    let release;
    await page.route('**/__farsel/update*', async (route) => {
      const [status, body] = next;
      const gate = new Promise((r) => { release = r; });
      arrived();
      await gate;
      await route.fulfill({ status, body });
    });
    const answer = async (status, body, want) => {
      next = [status, body];
      const came = new Promise((r) => { arrived = r; });
      await page.click('[data-act="update"]');
      await came;
      assert.ok(await page.locator('[data-act="update"]').isDisabled());
      assert.equal(await page.locator('#updLine').textContent(), EN['upd.checking']);
      release();
      await page.waitForFunction((w) => JSON.parse(sessionStorage.getItem('toasts') || '[]').includes(w), want);
    };
    await answer(200, version.trim(), EN['upd.latest']);
    assert.equal(await page.locator('[data-act="update"]').isDisabled(), false);
    assert.notEqual(await page.locator('#updLine').textContent(), EN['upd.checking']);
    await answer(500, 'bad remote manifest', EN['upd.fail']);
    assert.equal(await page.locator('[data-act="update"]').isDisabled(), false);

    const reloaded = page.waitForEvent('load');
    await answer(200, 'f'.repeat(64), EN['upd.applying']);
    await reloaded;
    assert.deepEqual((await toasts(page)).slice(-3), [EN['upd.latest'], EN['upd.fail'], EN['upd.applying']]);
  } finally {
    await ctx.close();
  }
});

test('Android wrapper: no Android download row', async () => {
  const { ctx, page } = await openMore();
  try {
    await ctx.addInitScript(() => { window.Android = { setLoc() {} }; });
    await page.reload();
    await page.waitForSelector('#view .m-group');
    // The bridge makes it no desktop host, so the Windows download may show;
    // the Android one never does inside the Android app.
    const links = await page.locator('a.m-row').evaluateAll((as) => as.map((a) => a.href));
    assert.ok(!links.some((l) => l.endsWith('?f=apk')), links.join());
    assert.ok(links.some((l) => !l.includes('download.php')), 'the online copy');
  } finally {
    await ctx.close();
  }
});

test('theme sheet, vibration and spoken switches', async () => {
  const { ctx, page } = await openMore({ phone: true });
  try {
    await page.click('[data-act="theme"]');
    await page.waitForSelector('.sheet-wrap.on');
    assert.equal(await sheetTitle(page), EN['set.theme']);
    assert.ok(await page.locator('.sheet input[value="system"]').isChecked());
    await page.click('.sheet label:has(input[value="dark"])');
    await page.waitForSelector('.sheet-wrap', { state: 'detached' });
    assert.equal(await page.getAttribute('html', 'data-theme'), 'dark');
    assert.equal(await page.locator('[data-act="theme"] small').textContent(), EN['set.theme_dark']);
    assert.equal((await stored(page, (r) => r.theme === 'dark')).theme, 'dark');

    await page.locator('[data-set="haptics"]').uncheck();
    assert.equal((await stored(page, (r) => r.haptics === false)).haptics, false);

    await page.locator('[data-set="spoken"]').check();
    assert.equal(await toastText(page), EN['sp.started'].replace('{n}', '15'));
    const rec = await stored(page, (r) => r.spoken?.on === true);
    assert.deepEqual([rec.spoken.on, rec.spoken.last], [true, 0]);
    assert.ok(await page.locator('[data-set="spoken"]').isChecked());
  } finally {
    await ctx.close();
  }
});

test('reset: the app\'s own sheet asks; cancel and Escape keep everything, delete returns to the first start', async () => {
  const { ctx, page } = await openMore({ settings: { ...SEED, theme: 'dark' } });
  try {
    const dialogs = [];
    page.on('dialog', (d) => { dialogs.push(d.message()); d.dismiss(); });
    const before = await stored(page, (r) => Array.isArray(r.reminders));
    for (const decline of [() => page.click('.sheet .ask-acts [data-close]'), () => page.keyboard.press('Escape')]) {
      await page.click('[data-act="reset"]');
      await page.waitForSelector('.sheet-wrap.on');
      assert.equal(await sheetTitle(page), EN['about.reset']);
      assert.equal(await page.textContent('.sheet .ask-q'), EN['about.reset_q']);
      assert.deepEqual(await page.locator('.sheet .ask-acts .btn').allTextContents(), [EN['common.cancel'], EN['common.delete']]);
      await decline();
      await page.waitForSelector('.sheet-wrap', { state: 'detached' });
      await page.waitForTimeout(200);
      assert.deepEqual(await stored(page), before);
    }

    const reloaded = page.waitForEvent('load');
    await page.click('[data-act="reset"]');
    await page.click('.sheet [data-yes]');
    await reloaded;
    await page.waitForSelector('.sheet-wrap.on');
    assert.equal(await sheetTitle(page), EN['welcome.title']);
    const rec = await stored(page, (r) => r.onboarded === true);
    assert.equal(rec.location.source, 'guess', 'the chosen city is gone');
    assert.equal(rec.theme, 'system');
    assert.deepEqual(dialogs, [], 'no browser dialog');
  } finally {
    await ctx.close();
  }
});
