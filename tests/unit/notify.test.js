import { test, describe, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { parseHTML } from 'linkedom';
import { readFileSync } from 'node:fs';
import { install, fetchStub, jsonResponse } from './helpers/browser.js';
import { vendorAdhan } from './helpers/adhan.js';

install({ timeZone: 'Asia/Riyadh' });
vendorAdhan();
globalThis.document = parseHTML('<!doctype html><html lang="en" dir="ltr"><body></body></html>').document;

// Every notification, audio start and toast, in order.
const events = [];
globalThis.Notification = class {
  static permission = 'granted';
  constructor(title, opts) { events.push(['notify', title, opts.body]); }
};
globalThis.Audio = class {
  constructor() { this.paused = true; this.ended = false; this.attrs = {}; }
  set src(v) { this.attrs.src = v; }
  get src() { return this.attrs.src; }
  getAttribute(n) { return this.attrs[n] ?? null; }
  play() {
    // A name picks the platform's error: NotAllowedError, NotSupportedError, AbortError.
    if (typeof globalThis.refusePlay === 'string') return Promise.reject(new DOMException('no', globalThis.refusePlay));
    if (globalThis.refusePlay) return Promise.reject(new Error('NotAllowedError'));
    this.paused = false;
    events.push(['play', this.attrs.src]);
    return Promise.resolve();
  }
  pause() { this.paused = true; }
};

globalThis.fetch = fetchStub((url) => {
  const code = url.match(/\/i18n\/([a-z]+)\.json$/)?.[1];
  return jsonResponse(readFileSync(new URL(`../../app/i18n/${code}.json`, import.meta.url), 'utf8'));
});

const { state, PRAYERS } = await import('../../app/src/store.js');
await (await import('../../app/src/i18n.js')).setLang('en');
const { compute } = await import('../../app/src/prayer.js');
// The alert modules by job, under one name.
const N = {
  ...await import('../../app/src/sound.js'),
  ...await import('../../app/src/alerts.js'),
  ...await import('../../app/src/native.js'),
  ...await import('../../app/src/reminders.js'),
};

const MIN = 60000;
const RIYADH = { name: 'Riyadh', cc: 'SA', lat: 24.7136, lon: 46.6753, tz: 'Asia/Riyadh', source: 'city' };
const DAY = new Date(2026, 2, 7, 12); // 7 March 2026, device zone = location zone

// Toasts go through the kit's single element; read and clear it.
function toasts() {
  const el = document.getElementById('toast');
  const text = el?.textContent || '';
  if (el) el.textContent = '';
  return text;
}
// What happened since the last call, order-free (the notification is async).
const take = () => {
  const list = events.splice(0).map((e) => e.join(' | '));
  const tt = toasts();
  if (tt) list.push(`toast | ${tt}`);
  return list.sort();
};

beforeEach(() => {
  state.location = { ...RIYADH };
  state.method = 'auto';
  state.madhab = 'auto';
  state.offsets = Object.fromEntries(PRAYERS.map((p) => [p, 0]));
  state.sounds = { fajr: 'adhan-talwa', sunrise: 'silent', dhuhr: 'adhan-dorano', asr: 'chime', maghrib: 'silent', isha: 'takbeer' };
  state.reminders = null;
  state.fired = {};
  delete globalThis.Android;
  globalThis.refusePlay = false;
  Notification.permission = 'granted';
  N.stopSound();
  take();
});

const times = () => compute(state, DAY).times;
const at = (key, offsetMs) => new Date(times()[key].getTime() + offsetMs);

test('soundFile maps every sound id by one rule', () => {
  const want = {
    silent: '', chime: '', takbeer: 'audio/talwa-takbeer.mp3',
    'adhan-talwa': 'audio/talwa.mp3', 'adhan-haram-makki': 'audio/haram-makki.mp3',
    'adhan-haram-nabawi': 'audio/haram-nabawi.mp3', 'adhan-': '', bogus: '', undefined: '',
  };
  for (const [id, file] of Object.entries(want)) assert.equal(N.soundFile(id === 'undefined' ? undefined : id), file, id);
});

describe('prayer alerts', () => {
  test('fire once inside the 5-minute window, never at or after 5 minutes', () => {
    N.tick(at('dhuhr', 4 * MIN + 59000));
    assert.deepEqual(take(), [
      'notify | It is time for Dhuhr | According to the time in Riyadh',
      'play | audio/dorano.mp3',
      'toast | It is time for Dhuhr',
    ]);
    N.tick(at('dhuhr', 4 * MIN + 59500));
    N.tick(at('dhuhr', 0));
    assert.deepEqual(take(), [], 'a second step inside the window does nothing');

    state.fired = {};
    N.tick(at('dhuhr', 5 * MIN));
    N.tick(at('dhuhr', -1000));
    assert.deepEqual(take(), [], '5 minutes late and 1 second early both do nothing');
    assert.deepEqual(state.fired, {});
  });

  test('the mark survives a restart and follows a moved prayer time', () => {
    N.tick(at('asr', 30000));
    assert.equal(take().length, 2, 'chime: notification and toast, no file');
    const mark = state.fired['p:asr'];
    assert.match(mark, /^2026-03-07:\d+$/);
    assert.equal(Number(mark.split(':')[1]), times().asr.getTime());
    N.tick(at('asr', 60000));
    assert.deepEqual(take(), []);
    // An offset moves the instant: the new time alerts again the same day.
    state.offsets.asr = 2;
    N.tick(at('asr', 30000));
    assert.ok(take().includes('toast | It is time for Asr'));
  });

  test('silent sounds: sunrise only records its mark, a silent prayer still notifies', () => {
    N.tick(at('sunrise', MIN));
    assert.deepEqual(take(), []);
    assert.ok(state.fired['p:sunrise']);
    N.tick(at('maghrib', MIN));
    assert.deepEqual(take(), ['notify | It is time for Maghrib | According to the time in Riyadh', 'toast | It is time for Maghrib']);
    state.sounds.sunrise = 'takbeer';
    state.fired = {};
    N.tick(at('sunrise', MIN));
    assert.ok(take().includes('play | audio/talwa-takbeer.mp3'), 'sunrise with a sound alerts like a prayer');
  });

  test('without permission, without a name, refused audio, and with the Android wrapper', async () => {
    Notification.permission = 'denied';
    globalThis.refusePlay = true;
    state.location.name = '';
    N.tick(at('fajr', MIN));
    await new Promise((r) => setImmediate(r));
    assert.deepEqual(take(), ['toast | It is time for Fajr'], 'toast only, refusal swallowed');

    Notification.permission = 'granted';
    globalThis.refusePlay = false;
    globalThis.Android = { scheduleAdhan() {} };
    N.tick(at('isha', MIN));
    assert.deepEqual(take(), ['toast | It is time for Isha'], 'the wrapper notifies and plays itself');
  });

  test('no location: no prayer alerts', () => {
    const when = at('dhuhr', MIN);
    state.location = null;
    N.tick(when);
    assert.deepEqual(take(), []);
  });
});

const rem = (over) => ({
  id: 'rem_x', title: 'Mine', type: 'custom', isEnabled: true, customText: 'text', startHour: 6, endHour: 23, ...over,
});
const clock = (h, m, s = 0, d = 7) => new Date(2026, 2, d, h, m, s);

describe('reminders', () => {
  test('fixed: once per date anywhere in its five minutes, H:MM accepted', () => {
    state.reminders = [rem({ scheduleType: 'fixed', fixedTime: '22:30' }), rem({ id: 'rem_y', scheduleType: 'fixed', fixedTime: '7:05' })];
    const seen = [];
    for (const [h, m, s] of [[22, 29, 59], [22, 30, 0], [22, 34, 59], [22, 35, 0], [7, 4, 0], [7, 9, 59]]) {
      N.tick(clock(h, m, s));
      seen.push(take().length);
    }
    assert.deepEqual(seen, [0, 2, 0, 0, 0, 2]);
    N.tick(clock(22, 31, 0, 8));
    assert.deepEqual(take(), ['notify | Mine | text', 'toast | Mine'], 'next date fires again');
  });

  test('after a prayer: fires in its window with the translated default title', () => {
    const [morning] = N.defaultReminders();
    state.reminders = [morning];
    N.tick(at('fajr', 14 * MIN));
    assert.deepEqual(take(), []);
    N.tick(at('fajr', 16 * MIN));
    const got = take();
    assert.equal(got.length, 2);
    assert.ok(got.includes('toast | Morning adhkar'));
    assert.equal(state.fired['r:rem_morning'], '2026-03-07:fajr');
    N.tick(at('fajr', 17 * MIN));
    assert.deepEqual(take(), []);
    const when = at('fajr', 16 * MIN);
    state.location = null;
    state.fired = {};
    N.tick(when);
    assert.deepEqual(take(), [], 'no location, no after-prayer reminder');
  });

  test('interval: counting starts silently, then one alert per interval inside the window', () => {
    state.reminders = [rem({ scheduleType: 'interval', intervalMinutes: 60, startHour: 8, endHour: 22, customText: '  ' })];
    N.tick(clock(9, 0));
    assert.deepEqual(take(), [], 'first sight only starts the count');
    N.tick(clock(9, 59));
    assert.deepEqual(take(), []);
    N.tick(clock(10, 0));
    const got = take();
    assert.equal(got.length, 2);
    assert.ok(got.some((e) => e.startsWith('notify | Mine | ') && e.length > 'notify | Mine | '.length), 'blank text takes a phrase');
    N.tick(clock(22, 0));
    assert.equal(take().length, 2, 'the window end is included');
    state.fired['r:rem_x'] = clock(20, 0).getTime();
    N.tick(clock(22, 1));
    assert.deepEqual(take(), [], 'a minute past the end');
    N.tick(clock(8, 0, 0, 8));
    assert.equal(take().length, 2, 'next morning fires as the window opens');
  });

  test('interval defaults, minimum, reversed window, a mark from the future', () => {
    const fire = (over, times) => {
      state.fired = {};
      state.reminders = [rem({ scheduleType: 'interval', ...over })];
      return times.map((tm) => { N.tick(tm); return take().length / 2; });
    };
    assert.deepEqual(fire({ intervalMinutes: 0, startHour: 'x', endHour: null }, [clock(8, 0), clock(9, 59), clock(10, 0), clock(22, 0), clock(22, 1)]),
      [0, 0, 1, 1, 0], 'every 120, window 8 to 22');
    assert.deepEqual(fire({ intervalMinutes: 5 }, [clock(9, 0), clock(9, 14), clock(9, 15)]), [0, 0, 1], 'at least 15');
    assert.deepEqual(fire({ intervalMinutes: 15, startHour: 22, endHour: 6 }, [clock(23, 0), clock(23, 30), clock(2, 0, 0, 8)]), [0, 0, 0]);
    state.reminders = [rem({ scheduleType: 'interval', intervalMinutes: 20 })];
    state.fired = { 'r:rem_x': clock(12, 0, 0, 9).getTime() };
    N.tick(clock(9, 0));
    N.tick(clock(9, 20));
    assert.equal(take().length, 2, 'a future mark restarts the count instead of silencing it');
  });

  test('nothing fires while the list is null, for disabled entries or unknown kinds', () => {
    state.reminders = null;
    N.tick(clock(22, 31));
    state.reminders = [
      rem({ scheduleType: 'fixed', fixedTime: '22:30', isEnabled: false }),
      rem({ id: 'a', scheduleType: 'weekly', fixedTime: '22:30' }),
      rem({ id: 'b', scheduleType: 'fixed', fixedTime: '22h30' }),
      rem({ id: 'c', scheduleType: 'after_prayer', afterPrayerName: 'noon' }),
    ];
    N.tick(clock(22, 31));
    assert.deepEqual(take(), []);
  });

  test('a failing record silences neither the prayers nor the other reminders, and is reported once', (t) => {
    const errors = t.mock.method(console, 'error', () => {});
    const broken = rem({ id: 'broken', scheduleType: 'fixed' });
    Object.defineProperty(broken, 'fixedTime', { get() { throw new TypeError('bad record'); } });
    state.reminders = [broken, rem({ id: 'ok', scheduleType: 'after_prayer', afterPrayerName: 'dhuhr', afterPrayerMinutes: 0 })];
    N.tick(at('dhuhr', MIN));
    const got = take();
    assert.ok(got.includes('notify | It is time for Dhuhr | According to the time in Riyadh') && got.includes('play | audio/dorano.mp3'), got.join('; '));
    assert.ok(got.includes('notify | Mine | text'), 'the next reminder still fires');
    N.tick(at('dhuhr', 2 * MIN));
    assert.equal(errors.mock.callCount(), 1, 'reported once, not on every step');
  });

  test('the fired record keeps the 60 most recently added keys', () => {
    state.fired = Object.fromEntries(Array.from({ length: 60 }, (_, i) => [`r:old${i}`, 'x']));
    state.fired['r:old0'] = 'updated';   // an update does not move a key
    state.reminders = [rem({ id: 'new', scheduleType: 'fixed', fixedTime: '22:30' })];
    N.tick(clock(22, 30));
    const keys = Object.keys(state.fired);
    assert.equal(keys.length, 60);
    assert.equal(keys[0], 'r:old1');
    assert.equal(keys.at(-1), 'r:new');
  });
});

test('defaults: six fresh copies, translated titles, own titles for the rest', () => {
  const a = N.defaultReminders();
  assert.deepEqual(a.map((r) => [r.id, r.scheduleType, r.startHour, r.endHour, r.isEnabled]), [
    ['rem_morning', 'after_prayer', 5, 10, true], ['rem_evening', 'after_prayer', 15, 19, true],
    ['rem_salawat', 'interval', 8, 22, true], ['rem_istighfar', 'interval', 9, 21, true],
    ['rem_parents', 'after_prayer', 8, 22, true], ['rem_sleep', 'fixed', 21, 23, false],
  ]);
  a[0].isEnabled = false;
  assert.equal(N.defaultReminders()[0].isEnabled, true);
  assert.equal(N.remTitle(a[2]), 'Salawat upon the Prophet ﷺ');
  assert.equal(N.remTitle({ id: 'rem_1700000000000', title: 'Call mother' }), 'Call mother');
});

describe('Android schedule', () => {
  const sent = [];
  const located = [];
  beforeEach(() => {
    sent.length = 0;
    located.length = 0;
    globalThis.Android = { scheduleAdhan: (s) => sent.push(JSON.parse(s)), setLoc: (s) => located.push(JSON.parse(s)) };
  });

  // 03:00 in Riyadh, before fajr: all six of today are still ahead.
  const EARLY = new Date('2026-03-07T00:00:00Z');

  test('seven days, sorted, unique, at most 40; sent again only on change or when forced', () => {
    N.syncNative(true, EARLY);
    const list = sent.at(-1);
    assert.equal(list.length, 35, 'five a day for seven days with sunrise silent');
    assert.ok(list.every((e, i) => i === 0 || e.at > list[i - 1].at));
    assert.equal(list[0].at, compute(state, EARLY).next.time.getTime());
    assert.ok(!list.some((e) => e.id === 'sunrise'));
    const fajr = list.find((e) => e.id === 'fajr');
    assert.deepEqual(Object.keys(fajr), ['at', 'id', 'title', 'body', 'sound', 'stop']);
    assert.equal(fajr.sound, 'audio/talwa.mp3');
    assert.equal(fajr.stop, 'Stop adhan');
    assert.equal(list.find((e) => e.id === 'asr').sound, 'chime');
    assert.equal(list.find((e) => e.id === 'maghrib').sound, '');
    assert.deepEqual(located.at(-1), { lat: 24.7136, lon: 46.6753, cc: 'SA', name: 'Riyadh' });

    N.syncNative(false, EARLY);
    assert.equal(sent.length, 1, 'unchanged: not sent again');
    assert.equal(located.length, 2, 'the location goes every time');
    state.sounds.sunrise = 'chime';
    N.syncNative(false, EARLY);
    assert.equal(sent.length, 2);
    assert.equal(sent[1].length, 40, 'six a day for seven days is cut to 40');
    N.syncNative(true, EARLY);
    assert.equal(sent.length, 3, 'forced');
  });

  // The device's date differs from the place's: the schedule still starts
  // with the place's next prayer and covers seven of the place's days.
  const HONOLULU = { name: 'Honolulu', cc: 'US', lat: 21.3069, lon: -157.8583, tz: 'Pacific/Honolulu', source: 'city' };
  const cases = [
    ['device Pacific/Pago_Pago, place Riyadh', 'Pacific/Pago_Pago', RIYADH, '2026-05-10T11:30:00Z'],
    ['device Pacific/Kiritimati, place Riyadh', 'Pacific/Kiritimati', RIYADH, '2026-05-10T11:30:00Z'],
    ['device Pacific/Kiritimati, place Honolulu', 'Pacific/Kiritimati', HONOLULU, '2026-05-10T20:00:00Z'],
    ['device Asia/Riyadh, place Honolulu', 'Asia/Riyadh', HONOLULU, '2026-05-10T23:30:00Z'],
  ];
  for (const [name, deviceTz, place, iso] of cases) {
    test(name, (t) => {
      const was = process.env.TZ;
      process.env.TZ = deviceTz;
      t.after(() => { process.env.TZ = was; });
      state.location = { ...place };
      state.sounds.sunrise = 'chime';
      const now = new Date(iso);
      N.syncNative(true, now);
      const list = sent.at(-1);
      const { next, times } = compute(state, now);
      assert.deepEqual([list[0].id, list[0].at], [next.key, next.time.getTime()]);
      const todayLeft = PRAYERS.filter((k) => times[k] > now).length;
      assert.ok(todayLeft > 0);
      assert.equal(list.length, Math.min(40, todayLeft + 36), 'the rest of today and six more days');
      assert.ok(list.every((e) => e.at > now.getTime()));
      assert.equal(new Set(list.map((e) => e.at)).size, list.length);
    });
  }

  // The Android wrapper and the desktop host take the same list: the builder
  // must see only what it is given, never the shared record or the language.
  test('the builder is a function of the settings, the moment and the translator', () => {
    const settings = {
      ...state,
      location: { ...RIYADH, name: '' },
      sounds: { ...state.sounds, fajr: 'adhan-haram-makki', sunrise: 'chime' },
      remindBefore: Object.fromEntries(PRAYERS.map((p) => [p, 0])),
    };
    const tr = (key, vars) => [key, ...Object.values(vars || {})].join('|');
    const shared = state.location;
    state.location = null;
    try {
      const list = N.adhanSchedule(settings, EARLY, tr);
      assert.equal(list.length, 40);
      assert.deepEqual(list[0], {
        at: compute(settings, EARLY).times.fajr.getTime(), id: 'fajr', title: 'notify.prayer|prayer.fajr',
        body: 'app.name', sound: 'audio/haram-makki.mp3', stop: 'adhan.stop',
      });
      assert.equal(list[1].id, 'sunrise');
      assert.equal(list[1].sound, 'chime');
      // Later the same day only what is still ahead remains.
      const noon = new Date(compute(settings, EARLY).times.dhuhr.getTime());
      assert.deepEqual(N.adhanSchedule(settings, noon, tr).slice(0, 2).map((e) => e.id), ['asr', 'maghrib']);
      assert.deepEqual(N.adhanSchedule({ ...settings, location: null }, EARLY, tr), []);
    } finally {
      state.location = shared;
    }
  });

  test('no location sends an empty schedule; a throwing wrapper counts as sent', () => {
    state.location = null;
    N.syncNative(true);
    assert.deepEqual(sent, [[]]);
    assert.equal(located.length, 0);
    let calls = 0;
    globalThis.Android = { scheduleAdhan: () => { calls++; throw new Error('boom'); } };
    state.location = { ...RIYADH };
    N.syncNative(false, EARLY);
    N.syncNative(false, EARLY);
    assert.equal(calls, 1);
  });
});

test('chime: three tones with the exact envelope', () => {
  const log = [];
  const param = (name) => ({
    set value(v) { log.push([name, 'value', v]); },
    setValueAtTime: (v, t) => log.push([name, 'set', v, t]),
    exponentialRampToValueAtTime: (v, t) => log.push([name, 'ramp', v, +t.toFixed(3)]),
  });
  globalThis.AudioContext = class {
    currentTime = 10;
    state = 'running';
    destination = {};
    createOscillator() {
      return { frequency: param('f'), connect: (g) => g, start: (t) => log.push(['start', +t.toFixed(2)]), stop: (t) => log.push(['stop', +t.toFixed(2)]) };
    }
    createGain() { return { gain: param('g'), connect: (d) => d }; }
  };
  N.chime();
  assert.deepEqual(log.filter((e) => e[0] === 'f').map((e) => e[2]), [660, 880, 990]);
  assert.deepEqual(log.filter((e) => e[0] === 'start').map((e) => e[1]), [10, 10.28, 10.56]);
  assert.deepEqual(log.filter((e) => e[0] === 'stop').map((e) => e[1]), [11, 11.28, 11.56]);
  assert.deepEqual(log.filter((e) => e[0] === 'g').slice(0, 3), [['g', 'set', 0.0001, 10], ['g', 'ramp', 0.25, 10.03], ['g', 'ramp', 0.0001, 10.9]]);
});

test('playSound: one shared player, stop rewinds, refusal rejects', async () => {
  let ended = 0;
  await N.playSound('adhan-ostra', () => ended++);
  assert.ok(N.isPlaying());
  assert.deepEqual(take(), ['play | audio/ostra.mp3']);
  N.stopSound();
  assert.ok(!N.isPlaying());
  await N.playSound('silent');
  assert.deepEqual(take(), []);
  globalThis.refusePlay = true;
  await assert.rejects(N.playSound('adhan-talwa'));
  assert.ok(!N.isPlaying());
});

test('playSound: a failed start says why, so a preview can tell a refusal from a file it cannot get', async () => {
  const cases = [
    ['NotAllowedError', 'denied'],
    ['NotSupportedError', 'unavailable'],
    ['NetworkError', 'unavailable'],
    ['AbortError', 'aborted'],
  ];
  for (const [name, code] of cases) {
    globalThis.refusePlay = name;
    await assert.rejects(N.playSound('adhan-talwa'), { message: code }, name);
  }
});

// After the chime test, which puts an audio context in place: its tones are counted here.
test('a reminder before a prayer: notification and chime once, never the adhan; own entries in the Android schedule', () => {
  let tones = 0;
  globalThis.AudioContext ||= class {
    currentTime = 0;
    state = 'running';
    destination = {};
    createOscillator() { return { frequency: {}, connect: (g) => g, start() {}, stop() {} }; }
    createGain() { return { gain: { setValueAtTime() {}, exponentialRampToValueAtTime() {} }, connect: (d) => d }; }
  };
  const proto = globalThis.AudioContext.prototype;
  const make = proto.createOscillator;
  proto.createOscillator = function () { tones++; return make.call(this); };
  try {
    state.remindBefore = { ...Object.fromEntries(PRAYERS.map((p) => [p, 0])), dhuhr: 10, fajr: 15 };
    // minutes from the prayer time, what happens
    const cases = [
      [-10 * MIN - 1000, []],
      [-10 * MIN, ['notify | Dhuhr in 10 minutes | According to the time in Riyadh', 'toast | Dhuhr in 10 minutes']],
      [-6 * MIN, []],
    ];
    for (const [offset, want] of cases) {
      N.tick(at('dhuhr', offset));
      assert.deepEqual(take(), want, `${offset / MIN} min`);
    }
    assert.equal(tones, 3, 'one chime of three tones');
    state.fired = {};
    N.tick(at('dhuhr', -5 * MIN));
    assert.deepEqual(take(), [], 'five minutes late is skipped');
    // After isha the next fajr is tomorrow's.
    const tomorrow = compute(state, new Date(times().isha.getTime() + MIN)).next.time.getTime();
    N.tick(new Date(tomorrow - 14 * MIN));
    assert.deepEqual(take(), ['notify | Fajr in 15 minutes | According to the time in Riyadh', 'toast | Fajr in 15 minutes']);

    const sent = [];
    globalThis.Android = { scheduleAdhan: (s) => sent.push(JSON.parse(s)) };
    N.tick(at('asr', -30 * MIN));
    N.syncNative(true, DAY);
    const list = sent[0];
    const before = list.filter((e) => e.id.startsWith('before:'));
    assert.deepEqual([...new Set(before.map((e) => e.id))].sort(), ['before:dhuhr', 'before:fajr']);
    assert.equal(list.length, 40, 'the schedule stays within 40 entries');
    for (const e of before) {
      const [, key] = e.id.split(':');
      const n = key === 'dhuhr' ? 10 : 15;
      // its prayer follows n minutes later, unless the cut at 40 took it
      if (e.at + n * MIN <= list.at(-1).at) assert.ok(list.some((p) => p.id === key && p.at - e.at === n * MIN), e.id);
      assert.deepEqual({ ...e, at: 0 }, {
        at: 0, id: e.id, title: `${key === 'dhuhr' ? 'Dhuhr' : 'Fajr'} in ${n} minutes`,
        body: 'According to the time in Riyadh', sound: 'chime', stop: 'Stop adhan',
      });
    }
  } finally {
    proto.createOscillator = make;
    delete globalThis.Android;
    state.remindBefore = Object.fromEntries(PRAYERS.map((p) => [p, 0]));
  }
});
