import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { install } from './helpers/browser.js';
import { vendorAdhan } from './helpers/adhan.js';

install({ timeZone: 'UTC' });
vendorAdhan();
const { PRAYERS } = await import('../../app/src/store.js');
const P = await import('../../app/src/prayer.js');
const T = await import('../../app/src/timetable.js');

const MIN = 60000;
const MAKKAH = { name: 'Makkah', cc: 'SA', lat: 21.427009, lon: 39.828685, tz: 'Asia/Riyadh', source: 'city' };
const LONDON = { name: 'London', cc: 'GB', lat: 51.5074, lon: -0.1278, tz: 'Europe/London', source: 'city' };
const at = (iso) => new Date(iso);
const ymdIn = (date, tz) => date.toLocaleDateString('en-CA', { timeZone: tz });
const hmIn = (date, tz) => date.toLocaleTimeString('en-GB', { timeZone: tz, hour: '2-digit', minute: '2-digit', hourCycle: 'h23' });
const ms = (times) => times && Object.fromEntries(PRAYERS.map((k) => [k, times[k].getTime()]));
const names = (key) => ({ 'prayer.jumuah': "Jumu'ah" }[key] ?? key.replace('prayer.', 'P:'));

describe('monthRows', () => {
  test('January 2016 in Makkah: every day as compute gives it, the official table\'s day to the minute', () => {
    const s = { location: MAKKAH };
    const rows = T.monthRows(s, 2016, 1);
    assert.equal(rows.length, 31);
    rows.forEach((r, i) => {
      const date = `2016-01-${String(i + 1).padStart(2, '0')}`;
      assert.equal(T.dayKey(r.date), date);
      assert.deepEqual(ms(r.times), ms(P.compute(s, at(`${date}T09:00:00Z`)).times), date);
      for (const k of PRAYERS) assert.equal(ymdIn(r.times[k], MAKKAH.tz), date, `${date} ${k}`);
    });
    // Umm al-Qura calendar, Makkah, 5 January 2016 (also in the prayer tests), within 2 minutes
    const minutes = (hm) => Number(hm.slice(0, 2)) * 60 + Number(hm.slice(3));
    const official = '05:39 06:59 12:26 15:32 17:53 19:23'.split(' ');
    PRAYERS.forEach((k, i) => assert.ok(Math.abs(minutes(hmIn(rows[4].times[k], MAKKAH.tz)) - minutes(official[i])) <= 2, k));
    assert.deepEqual(rows[0].hijri, { year: 1437, month: 3, day: 21 });
  });

  test('London, March 2027: the change day and after are in summer time', () => {
    const rows = T.monthRows({ location: LONDON }, 2027, 3);
    assert.equal(rows.length, 31);
    const dhuhr = rows.map((r) => hmIn(r.times.dhuhr, LONDON.tz));
    // The clocks go forward on Sunday 28 March 2027.
    assert.match(dhuhr[26], /^12:/);
    assert.match(dhuhr[27], /^13:/);
    assert.match(dhuhr[30], /^13:/);
    rows.forEach((r, i) => PRAYERS.forEach((k) => assert.equal(ymdIn(r.times[k], LONDON.tz), T.dayKey(r.date), `${i} ${k}`)));
  });

  test('February has 29 rows in a leap year, 28 otherwise', () => {
    assert.equal(T.monthRows({ location: MAKKAH }, 2028, 2).length, 29);
    assert.equal(T.monthRows({ location: MAKKAH }, 2027, 2).length, 28);
    assert.equal(T.dayKey(T.monthRows({ location: MAKKAH }, 2028, 2).at(-1).date), '2028-02-29');
  });

  test('no place: rows without times', () => {
    const rows = T.monthRows({ location: null }, 2026, 4);
    assert.equal(rows.length, 30);
    assert.ok(rows.every((r) => r.times === null && r.imsak === null));
  });
});

describe('Ramadan and the Hijri date', () => {
  // Ramadan 1447 by the Umm al-Qura calendar: 18 February - 19 March 2026.
  test('imsak on Ramadan days only, the chosen minutes before fajr', () => {
    for (const [imsak, before] of [[undefined, 10], [0, 0], [20, 20], [35, 10]]) {
      const rows = T.monthRows({ location: MAKKAH, imsak }, 2026, 3);
      rows.forEach((r, i) => {
        if (i < 19) assert.equal(r.times.fajr - r.imsak, before * MIN, `${imsak} day ${i + 1}`);
        else assert.equal(r.imsak, null, `day ${i + 1}`);
      });
    }
  });

  test('the adjustment moves every Hijri date; the isha rule keeps the official calendar', () => {
    const day = new Date(2026, 1, 17); // 29 Sha'ban officially
    const cases = [[-2, 8, 27], [-1, 8, 28], [0, 8, 29], [1, 9, 1], [2, 9, 2]];
    for (const [hijriAdjust, month, d] of cases) {
      const s = { location: MAKKAH, hijriAdjust };
      assert.deepEqual(T.hijriOf(s, day), { year: 1447, month, day: d }, String(hijriAdjust));
      const row = T.monthRows(s, 2026, 2)[16];
      assert.equal(row.imsak !== null, month === 9, `${hijriAdjust}: imsak follows the adjusted month`);
      assert.equal((row.times.isha - row.times.maghrib) / MIN, 90, `${hijriAdjust}: isha by the official month`);
    }
  });

  test('the Hijri date turns at maghrib only when asked', () => {
    const s = { location: MAKKAH };
    const { maghrib } = P.timesOn(s, new Date(2026, 2, 7));
    const cases = [
      // option, instant, the calendar date whose Hijri date is shown
      [false, maghrib.getTime() - 1000, '2026-03-07'],
      [false, maghrib.getTime(), '2026-03-07'],
      [true, maghrib.getTime() - 1000, '2026-03-07'],
      [true, maghrib.getTime(), '2026-03-08'],
      [true, Date.parse('2026-03-07T21:30:00Z'), '2026-03-08'], // 00:30 on the 8th in Makkah
    ];
    for (const [hijriMaghrib, when, date] of cases) {
      assert.equal(T.dayKey(T.hijriDayNow({ ...s, hijriMaghrib }, new Date(when))), date, `${hijriMaghrib} ${new Date(when).toISOString()}`);
    }
    assert.equal(T.dayKey(T.hijriDayNow({ ...s, hijriMaghrib: true, hijriAdjust: -1 }, maghrib)), '2026-03-07');
  });

  test('the panel counts down to iftar by day and to imsak by night', () => {
    const s = { location: MAKKAH };
    const on = (y, m, d) => P.timesOn(s, new Date(y, m - 1, d));
    const first = on(2026, 2, 18);
    const mid = on(2026, 3, 7);
    const cases = [
      // instant, target, its time (null: no panel)
      [on(2026, 2, 17).maghrib.getTime() - MIN, null],                    // eve of Ramadan, still Sha'ban's day
      [on(2026, 2, 17).maghrib.getTime(), 'imsak', first.fajr - 10 * MIN], // the first fast is next
      [mid.fajr - 11 * MIN, 'imsak', mid.fajr - 10 * MIN],
      [mid.fajr - 10 * MIN, 'iftar', mid.maghrib.getTime()],               // imsak has come
      [mid.dhuhr.getTime(), 'iftar', mid.maghrib.getTime()],
      [mid.maghrib.getTime(), 'imsak', on(2026, 3, 8).fajr - 10 * MIN],
      [on(2026, 3, 19).maghrib.getTime(), null],                          // the last fast is over
    ];
    for (const [when, target, time] of cases) {
      const now = new Date(when);
      const r = T.ramadanAt(s, now, P.compute(s, now));
      if (target === null) {
        assert.equal(r, null, now.toISOString());
        continue;
      }
      assert.equal(r.target, target, now.toISOString());
      assert.equal(r.at.getTime(), time, now.toISOString());
    }
  });
});

describe('the panel\'s words', () => {
  test('"began … ago" for 30 minutes after a prayer, never after sunrise', () => {
    const s = { location: MAKKAH };
    const day = P.timesOn(s, new Date(2026, 3, 10));
    const cases = [
      ['asr', 0, 0], ['asr', 29 * MIN + 59000, 29], ['asr', 30 * MIN, null], ['asr', 31 * MIN, null],
      ['isha', 0, 0], ['sunrise', MIN, null],
    ];
    for (const [key, after, minutes] of cases) {
      const now = new Date(day[key].getTime() + after);
      const b = T.beganAt(P.compute(s, now), now);
      assert.deepEqual(b, minutes === null ? null : { key, minutes }, `${key} +${after / 1000}s`);
    }
  });

  test('Jumu\'ah is dhuhr on a Friday only', () => {
    const friday = new Date(2026, 3, 10);
    assert.equal(friday.getDay(), 5);
    assert.ok(T.isJumuah('dhuhr', friday));
    assert.ok(!T.isJumuah('asr', friday));
    assert.ok(!T.isJumuah('dhuhr', new Date(2026, 3, 9)));
  });
});

// A strict reader: CRLF only, physical lines of at most 75 octets, folding
// undone, properties as NAME:VALUE, components properly nested.
function readIcs(text) {
  assert.ok(text.endsWith('\r\n'));
  assert.ok(!/[^\r]\n/.test(text) && !/\r(?!\n)/.test(text), 'CRLF line endings only');
  const physical = text.slice(0, -2).split('\r\n');
  for (const l of physical) assert.ok(Buffer.byteLength(l) <= 75, `line of ${Buffer.byteLength(l)} octets`);
  const lines = [];
  for (const l of physical) {
    if (l.startsWith(' ')) lines[lines.length - 1] += l.slice(1);
    else lines.push(l);
  }
  const stack = [];
  const events = [];
  for (const l of lines) {
    const m = /^([A-Z-]+)(?:;[^:]*)?:(.*)$/.exec(l);
    assert.ok(m, `bad line ${l}`);
    const [, name, value] = m;
    if (name === 'BEGIN') {
      stack.push(value);
      if (value === 'VEVENT') events.push({});
    } else if (name === 'END') {
      assert.equal(stack.pop(), value);
    } else if (stack.at(-1) === 'VEVENT') {
      assert.ok(!(name in events.at(-1)), `${name} twice`);
      events.at(-1)[name] = value;
    }
  }
  assert.equal(stack.length, 0);
  assert.equal(lines[0], 'BEGIN:VCALENDAR');
  assert.ok(lines.includes('VERSION:2.0') && lines.some((l) => l.startsWith('PRODID:')));
  return events;
}
const fromIcs = (v) => {
  assert.match(v, /^\d{8}T\d{6}Z$/);
  return Date.UTC(+v.slice(0, 4), +v.slice(4, 6) - 1, +v.slice(6, 8), +v.slice(9, 11), +v.slice(11, 13), +v.slice(13, 15));
};

describe('icsText', () => {
  const place = { ...MAKKAH, name: 'مكة المكرمة; Makkah, the Honoured City of the Hijaz region' };
  const s = { location: place };
  const from = at('2026-04-09T22:30:00Z'); // 01:30 on 10 April in Makkah

  test('30 days, five events a day at compute\'s times, 10 minutes each', () => {
    const events = readIcs(T.icsText(s, from, 30, names));
    assert.equal(events.length, 150);
    const first = P.localYMD(from, place.tz);
    let i = 0;
    for (let d = 0; d < 30; d++) {
      const times = P.timesOn(s, P.shiftDay(first, d));
      for (const key of PRAYERS.filter((k) => k !== 'sunrise')) {
        const e = events[i++];
        assert.equal(fromIcs(e.DTSTART), times[key].getTime(), `${d} ${key}`);
        assert.equal(fromIcs(e.DTEND) - fromIcs(e.DTSTART), 10 * MIN);
        assert.ok(e.DTSTAMP && e.UID);
      }
    }
    assert.equal(events[0].SUMMARY, 'P:fajr');
    assert.equal(events[2].SUMMARY, 'P:asr');
    assert.equal(events[1].SUMMARY, "Jumu'ah", '10 April 2026 is a Friday');
    assert.equal(events[6].SUMMARY, 'P:dhuhr');
    assert.equal(events[0].LOCATION, 'مكة المكرمة\\; Makkah\\, the Honoured City of the Hijaz region');
    assert.equal(new Set(events.map((e) => e.UID)).size, 150);
  });

  test('UIDs stay the same for the same place and day, whatever the name or the hour', () => {
    const uids = (settings, when) => readIcs(T.icsText(settings, when, 2, names)).map((e) => e.UID);
    const a = uids(s, from);
    assert.deepEqual(uids({ location: { ...place, name: 'Mecca' } }, at('2026-04-10T15:00:00Z')), a);
    assert.notDeepEqual(uids({ location: { ...place, lat: 21.5 } }, from), a);
    assert.match(a[0], /^20260410-fajr-/);
  });

  test('nothing to export without a place; file named by place and the place\'s date', () => {
    assert.equal(readIcs(T.icsText({ location: null }, from, 30, names)).length, 0);
    assert.equal(T.icsName(s, from), 'farsel-مكة-المكرمة-Makkah-the-Honoured-City-of-the-Hijaz-region-2026-04-10.ics');
    assert.equal(T.icsName({ location: { ...MAKKAH, name: '' } }, from), 'farsel-place-2026-04-10.ics');
  });
});
