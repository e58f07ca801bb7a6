import { test, describe, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import {
  CalculationMethod, CalculationParameters, Coordinates, HighLatitudeRule, Madhab, PrayerTimes, Rounding,
} from 'adhan';
import { install } from './helpers/browser.js';
import { vendorAdhan } from './helpers/adhan.js';

install({ timeZone: 'UTC' });
vendorAdhan();
const { PRAYERS } = await import('../../app/src/store.js');
const P = await import('../../app/src/prayer.js');

const MIN = 60000;
const ZERO = { fajr: 0, sunrise: 0, dhuhr: 0, asr: 0, maghrib: 0, isha: 0 };

const MAKKAH = { name: 'Makkah', cc: 'SA', lat: 21.4225, lon: 39.8262, tz: 'Asia/Riyadh', source: 'city' };
const PLACES = {
  Makkah: MAKKAH,
  Cairo: { cc: 'EG', lat: 30.0444, lon: 31.2357, tz: 'Africa/Cairo' },
  Karachi: { cc: 'PK', lat: 24.8607, lon: 67.0011, tz: 'Asia/Karachi' },
  London: { cc: 'GB', lat: 51.5074, lon: -0.1278, tz: 'Europe/London' },
  Jakarta: { cc: 'ID', lat: -6.2088, lon: 106.8456, tz: 'Asia/Jakarta' },
  NewYork: { cc: 'US', lat: 40.7128, lon: -74.006, tz: 'America/New_York' },
  Oslo: { cc: 'NO', lat: 59.9139, lon: 10.7522, tz: 'Europe/Oslo' },
};

// The settings handed to compute; each test builds its own.
const settings = ({ location = MAKKAH, method = 'auto', madhab = 'auto', offsets = ZERO } = {}) => ({
  location: location && { name: '', source: 'city', ...location }, method, madhab, offsets,
});
let S;
beforeEach(() => { S = settings(); });

// The method table written out again against adhan's own building blocks,
// so that a wrong preset, angle or fixed minute in the app shows up.
const other = (fajr, isha, interval = 0, fixed = {}, extra = {}) => () => {
  const p = new CalculationParameters('Other', fajr, isha, interval);
  Object.assign(p.methodAdjustments, fixed);
  return Object.assign(p, extra);
};
const HAND = {
  MWL: () => CalculationMethod.MuslimWorldLeague(),
  Egyptian: () => CalculationMethod.Egyptian(),
  UmmAlQura: () => CalculationMethod.UmmAlQura(),
  Kuwait: () => CalculationMethod.Kuwait(),
  Qatar: () => CalculationMethod.Qatar(),
  Dubai: () => CalculationMethod.Dubai(),
  Gulf: other(19.5, 0, 90),
  Jordan: other(18, 18, 0, { maghrib: 5 }),
  Karachi: () => CalculationMethod.Karachi(),
  Turkey: () => CalculationMethod.Turkey(),
  Tehran: () => CalculationMethod.Tehran(),
  Morocco: other(19, 17, 0, { sunrise: -3, dhuhr: 5, maghrib: 5 }),
  Algeria: other(18, 17),
  Tunisia: other(18, 18),
  Indonesia: other(20, 18, 0, { fajr: 2, sunrise: -4, dhuhr: 3, asr: 2, maghrib: 2, isha: 2 },
    { maghribAngle: 1, rounding: Rounding.Up }),
  Malaysia: other(18, 18, 0, { sunrise: -1, dhuhr: 1 }, { rounding: Rounding.Up }),
  Singapore: () => CalculationMethod.Singapore(),
  NorthAmerica: () => CalculationMethod.NorthAmerica(),
  Moonsighting: () => CalculationMethod.MoonsightingCommittee(),
  France: other(12, 12),
  Russia: other(16, 15),
};

function byHand(id, { lat, lon }, [y, m, d], { madhab = 'shafi', offsets = ZERO, rule } = {}) {
  const p = HAND[id]();
  p.madhab = madhab === 'hanafi' ? Madhab.Hanafi : Madhab.Shafi;
  p.highLatitudeRule = rule || (lat > 48 ? HighLatitudeRule.SeventhOfTheNight : HighLatitudeRule.MiddleOfTheNight);
  p.adjustments = { ...ZERO, ...offsets };
  return new PrayerTimes(new Coordinates(lat, lon), new Date(y, m - 1, d), p);
}

const ms = (times) => Object.fromEntries(PRAYERS.map((k) => [k, times[k].getTime()]));
const ymdIn = (date, tz) => date.toLocaleDateString('en-CA', { timeZone: tz });
const hmIn = (date, tz) => date.toLocaleTimeString('en-GB', { timeZone: tz, hour: '2-digit', minute: '2-digit', hourCycle: 'h23' });

describe('method tables', () => {
  test('methods are listed in the order of the calculation sheet', () => {
    assert.deepEqual(P.METHOD_IDS, [
      'MWL', 'Egyptian', 'UmmAlQura', 'Kuwait', 'Qatar', 'Dubai', 'Gulf', 'Jordan', 'Karachi', 'Turkey',
      'Tehran', 'Morocco', 'Algeria', 'Tunisia', 'Indonesia', 'Malaysia', 'Singapore', 'NorthAmerica',
      'Moonsighting', 'France', 'Russia',
    ]);
  });

  test('every factory returns a fresh set that callers may change', () => {
    for (const id of P.METHOD_IDS) {
      const a = P.METHODS[id]();
      const b = P.METHODS[id]();
      assert.notEqual(a, b, id);
      a.adjustments.fajr = 30;
      a.methodAdjustments.dhuhr = 30;
      a.fajrAngle = 1;
      const c = P.METHODS[id]();
      assert.equal(c.adjustments.fajr, 0, id);
      assert.notEqual(c.methodAdjustments.dhuhr, 30, id);
      assert.notEqual(c.fajrAngle, 1, id);
    }
  });

  test('compute leaves the user offsets out of later parameter sets', () => {
    S = settings({ method: 'Jordan', offsets: { ...ZERO, maghrib: 9 } });
    P.compute(S, new Date('2025-03-01T12:00:00Z'));
    assert.deepEqual({ ...P.METHODS.Jordan().adjustments }, ZERO);
  });

  test('country table: 36 codes, anything else MWL, Moonsighting never automatic', () => {
    assert.equal(Object.keys(P.BY_COUNTRY).length, 36);
    assert.ok(!Object.values(P.BY_COUNTRY).includes('Moonsighting'));
    const cases = {
      SA: 'UmmAlQura', YE: 'UmmAlQura', EG: 'Egyptian', IL: 'Egyptian', SS: 'Egyptian', KW: 'Kuwait',
      QA: 'Qatar', AE: 'Dubai', BH: 'Gulf', OM: 'Gulf', JO: 'Jordan', MA: 'Morocco', DZ: 'Algeria',
      TN: 'Tunisia', TR: 'Turkey', IR: 'Tehran', PK: 'Karachi', NP: 'Karachi', ID: 'Indonesia',
      MY: 'Malaysia', SG: 'Singapore', BN: 'Singapore', US: 'NorthAmerica', CA: 'NorthAmerica',
      FR: 'France', RU: 'Russia', GB: 'MWL', DE: 'MWL', '': 'MWL', sa: 'MWL', toString: 'MWL',
      __proto__: 'MWL', [undefined]: 'MWL',
    };
    for (const [cc, id] of Object.entries(cases)) assert.equal(P.methodFor(cc), id, cc);
    assert.equal(P.methodFor(undefined), 'MWL');
    assert.deepEqual(P.HANAFI, ['PK', 'IN', 'BD', 'AF']);
  });
});

describe('automatic method and school', () => {
  const cases = [
    // location cc, stored method, stored school -> method, school
    ['PK', 'auto', 'auto', 'Karachi', 'hanafi'],
    ['SA', 'auto', 'auto', 'UmmAlQura', 'shafi'],
    ['GB', 'auto', 'auto', 'MWL', 'shafi'],
    ['', 'auto', 'auto', 'MWL', 'shafi'],
    [null, 'auto', 'auto', 'MWL', 'shafi'],
    ['SA', 'auto', 'hanafi', 'UmmAlQura', 'hanafi'],
    ['PK', 'Egyptian', 'shafi', 'Egyptian', 'shafi'],
    ['PK', 'Retired', 'maliki', 'Karachi', 'hanafi'],
    ['GB', 'toString', 'auto', 'MWL', 'shafi'],
  ];
  for (const [cc, method, madhab, wantMethod, wantSchool] of cases) {
    test(`${cc ?? 'no location'}, stored ${method}/${madhab} -> ${wantMethod}/${wantSchool}`, () => {
      S = settings({ location: cc === null ? null : { ...PLACES.Karachi, cc }, method, madhab });
      assert.equal(P.activeMethod(S), wantMethod);
      assert.equal(P.activeMadhab(S), wantSchool);
    });
  }

  test('Karachi on auto computes with the Karachi preset and the Hanafi Asr', () => {
    S = settings({ location: PLACES.Karachi });
    const r = P.compute(S, new Date('2025-05-10T12:00:00Z'));
    const want = byHand('Karachi', PLACES.Karachi, [2025, 5, 10], { madhab: 'hanafi' });
    assert.deepEqual(ms(r.times), ms(want));
    assert.ok(r.times.asr - byHand('Karachi', PLACES.Karachi, [2025, 5, 10]).asr >= 30 * MIN);
  });
});

describe('settings handed in', () => {
  const noon = new Date('2025-03-01T09:00:00Z');

  test('a missing field takes the record\'s default; no settings, no times', () => {
    const full = ms(P.compute(S, noon).times);
    assert.deepEqual(ms(P.compute({ location: MAKKAH }, noon).times), full);
    assert.deepEqual(ms(P.compute({ location: MAKKAH, offsets: undefined, method: undefined }, noon).times), full);
    assert.equal(P.activeMethod({ location: PLACES.Karachi }), 'Karachi');
    assert.equal(P.activeMadhab({ location: PLACES.Karachi }), 'hanafi');
    for (const none of [undefined, null, {}, 'Makkah']) {
      assert.equal(P.compute(none, noon), null, String(none));
      assert.equal(P.timesOn(none, new Date(2025, 2, 1)), null, String(none));
    }
  });

  test('timesOn gives compute\'s times for the place\'s date', () => {
    S = settings({ location: PLACES.London, method: 'Turkey', madhab: 'hanafi', offsets: { ...ZERO, asr: 3 } });
    assert.deepEqual(ms(P.timesOn(S, new Date(2025, 2, 1))), ms(P.compute(S, noon).times));
  });
});

describe('compute matches adhan configured by hand', () => {
  const days = [[2025, 1, 15], [2025, 6, 21], [2024, 12, 31]];
  const offsets = { fajr: -3, sunrise: 0, dhuhr: 2, asr: 0, maghrib: 1, isha: 4 };
  for (const [place, loc] of Object.entries(PLACES)) {
    test(place, () => {
      let checked = 0;
      for (const [i, id] of P.METHOD_IDS.entries()) {
        const madhab = i % 2 ? 'hanafi' : 'shafi';
        for (const day of days) {
          S = settings({ location: loc, method: id, madhab, offsets });
          // noon UTC is on the location's own date for all of these zones
          const r = P.compute(S, new Date(Date.UTC(day[0], day[1] - 1, day[2], 12)));
          const want = byHand(id, loc, day, { madhab, offsets });
          if (PRAYERS.some((k) => Number.isNaN(want[k].getTime()))) {
            assert.equal(r, null, `${id} ${day}`);
            continue;
          }
          assert.deepEqual(ms(r.times), ms(want), `${id} ${day}`);
          checked++;
        }
      }
      assert.ok(checked >= P.METHOD_IDS.length, 'most combinations give a full day');
    });
  }
});

describe('published timetables', () => {
  // Local times from official timetables: Umm al-Qura calendar (Makkah, 2016),
  // Qatar Awqaf (Doha, 2016), MUIS (Singapore, 2020), Diyanet as republished by
  // Yeni Safak (Ankara, 2019), JAKIM (Melaka, 2026), Kemenag (Jakarta, 2026),
  // the Ministry of Habous (Casablanca, 2020). The method comes from the
  // country, as on first use.
  const tables = [
    {
      loc: { cc: 'MY', lat: 2.3833, lon: 101.9833, tz: 'Asia/Kuala_Lumpur' },
      within: 1,
      rows: {
        '2026-01-01': '06:02 07:15 13:17 16:40 19:16 20:30',
        '2026-06-01': '05:48 07:02 13:11 16:36 19:18 20:33',
      },
    },
    {
      loc: { cc: 'ID', lat: -6.1751, lon: 106.8272, tz: 'Asia/Jakarta' },
      within: 1,
      rows: {
        '2026-01-01': '04:19 05:39 12:00 15:26 18:14 19:29',
        '2026-06-01': '04:36 05:54 11:54 15:15 17:47 19:01',
      },
    },
    {
      loc: { cc: 'MA', lat: 33.5731, lon: -7.5898, tz: 'Africa/Casablanca' },
      within: 1,
      rows: {
        '2020-01-01': '07:01 08:31 13:39 16:15 18:38 19:57',
        '2020-06-21': '04:30 06:17 13:38 17:17 20:49 22:21',
      },
    },
    {
      loc: { cc: 'SA', lat: 21.427009, lon: 39.828685, tz: 'Asia/Riyadh' },
      rows: {
        '2016-01-05': '05:39 06:59 12:26 15:32 17:53 19:23',
        '2016-04-03': '04:55 06:11 12:24 15:50 18:37 20:07',
        '2016-07-08': '04:18 05:44 12:26 15:43 19:07 20:37',
        '2016-10-06': '04:58 06:13 12:09 15:32 18:04 19:34',
      },
    },
    {
      loc: { cc: 'QA', lat: 25.283897, lon: 51.52877, tz: 'Asia/Qatar' },
      rows: {
        '2016-01-01': '04:58 06:19 11:37 14:35 16:56 18:26',
        '2016-04-01': '04:09 05:26 11:38 15:06 17:51 19:21',
        '2016-07-01': '03:18 04:47 11:38 15:01 18:29 19:59',
        '2016-10-01': '04:10 05:26 11:24 14:48 17:22 18:52',
      },
    },
    {
      loc: { cc: 'SG', lat: 1.370844612058886, lon: 103.80145644060552, tz: 'Asia/Singapore' },
      rows: {
        '2020-01-01': '05:44 07:07 13:10 16:34 19:10 20:25',
        '2020-02-15': '05:58 07:17 13:20 16:38 19:22 20:32',
        '2020-03-01': '05:57 07:15 13:18 16:30 19:20 20:29',
      },
    },
    {
      loc: { cc: 'TR', lat: 39.939382, lon: 32.819713, tz: 'Europe/Istanbul' },
      rows: {
        '2019-01-01': '06:33 08:03 12:57 15:20 17:40 19:05',
        '2019-04-01': '05:01 06:27 12:58 16:31 19:19 20:39',
        '2019-07-01': '03:21 05:16 12:57 16:55 20:28 22:15',
        '2019-10-01': '05:14 06:37 12:44 16:02 18:40 19:58',
      },
    },
  ];
  const minutes = (hm) => Number(hm.slice(0, 2)) * 60 + Number(hm.slice(3));
  for (const { loc, rows, within = 2 } of tables) {
    test(`${loc.cc} (${P.methodFor(loc.cc)}) within ${within} minute(s)`, () => {
      S = settings({ location: loc });
      for (const [date, line] of Object.entries(rows)) {
        const r = P.compute(S, new Date(`${date}T09:00:00Z`));
        const want = line.split(' ');
        PRAYERS.forEach((k, i) => {
          assert.equal(ymdIn(r.times[k], loc.tz), date, `${date} ${k} date`);
          const diff = minutes(hmIn(r.times[k], loc.tz)) - minutes(want[i]);
          assert.ok(Math.abs(diff) <= within, `${date} ${k}: ${hmIn(r.times[k], loc.tz)} vs ${want[i]}`);
        });
      }
    });
  }
});

describe('current and next', () => {
  const noon = new Date('2025-03-01T09:00:00Z'); // 12:00 in Makkah
  const day = () => P.compute(S, noon).times;

  test('before fajr: current is the previous day\'s isha, next is today\'s fajr', () => {
    const t = day();
    const r = P.compute(S, new Date(t.fajr - 1000));
    assert.equal(r.current.key, 'isha');
    assert.equal(r.current.time.getTime(), byHand('UmmAlQura', MAKKAH, [2025, 2, 28]).isha.getTime());
    assert.equal(r.next.key, 'fajr');
    assert.equal(r.next.time.getTime(), t.fajr.getTime());
    assert.deepEqual(ms(r.times), ms(t));
  });

  test('at exactly each time that entry is current and the following one next', () => {
    const t = day();
    PRAYERS.forEach((k, i) => {
      const r = P.compute(S, new Date(t[k].getTime()));
      assert.equal(r.current.key, k);
      assert.equal(r.current.time.getTime(), t[k].getTime());
      assert.equal(r.next.key, PRAYERS[(i + 1) % 6]);
    });
  });

  test('between sunrise and dhuhr the current entry is sunrise', () => {
    const t = day();
    const r = P.compute(S, new Date(t.sunrise.getTime() + 60 * MIN));
    assert.equal(r.current.key, 'sunrise');
    assert.equal(r.next.key, 'dhuhr');
  });

  test('after isha: current is today\'s isha, next is the following day\'s fajr', () => {
    const t = day();
    const r = P.compute(S, new Date(t.isha.getTime() + 30 * MIN));
    assert.equal(r.current.key, 'isha');
    assert.equal(r.current.time.getTime(), t.isha.getTime());
    assert.equal(r.next.key, 'fajr');
    assert.equal(r.next.time.getTime(), byHand('UmmAlQura', MAKKAH, [2025, 3, 2]).fajr.getTime());
    assert.equal(ymdIn(r.next.time, 'Asia/Riyadh'), '2025-03-02');
  });

  test('month and year ends roll over for the neighbouring days', () => {
    const late = P.compute(S, new Date('2024-12-31T20:30:00Z')); // 23:30 in Makkah
    assert.equal(late.next.key, 'fajr');
    assert.equal(ymdIn(late.next.time, 'Asia/Riyadh'), '2025-01-01');
    const early = P.compute(S, new Date('2025-03-01T00:30:00Z')); // 03:30 in Makkah
    assert.equal(early.current.key, 'isha');
    assert.equal(ymdIn(early.current.time, 'Asia/Riyadh'), '2025-02-28');
  });

  test('the result carries the zone, or an empty one', () => {
    assert.equal(P.compute(S, noon).tz, 'Asia/Riyadh');
    S = settings({ location: { ...MAKKAH, tz: '' } });
    assert.equal(P.compute(S, noon).tz, '');
  });
});

describe('the location\'s own date', () => {
  const cases = [
    // device zone, place, instant, the place's date then
    ['America/Los_Angeles', { cc: 'JP', lat: 35.6762, lon: 139.6503, tz: 'Asia/Tokyo' }, '2025-06-15T22:00:00Z', '2025-06-16'],
    ['Asia/Tokyo', PLACES.NewYork, '2025-06-16T03:30:00Z', '2025-06-15'],
    ['Pacific/Auckland', PLACES.London, '2025-01-01T12:00:00Z', '2025-01-01'],
  ];
  for (const [device, loc, iso, date] of cases) {
    test(`device in ${device}, place in ${loc.tz}`, (t) => {
      const saved = process.env.TZ;
      process.env.TZ = device;
      t.after(() => { process.env.TZ = saved; });
      const now = new Date(iso);
      assert.notEqual(now.toLocaleDateString('en-CA'), date, 'the device is on another date');
      S = settings({ location: loc });
      const r = P.compute(S, now);
      for (const k of PRAYERS) assert.equal(ymdIn(r.times[k], loc.tz), date, k);
      const [y, m, d] = date.split('-').map(Number);
      assert.deepEqual(ms(r.times), ms(byHand(P.activeMethod(S), loc, [y, m, d])));
    });
  }

  test('without a zone, or with one the platform rejects, the device date is used', () => {
    const now = new Date('2025-03-01T22:30:00Z'); // 01:30 on 2 March in Makkah
    assert.equal(P.localYMD(now, 'Asia/Riyadh').getTime(), new Date(2025, 2, 2).getTime());
    for (const tz of ['', 'Mars/Olympus', 'not a zone', undefined]) {
      assert.equal(P.localYMD(now, tz).getTime(), new Date(2025, 2, 1).getTime(), String(tz));
      S = settings({ location: { ...MAKKAH, tz } });
      const r = P.compute(S, now);
      assert.equal(ymdIn(r.times.dhuhr, 'Asia/Riyadh'), '2025-03-01');
    }
  });
});

describe('high-latitude rule', () => {
  const cases = [
    [48, [2025, 6, 21], HighLatitudeRule.MiddleOfTheNight],
    [48.5, [2025, 6, 21], HighLatitudeRule.SeventhOfTheNight],
    [-50, [2025, 12, 21], HighLatitudeRule.MiddleOfTheNight],
  ];
  const otherRule = (r) => (r === HighLatitudeRule.MiddleOfTheNight
    ? HighLatitudeRule.SeventhOfTheNight : HighLatitudeRule.MiddleOfTheNight);
  for (const [lat, day, rule] of cases) {
    test(`latitude ${lat} uses ${rule}`, () => {
      const loc = { cc: '', lat, lon: 2.35, tz: '' };
      S = settings({ location: loc });
      const r = P.compute(S, new Date(Date.UTC(day[0], day[1] - 1, day[2], 12)));
      const want = byHand('MWL', loc, day, { rule });
      const other = byHand('MWL', loc, day, { rule: otherRule(rule) });
      assert.deepEqual(ms(r.times), ms(want));
      assert.notDeepEqual(ms(r.times), ms(other), 'the two rules differ on this day');
    });
  }
});

describe('offsets', () => {
  const amman = { cc: 'JO', lat: 31.9539, lon: 35.9106, tz: 'Asia/Amman' };
  const noon = new Date('2025-04-10T09:00:00Z');

  test('Jordan maghrib +2 is 7 minutes after sunset', () => {
    S = settings({ location: amman, offsets: { ...ZERO, maghrib: 2 } });
    const r = P.compute(S, noon);
    const sunset = byHand('MWL', amman, [2025, 4, 10]).sunset;
    assert.equal(r.times.maghrib - sunset, 7 * MIN);
  });

  test('each offset moves its own time only', () => {
    S = settings({ location: amman });
    const base = P.compute(S, noon).times;
    const offsets = { fajr: -60, sunrise: 3, dhuhr: 0, asr: 60, maghrib: -1, isha: 7 };
    S = settings({ location: amman, offsets });
    const moved = P.compute(S, noon).times;
    for (const k of PRAYERS) assert.equal(moved[k] - base[k], offsets[k] * MIN, k);
  });

  for (const method of ['UmmAlQura', 'Qatar', 'Gulf']) {
    test(`${method}: a maghrib offset leaves isha 90 minutes after sunset`, () => {
      S = settings({ location: MAKKAH, method, offsets: { ...ZERO, maghrib: 10 } });
      const r = P.compute(S, noon);
      const sunset = byHand('MWL', MAKKAH, [2025, 4, 10]).sunset;
      assert.equal(r.times.maghrib - sunset, 10 * MIN);
      assert.equal(r.times.isha - sunset, 90 * MIN);
      S = settings({ location: MAKKAH, method, offsets: { ...ZERO, maghrib: 10, isha: -5 } });
      assert.equal(P.compute(S, noon).times.isha - sunset, 85 * MIN);
    });
  }

  test('Umm al-Qura: isha 120 minutes after sunset in Ramadan, 90 otherwise', () => {
    // place's date, method, minutes from sunset to isha (Ramadan 1447 is 18 Feb - 19 Mar 2026)
    const cases = [
      ['2026-02-17', 'UmmAlQura', 90], ['2026-02-18', 'UmmAlQura', 120], ['2026-03-07', 'UmmAlQura', 120],
      ['2026-03-19', 'UmmAlQura', 120], ['2026-03-20', 'UmmAlQura', 90], ['2026-03-07', 'Qatar', 90],
    ];
    for (const [date, method, minutes] of cases) {
      S = settings({ location: MAKKAH, method });
      const [y, m, d] = date.split('-').map(Number);
      const sunset = byHand('MWL', MAKKAH, [y, m, d]).sunset;
      // 23:30 in Makkah: the next fajr comes from the following day's times
      const r = P.compute(S, new Date(`${date}T20:30:00Z`));
      assert.equal(ymdIn(r.times.isha, MAKKAH.tz), date);
      assert.equal((r.times.isha - sunset) / MIN, minutes, `${date} ${method}`);
      assert.deepEqual(ms(P.timesOn(S, new Date(y, m - 1, d))), ms(r.times), `${date} timesOn`);
    }
  });

  test('missing or non-numeric offsets count as 0', () => {
    S = settings({ location: amman });
    const base = ms(P.compute(S, noon).times);
    for (const offsets of [{}, null, 7, { fajr: 'soon', dhuhr: null, asr: NaN, maghrib: {}, isha: Infinity }]) {
      S = settings({ location: amman, offsets });
      assert.deepEqual(ms(P.compute(S, noon).times), base, JSON.stringify(offsets));
    }
  });
});

describe('nothing to show', () => {
  test('no location', () => {
    S = settings({ location: null });
    assert.equal(P.compute(S), null);
    S = { ...S, location: 'Makkah' };
    assert.equal(P.compute(S), null);
  });

  test('polar day: the sun does not set', () => {
    S = settings({ location: { cc: 'NO', lat: 78.22, lon: 15.65, tz: 'Arctic/Longyearbyen' } });
    assert.equal(P.compute(S, new Date('2025-06-21T12:00:00Z')), null);
  });

  test('coordinates that are not numbers', () => {
    for (const [lat, lon] of [[null, 39.8], ['21.4', 39.8], [21.4, undefined], [NaN, 0]]) {
      S = settings({ location: { ...MAKKAH, lat, lon } });
      assert.equal(P.compute(S, new Date('2025-03-01T09:00:00Z')), null, `${lat},${lon}`);
    }
  });
});

describe('qibla', () => {
  const cases = [
    ['London', 51.5074, -0.1278, 119.0, 4794],
    ['New York', 40.7128, -74.006, 58.5, 10306],
    ['Jakarta', -6.2088, 106.8456, 295.2, 7920],
  ];
  for (const [name, lat, lon, bearing, km] of cases) {
    test(name, () => {
      const q = P.qibla(lat, lon);
      assert.ok(Math.abs(q.bearing - bearing) < 0.05, `${q.bearing}`);
      assert.ok(Math.abs(q.km - km) < 0.5, `${q.km}`);
    });
  }

  test('at the Kaaba the distance is 0 and the bearing stays in range', () => {
    const q = P.qibla(21.422487, 39.826206);
    assert.equal(q.km, 0);
    assert.ok(q.bearing >= 0 && q.bearing < 360);
    for (const [lat, lon] of [[21.4, 39.8262], [89.9, 39.826206], [-33.9, 151.2], [21.422487, -140.17]]) {
      const b = P.qibla(lat, lon).bearing;
      assert.ok(b >= 0 && b < 360, `${lat},${lon}: ${b}`);
    }
  });
});
