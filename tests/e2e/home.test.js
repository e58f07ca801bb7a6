// The home view in a real browser under a controlled clock: crossing a
// prayer time, the night after isha, the arc's direction, the sound picker.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { host, browser, useHost } from './harness.js';
import { EN, AR } from './shell-helpers.js';
import { bootAt, timesAt, record, stored, appModule, MIN } from './home-helpers.js';

let T; // the day's times in Riyadh, 7 March 2026
const NIGHT = new Date('2026-03-07T03:00:00+03:00');

useHost({}, async () => {
  const { ctx, page } = await bootAt(browser, host, NIGHT);
  T = await timesAt(page, NIGHT);
  await ctx.close();
});


const rowState = (page) => page.$$eval('.trow', (rows) => rows.map((r) =>
  `${r.dataset.key}${r.classList.contains('is-cur') ? ' cur' : ''}${r.querySelector('.tag') ? ' next' : ''}`));
const skyClass = (page) => page.getAttribute('.sky', 'class');

test('at fajr the view redraws within a second and the alert fires once', async () => {
  const { ctx, page, errors } = await bootAt(browser, host, new Date(T.fajr - 3000), { notifications: true });
  try {
    assert.equal(await skyClass(page), 'sky sky-night');
    assert.ok((await rowState(page)).includes('isha cur'));
    assert.ok((await rowState(page)).includes('fajr next'));
    // The clock stood still while the page booted: just under three seconds left.
    assert.match(await page.textContent('.countdown'), /^00:00:0[0-3]$/);

    await page.clock.runFor(3000);
    assert.equal(await skyClass(page), 'sky sky-dawn');
    assert.deepEqual(await rowState(page), ['fajr cur', 'sunrise next', 'dhuhr', 'asr', 'maghrib', 'isha']);
    assert.equal(await page.textContent('.sky-next span'), EN['home.fajr_ends'], 'sunrise is named as the end of fajr');

    // The alert step runs every 15 s: within one step of fajr it fires.
    await page.clock.runFor(15000);
    let r = await record(page);
    const title = EN['notify.prayer'].replace('{prayer}', EN['prayer.fajr']);
    assert.deepEqual(r.notes, [[title, EN['notify.prayer_in'].replace('{city}', 'Riyadh')]]);
    assert.deepEqual(r.plays, ['audio/talwa.mp3']);
    assert.equal(r.toast, title);
    assert.equal(r.fired['p:fajr'], `2026-03-07:${T.fajr}`);

    // More steps inside the 5-minute window, and a reload, change nothing.
    await page.clock.runFor(4 * MIN);
    await page.reload();
    await page.waitForSelector('.countdown');
    await page.clock.runFor(30000);
    r = await record(page);
    assert.deepEqual([r.notes.length, r.plays.length], [0, 0]);

    // Sunrise is silent: its mark is recorded and nothing else happens.
    await page.clock.fastForward(T.sunrise - 5000 - await page.evaluate(() => Date.now()));
    await page.clock.runFor(30000);
    r = await record(page);
    assert.equal(r.fired['p:sunrise'], `2026-03-07:${T.sunrise}`);
    assert.deepEqual([r.notes.length, r.plays.length], [0, 0]);
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});

test('an alert 4:50 late fires at start without permission; 5 minutes late does not', async () => {
  let { ctx, page } = await bootAt(browser, host, new Date(T.dhuhr + 4 * MIN + 50000));
  try {
    const r = await record(page);
    assert.deepEqual(r.notes, [], 'no permission, no notification');
    assert.deepEqual(r.plays, ['audio/talwa.mp3']);
    assert.equal(r.toast, EN['notify.prayer'].replace('{prayer}', EN['prayer.dhuhr']));
  } finally {
    await ctx.close();
  }
  ({ ctx, page } = await bootAt(browser, host, new Date(T.dhuhr + 5 * MIN), { notifications: true }));
  try {
    await page.clock.runFor(16000);
    const r = await record(page);
    assert.deepEqual([r.notes.length, r.plays.length, r.toast], [0, 0, '']);
    assert.equal(r.fired['p:dhuhr'], undefined);
  } finally {
    await ctx.close();
  }
});

test('after isha: tomorrow\'s fajr, no next tag, isha current, night; the arc mirrors in Arabic', async () => {
  const at = new Date(T.isha + 10 * MIN);
  const arcOf = (page) => page.evaluate(() => ({
    marks: [...document.querySelectorAll('.arc-mark')].map((c) => +c.getAttribute('cx')),
    on: [...document.querySelectorAll('.arc-mark')].findIndex((c) => c.classList.contains('on')),
    moon: document.querySelector('.arc-dyn g')?.getAttribute('transform'),
  }));
  for (const lang of ['en', 'ar']) {
    const D = lang === 'en' ? EN : AR;
    const { ctx, page } = await bootAt(browser, host, at, { lang });
    try {
      assert.equal(await skyClass(page), 'sky sky-night');
      assert.deepEqual(await rowState(page), ['fajr', 'sunrise', 'dhuhr', 'asr', 'maghrib', 'isha cur']);
      assert.equal(await page.textContent('.sky-next span'), D['prayer.fajr']);
      const tomorrow = await timesAt(page, new Date(at.getTime() + 12 * 3600 * 1000));
      const left = tomorrow.fajr - at.getTime();
      const cd = await page.textContent('.countdown');
      const [h, m, s] = cd.split(':').map(Number);
      assert.ok(Math.abs((h * 3600 + m * 60 + s) * 1000 - left) < 2000, cd);
      const { marks, on, moon } = await arcOf(page);
      assert.equal(on, 5);
      if (lang === 'en') {
        assert.ok(marks.every((x, i) => i === 0 || x > marks[i - 1]), `${marks}`);
        assert.equal(marks[0], 22);
        assert.equal(moon, 'translate(298.0 126.0)');
      } else {
        assert.ok(marks.every((x, i) => i === 0 || x < marks[i - 1]), `${marks}`);
        assert.equal(marks[0], 298);
        assert.equal(moon, 'translate(22.0 126.0)');
        assert.equal(await page.getAttribute('html', 'dir'), 'rtl');
      }
    } finally {
      await ctx.close();
    }
  }
});

test('sound picker: all prayers leave sunrise alone, closing stops a preview, a refusal says so', async () => {
  const { ctx, page, errors } = await bootAt(browser, host, new Date(T.dhuhr + 60 * MIN));
  try {
    // The More view opens the picker for all prayers.
    await appModule(page, 'sound-sheet.js', (m) => { m.pickSound('fajr', { refresh() {} }, true); });
    assert.equal(await page.textContent('.sheet-hd h2'), EN['sound.all']);
    assert.equal(await page.locator('#remindBefore').count(), 0);
    assert.equal(await page.locator('.sheet input[value="adhan-talwa"]').isChecked(), true);
    await page.check('.sheet input[value="adhan-ostra"]');
    let rec = await stored(page);
    assert.deepEqual(rec.sounds, {
      fajr: 'adhan-ostra', sunrise: 'silent', dhuhr: 'adhan-ostra', asr: 'adhan-ostra', maghrib: 'adhan-ostra', isha: 'adhan-ostra',
    });
    await page.keyboard.press('Escape');

    // One prayer from its row; the row's label follows.
    await page.click('[data-sound="asr"]');
    assert.equal(await page.textContent('.sheet-hd h2'), EN['sound.choose_for'].replace('{prayer}', EN['prayer.asr']));
    await page.check('.sheet input[value="chime"]');
    rec = await stored(page);
    assert.equal(rec.sounds.asr, 'chime');
    assert.equal(rec.sounds.dhuhr, 'adhan-ostra');
    // A reminder before this prayer, from the same sheet (the all-prayers sheet has none).
    await page.selectOption('#remindBefore', '10');
    rec = await stored(page);
    assert.equal(rec.remindBefore.asr, 10);
    assert.equal(await page.locator('#remindBefore option:checked').textContent(), EN['remind.n'].replace('{n}', '10'));
    assert.equal(await page.getAttribute('[data-sound="asr"]', 'aria-label'),
      `${EN['sound.choose_for'].replace('{prayer}', EN['prayer.asr'])}: ${EN['sound.chime']}`);

    // Preview, switch preview, then close the sheet: the sound stops.
    await page.click('[data-play="adhan-kemira"]');
    await page.click('[data-play="adhan-haram-makki"]');
    assert.equal(await page.getAttribute('[data-play="adhan-kemira"]', 'aria-pressed'), 'false');
    assert.equal(await page.getAttribute('[data-play="adhan-haram-makki"]', 'aria-pressed'), 'true');
    assert.deepEqual((await record(page)).plays, ['audio/kemira.mp3', 'audio/haram-makki.mp3']);
    assert.equal(await page.evaluate(() => window.__player.paused), false);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('.sheet-wrap'));
    assert.equal(await page.evaluate(() => window.__player.paused), true);

    // Pressing the playing one again stops it.
    await page.click('[data-sound="isha"]');
    await page.click('[data-play="adhan-dorano"]');
    await page.click('[data-play="adhan-dorano"]');
    assert.equal(await page.evaluate(() => window.__player.paused), true);
    assert.equal(await page.getAttribute('[data-play="adhan-dorano"]', 'aria-pressed'), 'false');

    // The platform refuses: toast, the button returns, the picker stays.
    await page.evaluate(() => { window.__refusePlay = true; });
    await page.click('[data-play="adhan-pirano"]');
    await page.waitForFunction((t) => document.querySelector('#toast.on')?.textContent === t, EN['sound.blocked']);
    assert.equal(await page.getAttribute('[data-play="adhan-pirano"]', 'aria-pressed'), 'false');
    assert.equal(await page.locator('.sheet-wrap').count(), 1);

    // Offline, a recording never played before cannot be fetched: it says so.
    await page.evaluate(() => { window.__refusePlay = 'NotSupportedError'; });
    await page.click('[data-play="adhan-ostra"]');
    await page.waitForFunction((t) => document.querySelector('#toast.on')?.textContent === t, EN['sound.offline']);
    assert.equal(await page.getAttribute('[data-play="adhan-ostra"]', 'aria-pressed'), 'false');
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});

test('no location: empty state whose buttons open the location sheet', async () => {
  const { ctx, page } = await bootAt(browser, host, NIGHT, { settings: { location: { name: 'Nowhere', cc: '', lat: 89.9, lon: 0, tz: 'UTC', source: 'city' } } });
  try {
    // Polar night at the pole: no valid times, so the same empty state.
    assert.equal(await page.textContent('.empty h1'), EN['home.no_times']);
    assert.equal(await page.textContent('.top .chip span'), EN['loc.set']);
    await page.click('.empty [data-act="loc"]');
    assert.equal(await page.textContent('.sheet-hd h2'), EN['loc.title']);
    await page.clock.runFor(3000);
    assert.equal(await page.locator('.countdown').count(), 0, 'the tick stays idle');
  } finally {
    await ctx.close();
  }
});
