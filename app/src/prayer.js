// The day's six times for a place and its calculation settings, which one
// is current and next, the automatic method and Asr school, and the Qibla.
// Pure: every function computes from its arguments. `settings` is the
// settings record or any object with its location, method, madhab and
// offsets fields; a missing field takes the record's default.
import {
  CalculationMethod, Coordinates, HighLatitudeRule, Madhab, PrayerTimes, Rounding,
} from './vendor/adhan.js';
import { PRAYERS, defaults } from './store.js';

const preset = (name) => () => CalculationMethod[name]();

// A set on adhan's neutral "Other" base: only these angles, isha interval
// and fixed minutes; nearest-minute rounding unless `extra` says otherwise.
const custom = (fajr, isha, ishaInterval = 0, fixed = {}, extra = {}) => () => {
  const p = CalculationMethod.Other();
  p.fajrAngle = fajr;
  p.ishaAngle = isha;
  p.ishaInterval = ishaInterval;
  p.methodAdjustments = { ...p.methodAdjustments, ...fixed };
  Object.assign(p, extra);
  return p;
};

// Factories, not sets: callers change what they get. Key order is the
// order of the calculation sheet.
export const METHODS = {
  MWL: preset('MuslimWorldLeague'),
  Egyptian: preset('Egyptian'),
  UmmAlQura: preset('UmmAlQura'),
  Kuwait: preset('Kuwait'),
  Qatar: preset('Qatar'),
  Dubai: preset('Dubai'),
  Gulf: custom(19.5, 0, 90),
  Jordan: custom(18, 18, 0, { maghrib: 5 }),
  Karachi: preset('Karachi'),
  Turkey: preset('Turkey'),
  Tehran: preset('Tehran'),
  // The ministry adds 5 minutes to dhuhr and maghrib; its sunrise is
  // 3 minutes before the astronomical one.
  Morocco: custom(19, 17, 0, { sunrise: -3, dhuhr: 5, maghrib: 5 }),
  Algeria: custom(18, 17),
  Tunisia: custom(18, 18),
  // Kemenag: sunrise and maghrib with the sun 1° down, times rounded up,
  // and a precaution (ihtiyat) of 2 minutes, 3 for dhuhr. Fitted to the
  // ministry's published tables within a minute.
  Indonesia: custom(20, 18, 0,
    { fajr: 2, sunrise: -4, dhuhr: 3, asr: 2, maghrib: 2, isha: 2 },
    { maghribAngle: 1, rounding: Rounding.Up }),
  // JAKIM: Subuh at 18° since the National Fatwa Committee's 2019 ruling,
  // start times rounded up. Fitted to the official tables within a minute.
  Malaysia: custom(18, 18, 0, { sunrise: -1, dhuhr: 1 }, { rounding: Rounding.Up }),
  Singapore: preset('Singapore'),
  NorthAmerica: preset('NorthAmerica'),
  Moonsighting: preset('MoonsightingCommittee'),
  France: custom(12, 12),
  Russia: custom(16, 15),
};

export const METHOD_IDS = Object.keys(METHODS);

const countries = (method, codes) => codes.split(' ').map((cc) => [cc, method]);

// Moonsighting is never chosen automatically.
export const BY_COUNTRY = Object.fromEntries([
  ...countries('UmmAlQura', 'SA YE'),
  ...countries('Egyptian', 'EG SD SS LY SY LB IQ PS IL'),
  ...countries('Kuwait', 'KW'),
  ...countries('Qatar', 'QA'),
  ...countries('Dubai', 'AE'),
  ...countries('Gulf', 'BH OM'),
  ...countries('Jordan', 'JO'),
  ...countries('Morocco', 'MA'),
  ...countries('Algeria', 'DZ'),
  ...countries('Tunisia', 'TN'),
  ...countries('Turkey', 'TR'),
  ...countries('Tehran', 'IR'),
  ...countries('Karachi', 'PK IN BD AF LK NP'),
  ...countries('Indonesia', 'ID'),
  ...countries('Malaysia', 'MY'),
  ...countries('Singapore', 'SG BN'),
  ...countries('NorthAmerica', 'US CA'),
  ...countries('France', 'FR'),
  ...countries('Russia', 'RU'),
]);

export const HANAFI = ['PK', 'IN', 'BD', 'AF'];

const own = (obj, key) => typeof key === 'string' && Object.hasOwn(obj, key);

// The fields this module reads, each from `settings` or else the record's default.
function pick(settings) {
  const base = defaults();
  const s = settings && typeof settings === 'object' ? settings : {};
  const get = (k) => (s[k] === undefined ? base[k] : s[k]);
  const loc = get('location');
  const offsets = get('offsets');
  return {
    location: loc && typeof loc === 'object' ? loc : null,
    method: get('method'),
    madhab: get('madhab'),
    offsets: offsets && typeof offsets === 'object' ? offsets : {},
  };
}

// Anything but a number gives NaN, hence invalid times and no result.
const num = (v) => (typeof v === 'number' ? v : NaN);
const coords = (loc) => new Coordinates(num(loc.lat), num(loc.lon));

export function methodFor(cc) {
  return own(BY_COUNTRY, cc) ? BY_COUNTRY[cc] : 'MWL';
}

const methodOf = ({ method, location }) =>
  (method !== 'auto' && own(METHODS, method) ? method : methodFor(location?.cc || ''));

const madhabOf = ({ madhab, location }) => {
  if (madhab === 'shafi' || madhab === 'hanafi') return madhab;
  return location && HANAFI.includes(location.cc) ? 'hanafi' : 'shafi';
};

// A stored id this version does not know behaves as auto.
export const activeMethod = (settings) => methodOf(pick(settings));
export const activeMadhab = (settings) => madhabOf(pick(settings));

// The calendar date current at `tz` at instant `now`, as local midnight of
// that year/month/day (adhan reads only those three fields). An empty or
// unknown zone falls back to the device's own date.
// Building a date formatter costs far more than using one: one per zone.
const ymdFormats = new Map();
function ymdFormat(tz) {
  let f = ymdFormats.get(tz);
  if (!f) {
    f = new Intl.DateTimeFormat('en-CA', { timeZone: tz, year: 'numeric', month: '2-digit', day: '2-digit' });
    ymdFormats.set(tz, f);
  }
  return f;
}

export function localYMD(now, tz) {
  if (tz) {
    try {
      const parts = ymdFormat(tz).formatToParts(now);
      const get = (type) => Number(parts.find((p) => p.type === type)?.value);
      const y = get('year');
      const m = get('month');
      const d = get('day');
      if (y && m && d) return new Date(y, m - 1, d);
    } catch { /* unknown zone: use the device's date */ }
  }
  return new Date(now.getFullYear(), now.getMonth(), now.getDate());
}

// The official Umm al-Qura date of a calendar date (only its year, month
// and day matter), as numbers; read at UTC noon so the device's zone plays
// no part. Null where the platform lacks the calendar.
let umalqura = null;
export function ummAlQuraDate(day) {
  umalqura ||= new Intl.DateTimeFormat('en-u-ca-islamic-umalqura-nu-latn', {
    timeZone: 'UTC', year: 'numeric', month: 'numeric', day: 'numeric',
  });
  if (umalqura.resolvedOptions().calendar !== 'islamic-umalqura') return null;
  const parts = umalqura.formatToParts(Date.UTC(day.getFullYear(), day.getMonth(), day.getDate(), 12));
  const get = (type) => parseInt(parts.find((p) => p.type === type)?.value, 10);
  return { year: get('year'), month: get('month'), day: get('day') };
}

function params(s, day) {
  const id = methodOf(s);
  const p = METHODS[id]();
  // Umm al-Qura: isha 120 minutes after maghrib in Ramadan, by the official
  // calendar (never the user's Hijri adjustment).
  if (id === 'UmmAlQura' && ummAlQuraDate(day)?.month === 9) p.ishaInterval = 120;
  p.madhab = madhabOf(s) === 'hanafi' ? Madhab.Hanafi : Madhab.Shafi;
  p.highLatitudeRule = HighLatitudeRule.recommended(coords(s.location));
  p.adjustments = { ...p.adjustments };
  for (const k of PRAYERS) {
    const v = Number(s.offsets[k]);
    p.adjustments[k] = Number.isFinite(v) ? v : 0;
  }
  return p;
}

function dayTimes(s, day) {
  const pt = new PrayerTimes(coords(s.location), day, params(s, day));
  return Object.fromEntries(PRAYERS.map((k) => [k, pt[k]]));
}

const valid = (d) => d instanceof Date && Number.isFinite(d.getTime());

// Calendar arithmetic on year, month and day, so month and year ends roll over.
export const shiftDay = (day, n) => new Date(day.getFullYear(), day.getMonth(), day.getDate() + n);

function validTimes(s, day) {
  if (!s.location) return null;
  let times;
  try {
    times = dayTimes(s, day);
  } catch {
    return null;
  }
  return PRAYERS.every((k) => valid(times[k])) ? times : null;
}

// The six times of the place's calendar date `day` (only its year, month
// and day matter), or null without a location or when any is invalid.
export const timesOn = (settings, day) => validTimes(pick(settings), day);

export function compute(settings, now = new Date()) {
  const s = pick(settings);
  const loc = s.location;
  if (!loc) return null;
  const at = now instanceof Date ? now : new Date(now);
  const day = localYMD(at, loc.tz);
  const times = validTimes(s, day);
  if (!times) return null;

  let current = null;
  let next = null;
  for (const key of PRAYERS) {
    if (times[key].getTime() > at.getTime()) {
      next = { key, time: times[key] };
      break;
    }
    current = { key, time: times[key] };
  }
  if (!next) next = { key: 'fajr', time: dayTimes(s, shiftDay(day, 1)).fajr };
  if (!current) current = { key: 'isha', time: dayTimes(s, shiftDay(day, -1)).isha };
  return { times, next, current, tz: typeof loc.tz === 'string' ? loc.tz : '' };
}

export const KAABA = { lat: 21.422487, lon: 39.826206 };
const rad = (d) => (d * Math.PI) / 180;

export function qibla(lat, lon) {
  const p1 = rad(lat);
  const p2 = rad(KAABA.lat);
  const dl = rad(KAABA.lon - lon);
  const y = Math.sin(dl);
  const x = Math.cos(p1) * Math.tan(p2) - Math.sin(p1) * Math.cos(dl);
  const bearing = ((Math.atan2(y, x) * 180) / Math.PI + 360) % 360;
  const a = Math.sin((p2 - p1) / 2) ** 2 + Math.cos(p1) * Math.cos(p2) * Math.sin(dl / 2) ** 2;
  const km = 6371 * 2 * Math.atan2(Math.sqrt(a), Math.sqrt(1 - a));
  return { bearing, km };
}
