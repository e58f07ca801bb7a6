// Reminders and the Android wrapper's adhan schedule in a real browser under
// a controlled clock.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { host, browser, useHost } from './harness.js';
import { EN } from './shell-helpers.js';
import { bootAt, timesAt, record, appModule, MIN } from './home-helpers.js';

useHost();

const rem = (over) => ({
  id: 'rem_1700000000000', title: 'Call my mother', type: 'custom', customText: 'Today, before isha',
  isEnabled: true, startHour: 6, endHour: 23, ...over,
});

test('a fixed reminder fires once in its five minutes', async () => {
  const { ctx, page, errors } = await bootAt(browser, host, new Date('2026-03-07T22:29:40+03:00'), {
    notifications: true, settings: { reminders: [rem({ scheduleType: 'fixed', fixedTime: '22:30' })] },
  });
  try {
    assert.deepEqual((await record(page)).notes, []);
    await page.clock.runFor(6 * MIN);
    const r = await record(page);
    assert.deepEqual(r.notes, [['Call my mother', 'Today, before isha']]);
    assert.equal(r.toast, 'Call my mother');
    assert.equal(r.fired['r:rem_1700000000000'], '2026-03-07');
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});

test('an interval reminder starts counting silently and fires one interval later', async () => {
  const start = new Date('2026-03-07T10:00:00+03:00');
  const { ctx, page } = await bootAt(browser, host, start, {
    notifications: true,
    settings: { reminders: [rem({ scheduleType: 'interval', intervalMinutes: 30, customText: '' })] },
  });
  try {
    await page.clock.runFor(200); // the first step's mark reaches storage after the save delay
    let r = await record(page);
    assert.deepEqual(r.notes, []);
    assert.equal(typeof r.fired['r:rem_1700000000000'], 'number');
    const began = r.fired['r:rem_1700000000000'];
    await page.clock.runFor(29 * MIN);
    assert.deepEqual((await record(page)).notes, []);
    await page.clock.runFor(MIN + 15000);
    r = await record(page);
    assert.equal(r.notes.length, 1);
    assert.equal(r.notes[0][0], 'Call my mother');
    assert.ok(r.notes[0][1].length > 0, 'a blank text takes one of the short phrases');
    assert.ok(r.fired['r:rem_1700000000000'] - began >= 30 * MIN);
  } finally {
    await ctx.close();
  }
});

test('with the Android wrapper: the schedule goes to it, prayers stay with it, reminders do not', async () => {
  const noon = new Date('2026-03-07T11:00:00+03:00');
  const { ctx, page, errors } = await bootAt(browser, host, noon, {
    notifications: true, android: true,
    settings: { reminders: [rem({ scheduleType: 'fixed', fixedTime: '12:20' })] },
  });
  try {
    const T = await timesAt(page, noon);
    let r = await record(page);
    assert.equal(r.sched.length, 1, 'sent once at start');
    const list = JSON.parse(r.sched[0]);
    assert.ok(list.length > 0 && list.length <= 40);
    assert.ok(list.every((e, i) => i === 0 || e.at > list[i - 1].at), 'sorted');
    assert.equal(new Set(list.map((e) => e.id + e.at)).size, list.length, 'no duplicates');
    assert.ok(!list.some((e) => e.id === 'sunrise'), 'sunrise is silent by default');
    assert.deepEqual(list[0], {
      at: T.dhuhr, id: 'dhuhr', title: EN['notify.prayer'].replace('{prayer}', EN['prayer.dhuhr']),
      body: EN['notify.prayer_in'].replace('{city}', 'Riyadh'), sound: 'audio/talwa.mp3', stop: EN['adhan.stop'],
    });

    // A save that changes nothing in the schedule sends nothing; a new sound does.
    await appModule(page, 'store.js', (m) => { m.state.haptics = false; m.save(); });
    await page.clock.runFor(500);
    assert.equal((await record(page)).sched.length, 1);
    await page.click('[data-sound="asr"]');
    await page.check('.sheet input[value="chime"]');
    await page.clock.runFor(500);
    r = await record(page);
    assert.equal(r.sched.length, 2);
    assert.equal(JSON.parse(r.sched[1]).find((e) => e.id === 'asr').sound, 'chime');
    await page.keyboard.press('Escape');

    // At dhuhr: the toast only; the wrapper notifies and plays.
    await page.clock.fastForward(T.dhuhr + 2000 - await page.evaluate(() => Date.now()));
    await page.clock.runFor(16000);
    r = await record(page);
    assert.equal(r.fired['p:dhuhr'], `2026-03-07:${T.dhuhr}`);
    assert.equal(r.toast, EN['notify.prayer'].replace('{prayer}', EN['prayer.dhuhr']));
    assert.deepEqual([r.plays, r.notes], [[], []]);
    // A reminder still notifies from the page.
    await page.clock.fastForward(new Date('2026-03-07T12:20:00+03:00').getTime() - await page.evaluate(() => Date.now()));
    await page.clock.runFor(16000);
    assert.deepEqual((await record(page)).notes, [['Call my mother', 'Today, before isha']]);
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});
