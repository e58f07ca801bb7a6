import { test, mock } from 'node:test';
import assert from 'node:assert/strict';
import { install } from './helpers/browser.js';

process.env.TZ = 'Asia/Tokyo';

let n = 0;
// The record is built when the module is first imported, so every case gets
// its own module instance over freshly seeded storage.
async function fresh(seed = {}) {
  install();
  for (const [k, v] of Object.entries(seed)) {
    localStorage.setItem(k, typeof v === 'string' ? v : JSON.stringify(v));
  }
  return import(`../../app/src/store.js?case=${++n}`);
}

const SIX = ['fajr', 'sunrise', 'dhuhr', 'asr', 'maghrib', 'isha'];

test('shared lists', async () => {
  const { PRAYERS, SOUND_IDS } = await fresh();
  assert.deepEqual(PRAYERS, SIX);
  assert.equal(SOUND_IDS.length, 10);
  assert.deepEqual(SOUND_IDS.slice(0, 4), ['silent', 'chime', 'takbeer', 'adhan-talwa']);
  assert.equal(SOUND_IDS.at(-1), 'adhan-haram-nabawi');
});

test('a stored partial record merges with the defaults', async () => {
  const { state } = await fresh({
    farsel_v2: {
      theme: 'dark',
      offsets: { fajr: 5, asr: -2 },
      sounds: { fajr: 'adhan-gone', asr: 'chime', extra: 'x' },
      mushaf: { surah: 18 },
      khatmah: { total: 3 },
      fired: 7,
      fx: { base: 'EGP' },
    },
  });
  assert.equal(state.theme, 'dark');
  assert.equal(state.hour12, 'auto');
  assert.deepEqual(state.offsets, { fajr: 5, sunrise: 0, dhuhr: 0, asr: -2, maghrib: 0, isha: 0 });
  assert.equal(state.sounds.fajr, 'adhan-talwa', 'unknown sound id falls back to the default');
  assert.equal(state.sounds.asr, 'chime');
  assert.equal(state.sounds.sunrise, 'silent');
  assert.deepEqual(state.mushaf, { surah: 18, ayah: 1 });
  assert.deepEqual(state.khatmah, { done: [], dates: {}, total: 3 });
  assert.deepEqual(state.fired, {}, 'a fired that is not an object becomes empty');
  assert.deepEqual(state.fx, { base: 'EGP' }, 'fields the defaults lack survive');
  assert.equal(Object.keys(state)[0], 'lang');
  assert.equal(Object.keys(state).at(-1), 'fx');
  assert.equal(localStorage.getItem('farsel_v2').includes('adhan-gone'), true, 'loading writes nothing back');
});

test('stored sub-records of the wrong kind keep their defaults', async () => {
  const { state } = await fresh({
    farsel_v2: { offsets: 'abc', sounds: null, khatmah: [1, 2], dhikr: 5, fired: [1], reminders: 'x', spoken: 3 },
  });
  assert.deepEqual(state.offsets, Object.fromEntries(SIX.map((p) => [p, 0])));
  assert.equal(state.sounds.dhuhr, 'adhan-talwa');
  assert.deepEqual(state.khatmah, { done: [], dates: {}, total: 0 });
  assert.deepEqual(state.dhikr, { date: '', counts: {} });
  assert.deepEqual(state.fired, {});
  assert.equal(state.reminders, null);
  assert.equal(state.spoken.every, 15);
});

test('malformed stored members are repaired once, when loaded', async () => {
  const { state } = await fresh({
    farsel_v2: {
      khatmah: { done: [3, 3, '4', 31, 5], dates: null, total: -1 },
      dhikr: { date: '2026-03-08', counts: [] },
      spoken: { every: 0, ids: ['hawqala', 'nope'] },
    },
  });
  // A juz listed twice would be counted twice in the progress.
  assert.deepEqual(state.khatmah, { done: [3, 5], dates: {}, total: 0 });
  assert.deepEqual(state.dhikr, { date: '', counts: {} });
  assert.deepEqual([state.spoken.every, state.spoken.ids], [15, ['hawqala']]);
});

test('the Hijri and Ramadan settings: defaults, and stored values out of range repaired', async () => {
  const cases = [
    // stored, read back
    [{}, { hijriAdjust: 0, hijriMaghrib: false, imsak: 10 }],
    [{ hijriAdjust: -2, hijriMaghrib: true, imsak: 0 }, { hijriAdjust: -2, hijriMaghrib: true, imsak: 0 }],
    [{ hijriAdjust: 2, imsak: 20 }, { hijriAdjust: 2, hijriMaghrib: false, imsak: 20 }],
    [{ hijriAdjust: 3, hijriMaghrib: 'yes', imsak: 21 }, { hijriAdjust: 0, hijriMaghrib: false, imsak: 10 }],
    [{ hijriAdjust: 1.5, hijriMaghrib: 1, imsak: '5' }, { hijriAdjust: 0, hijriMaghrib: false, imsak: 10 }],
  ];
  for (const [stored, want] of cases) {
    const { state } = await fresh({ farsel_v2: stored });
    const got = { hijriAdjust: state.hijriAdjust, hijriMaghrib: state.hijriMaghrib, imsak: state.imsak };
    assert.deepEqual(got, want, JSON.stringify(stored));
  }
});

test('the reader\'s recording: a stored "slug/id" is kept, anything else means the catalogue\'s first', async () => {
  const cases = [
    ['husary/r2', 'husary/r2'], ['abdul-basit-abdul-samad/r1', 'abdul-basit-abdul-samad/r1'],
    ['husary/r6', ''], ['Husary/r1', ''], ['husary', ''], ['../x/r1', ''], [7, ''], [null, ''],
  ];
  for (const [stored, want] of cases) {
    const { state } = await fresh({ farsel_v2: { quranReciter: stored } });
    assert.equal(state.quranReciter, want, JSON.stringify(stored));
  }
});

test('text size: 100% by default, a stored value off the list back to 100%, the update refuses others', async () => {
  for (const [stored, want] of [[undefined, 1], [1.5, 1.5], [0.9, 0.9], [2, 1], [0.5, 1], ['1.2', 1], [1.25, 1]]) {
    const { state } = await fresh({ farsel_v2: { textSize: stored } });
    assert.equal(state.textSize, want, String(stored));
  }
  const { state, setTextSize } = await fresh({ farsel_v2: {} });
  setTextSize(1.3);
  setTextSize(3);
  assert.equal(state.textSize, 1.3);
  // Let the save land here, not in the next test's storage.
  await new Promise((r) => setTimeout(r, 150));
});

test('reminders before a prayer: off by default, a stored value off the list turns it off', async () => {
  const { state } = await fresh({ farsel_v2: { remindBefore: { fajr: 15, dhuhr: 7, asr: '10', isha: 60, extra: 5 } } });
  assert.deepEqual(state.remindBefore, { fajr: 15, sunrise: 0, dhuhr: 0, asr: 0, maghrib: 0, isha: 60, extra: 5 });
  assert.deepEqual((await fresh({ farsel_v2: { remindBefore: 'soon' } })).state.remindBefore, Object.fromEntries(SIX.map((p) => [p, 0])));
});

test('keeping the adhan with the window closed: off by default, repaired on load, start at sign-in only with it', async (t) => {
  // The updates' writes happen here, not in a later case's fresh storage.
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const pick = (st) => [st.background, st.startAtSignIn, st.backgroundAsked];
  const cases = [
    // stored, read back (background, startAtSignIn, backgroundAsked)
    [{}, [false, false, false]],
    [{ background: true, startAtSignIn: true, backgroundAsked: true }, [true, true, true]],
    [{ background: false, startAtSignIn: true }, [false, false, false]],
    [{ background: 'yes', startAtSignIn: 1, backgroundAsked: null }, [false, false, false]],
  ];
  for (const [stored, want] of cases) {
    assert.deepEqual(pick((await fresh({ farsel_v2: stored })).state), want, JSON.stringify(stored));
  }

  const S = await fresh();
  S.answerBackgroundOffer(false);
  assert.deepEqual(pick(S.state), [false, false, true], '"not now" answers the offer and changes nothing else');
  S.setStartAtSignIn(true);
  assert.equal(S.state.startAtSignIn, false, 'no start at sign-in without background mode');
  S.answerBackgroundOffer(true);
  S.setStartAtSignIn(true);
  assert.deepEqual(pick(S.state), [true, true, true]);
  S.setBackground(false);
  assert.deepEqual(pick(S.state), [false, false, true], 'turning it off takes start at sign-in along');

  const T = await fresh();
  T.setBackground(true);
  assert.equal(T.state.backgroundAsked, true, 'a choice in the settings answers the offer too');
  t.mock.timers.tick(200);
});

test('unreadable or foreign stored data counts as nothing stored', async () => {
  for (const bad of ['{not json', '42', '"text"', '[1,2]', 'null']) {
    const { state } = await fresh({ farsel_v2: bad, farsel_legacy_settings: { theme: 'light' } });
    assert.equal(state.lang, 'ar', `${bad}: carried over instead`);
    assert.equal(state.theme, 'light', bad);
  }
});

test('the previous generation is carried over on the first start', async () => {
  const seed = {
    farsel_legacy_settings: {
      theme: 'dark',
      madhab: 'hanafi',
      location: { latitude: 30.79, longitude: 30.99, city: 'Tanta' },
      prayerOffsets: { fajr: 'x', dhuhr: 2.5, asr: 75.4, isha: -3.6, maghrib: -2.5 },
      prayerSounds: { fajr: 'adhan', maghrib: 'adhan-lunor', asr: 'chime', isha: 'bell', dhuhr: 7 },
      hapticsEnabled: false,
    },
    farsel_legacy_reminders: [
      { id: 'a', title: 'Read', extra: 1 }, { id: 2, title: 'x' }, { id: 'b' }, 'c', null,
    ],
    farsel_legacy_mushaf: { surah: 18, ayah: 0 },
    farsel_legacy_daily_wird_progress: {
      completedJuz: [1, 0, 31, 2.5, '3', 30, 1],
      completionDates: { 1: '2024-05-01' },
      totalKhatmahs: 2,
    },
  };
  const { state } = await fresh(seed);
  assert.equal(state.lang, 'ar');
  assert.equal(state.theme, 'dark');
  assert.equal(state.madhab, 'hanafi');
  assert.deepEqual(state.location, { name: 'Tanta', cc: '', lat: 30.79, lon: 30.99, tz: '', source: 'old' });
  assert.deepEqual(state.offsets, { fajr: 0, sunrise: 0, dhuhr: 3, asr: 60, maghrib: -2, isha: -4 });
  assert.deepEqual(state.sounds, {
    fajr: 'adhan-talwa', sunrise: 'silent', dhuhr: 'adhan-talwa',
    asr: 'chime', maghrib: 'adhan-haram-makki', isha: 'adhan-talwa',
  });
  assert.equal(state.haptics, false);
  assert.deepEqual(state.reminders, [{ id: 'a', title: 'Read', extra: 1 }]);
  assert.deepEqual(state.mushaf, { surah: 18, ayah: 1 });
  assert.deepEqual(state.khatmah, { done: [1, 30], dates: { 1: '2024-05-01' }, total: 2 });
  assert.equal(localStorage.getItem('farsel_v2'), null, 'loading writes nothing');
  assert.ok(localStorage.getItem('farsel_legacy_settings'), 'legacy keys stay');
});

test('carry-over skips what it cannot use, key by key', async () => {
  const { state } = await fresh({
    farsel_legacy_settings: {
      theme: 'sepia', madhab: 'maliki', hapticsEnabled: 0,
      location: { latitude: 95, longitude: 10, city: 'Nowhere' },
    },
    farsel_legacy_reminders: '{broken',
    farsel_legacy_mushaf: { surah: 115, ayah: 3 },
    farsel_legacy_daily_wird_progress: { completedJuz: 'all', totalKhatmahs: 1.5 },
  });
  assert.equal(state.lang, 'ar');
  assert.equal(state.theme, 'system');
  assert.equal(state.madhab, 'auto');
  assert.equal(state.haptics, true);
  assert.equal(state.location, null, 'latitude 95 is ignored');
  assert.equal(state.reminders, null);
  assert.deepEqual(state.mushaf, { surah: 1, ayah: 1 });
  assert.deepEqual(state.khatmah, { done: [], dates: {}, total: 0 });
});

test('a stored record wins over the legacy keys', async () => {
  const { state } = await fresh({ farsel_v2: { theme: 'light' }, farsel_legacy_settings: { theme: 'dark' } });
  assert.equal(state.lang, null);
  assert.equal(state.theme, 'light');
});

test('a burst of saves writes once, 120 ms after the last, then fires one event', async (t) => {
  const { state, save } = await fresh();
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const seen = [];
  addEventListener('farsel-save', () => seen.push(JSON.parse(localStorage.getItem('farsel_v2')).onboarded));
  let writes = 0;
  const setItem = localStorage.setItem;
  localStorage.setItem = (k, v) => { writes++; setItem(k, v); };

  for (let i = 0; i < 10; i++) {
    state.fontQuran = 1 + i / 10;
    save();
    t.mock.timers.tick(50);
  }
  state.onboarded = true;
  assert.equal(writes, 0);
  t.mock.timers.tick(69); // 119 ms after the last call
  assert.equal(writes, 0);
  t.mock.timers.tick(1);
  assert.equal(writes, 1);
  assert.deepEqual(seen, [true], 'one event, after the write');
  assert.equal(JSON.parse(localStorage.getItem('farsel_v2')).fontQuran, 1.9);
  t.mock.timers.tick(1000);
  assert.equal(writes, 1);
});

test('a failed write is swallowed and the event still fires', async (t) => {
  const { save } = await fresh();
  t.mock.timers.enable({ apis: ['setTimeout'] });
  let events = 0;
  addEventListener('farsel-save', () => events++);
  localStorage.setItem = () => { throw new Error('QuotaExceededError'); };
  assert.doesNotThrow(() => save());
  t.mock.timers.tick(120);
  assert.equal(events, 1);
});

test('resetAll removes the record and old keys, keeps the rest', async () => {
  const { state, resetAll } = await fresh({ farsel_v2: { theme: 'dark' } });
  for (const k of ['farsel_legacy_settings', 'farsel_legacy_x', 'aladhan_cache_2024', 'adhkar_custom_counts',
    'farsel_rates', 'other', 'farsel_v2x']) localStorage.setItem(k, '1');
  resetAll();
  const left = [];
  for (let i = 0; i < localStorage.length; i++) left.push(localStorage.key(i));
  assert.deepEqual(left.sort(), ['farsel_rates', 'farsel_v2x', 'other']);
  assert.equal(state.theme, 'dark', 'the in-memory record is not touched');

  localStorage.key = () => { throw new Error('blocked'); };
  assert.doesNotThrow(resetAll);
});

test('after resetAll no pending or later save brings the record back', async (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const { state, save, resetAll } = await fresh({ farsel_v2: { theme: 'dark' } });
  state.theme = 'light';
  save();
  resetAll();
  save();
  t.mock.timers.tick(500);
  assert.equal(localStorage.getItem('farsel_v2'), null);
});

test('todayKey uses the local calendar date', async () => {
  const { todayKey } = await fresh();
  // 15:30 UTC on the 6th is 00:30 on the 7th in Tokyo.
  assert.equal(todayKey(new Date('2026-03-06T15:30:00Z')), '2026-03-07');
  assert.equal(todayKey(Date.parse('2026-03-07T14:59:00Z')), '2026-03-07');
  assert.equal(todayKey(Date.parse('2026-03-07T15:00:00Z')), '2026-03-08');
  assert.match(todayKey(), /^\d{4}-\d{2}-\d{2}$/);
});

test('bridge calls are guarded', async () => {
  const { bridge, hasBridge } = await fresh();
  delete globalThis.Android;
  assert.equal(bridge('setLang', 'ar'), undefined);
  assert.equal(hasBridge('setLang'), false);
  const calls = [];
  globalThis.Android = {
    setLang: (c) => { calls.push(c); return 'ok'; },
    version: () => { throw new Error('gone'); },
    checkUpdate: 'not a function',
  };
  assert.equal(bridge('setLang', 'fa'), 'ok');
  assert.deepEqual(calls, ['fa']);
  assert.equal(bridge('version'), undefined);
  assert.equal(bridge('checkUpdate'), undefined);
  assert.equal(hasBridge('checkUpdate'), false);
  Object.defineProperty(globalThis, 'Android', { configurable: true, get() { throw new Error('denied'); } });
  assert.equal(bridge('setLang', 'ar'), undefined);
  assert.equal(hasBridge('setLang'), false);
  delete globalThis.Android;
});
