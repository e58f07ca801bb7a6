// The month's timetable and what the home panel adds to the day: the Hijri
// date with the user's adjustment, the Ramadan hours (imsak, iftar), the
// Friday prayer, how long ago a prayer began, and the calendar export.
// Pure: everything comes from the arguments (settings as compute takes them).
import { PRAYERS, defaults } from './store.js';
import { localYMD, shiftDay, timesOn, ummAlQuraDate } from './prayer.js';

const MIN = 60 * 1000;
const BEGAN_FOR = 30 * MIN;
const EVENT_LENGTH = 10 * MIN;
export const HIJRI_ADJUST_MAX = 2;
export const IMSAK_MAX = 20;

// Out of range or not a whole number: the default, as the store repairs it.
const intIn = (v, lo, hi, dflt) => (Number.isInteger(v) && v >= lo && v <= hi ? v : dflt);
const setting = (settings, key) => {
  const v = settings && typeof settings === 'object' ? settings[key] : undefined;
  return v === undefined ? defaults()[key] : v;
};
const hijriAdjust = (s) => intIn(setting(s, 'hijriAdjust'), -HIJRI_ADJUST_MAX, HIJRI_ADJUST_MAX, 0);
const imsakBefore = (s) => intIn(setting(s, 'imsak'), 0, IMSAK_MAX, 10);
const placeTz = (s) => {
  const tz = setting(s, 'location')?.tz;
  return typeof tz === 'string' ? tz : '';
};

// The Hijri date shown for a calendar date: the Umm al-Qura date moved by
// the user's adjustment (places that follow a local sighting), or null;
// hijriDay gives the calendar date whose official Hijri date that is.
export const hijriDay = (settings, day) => shiftDay(day, hijriAdjust(settings));
export const hijriOf = (settings, day) => ummAlQuraDate(hijriDay(settings, day));

// The instant to hand a formatter, with the zone UTC, for a calendar date.
export const noonUTC = (day) => new Date(Date.UTC(day.getFullYear(), day.getMonth(), day.getDate(), 12));

// The calendar date whose Hijri date holds at `now` at the place: today's,
// or tomorrow's from maghrib on when the user counts the day from sunset.
export function hijriDayNow(settings, now) {
  const day = localYMD(now, placeTz(settings));
  if (setting(settings, 'hijriMaghrib') !== true) return hijriDay(settings, day);
  const times = timesOn(settings, day);
  const after = times && now.getTime() >= times.maghrib.getTime();
  return hijriDay(settings, after ? shiftDay(day, 1) : day);
}

const isRamadan = (settings, day) => hijriOf(settings, day)?.month === 9;
const imsakOf = (settings, times) => new Date(times.fajr.getTime() - imsakBefore(settings) * MIN);

// One row per day of a Gregorian month (1-12) at the place: the date, the
// Hijri date, the six times (null where the sun gives none) and, on Ramadan
// days, imsak.
export function monthRows(settings, year, month) {
  const days = new Date(year, month, 0).getDate();
  const rows = [];
  for (let d = 1; d <= days; d++) {
    const date = new Date(year, month - 1, d);
    const times = timesOn(settings, date);
    const hijri = hijriOf(settings, date);
    const imsak = times && hijri?.month === 9 ? imsakOf(settings, times) : null;
    rows.push({ date, hijri, times, imsak });
  }
  return rows;
}

// The fast the home panel speaks of at `now` (result = compute's for now):
// from fajr to maghrib today's, counting down to iftar; from maghrib to
// fajr the coming one, counting down to imsak (then to iftar once imsak
// has passed). Null outside Ramadan.
export function ramadanAt(settings, now, result) {
  if (!result) return null;
  const ms = now.getTime();
  const today = localYMD(now, result.tz);
  const afterMaghrib = ms >= result.times.maghrib.getTime();
  const day = afterMaghrib ? shiftDay(today, 1) : today;
  const times = afterMaghrib ? timesOn(settings, day) : result.times;
  if (!times || !isRamadan(settings, day)) return null;
  const imsak = imsakOf(settings, times);
  const iftar = times.maghrib;
  const before = ms < imsak.getTime();
  return { imsak, iftar, target: before ? 'imsak' : 'iftar', at: before ? imsak : iftar };
}

// The prayer that began less than 30 minutes ago (sunrise is no prayer),
// with the whole minutes since; null otherwise.
export function beganAt(result, now) {
  if (!result || result.current.key === 'sunrise') return null;
  const since = now.getTime() - result.current.time.getTime();
  if (since < 0 || since >= BEGAN_FOR) return null;
  return { key: result.current.key, minutes: Math.floor(since / MIN) };
}

// Dhuhr on a Friday at the place is the Friday prayer.
export const isJumuah = (key, day) => key === 'dhuhr' && day.getDay() === 5;

// ---- the calendar file ------------------------------------------------------------

const pad = (n, w = 2) => String(n).padStart(w, '0');
const ymd = (day) => `${pad(day.getFullYear(), 4)}${pad(day.getMonth() + 1)}${pad(day.getDate())}`;
export const dayKey = (day) => `${pad(day.getFullYear(), 4)}-${pad(day.getMonth() + 1)}-${pad(day.getDate())}`;
const utcStamp = (d) => d.toISOString().replace(/[-:]/g, '').replace(/\.\d{3}/, '');

// Text values escape backslash, semicolon, comma and line breaks.
const icsEscape = (s) => String(s).replace(/[\\;,]/g, (c) => '\\' + c).replace(/\r?\n/g, '\\n');

// Lines longer than 75 octets continue on the next line after a space,
// never inside a character's UTF-8 bytes.
const enc = new TextEncoder();
function fold(line) {
  if (enc.encode(line).length <= 75) return line;
  const out = [];
  let cur = '';
  let bytes = 0;
  let limit = 75;
  for (const ch of line) {
    const n = enc.encode(ch).length;
    if (bytes + n > limit) {
      out.push(cur);
      cur = '';
      bytes = 0;
      limit = 74; // the leading space of a continuation counts
    }
    cur += ch;
    bytes += n;
  }
  out.push(cur);
  return out.join('\r\n ');
}

// The place in an event's UID: its coordinates, so a renamed place or a
// new interface language still updates the same events.
const placeId = (loc) => `${Number(loc.lat).toFixed(4)}_${Number(loc.lon).toFixed(4)}`;

// An iCalendar file with one 10-minute event per prayer (not sunrise) for
// `days` days from the place's date of `fromDate`. `t` names the prayers
// in the interface language.
export function icsText(settings, fromDate, days, t) {
  const loc = setting(settings, 'location');
  const lines = ['BEGIN:VCALENDAR', 'VERSION:2.0', 'PRODID:-//Farsel//Prayer times//EN', 'CALSCALE:GREGORIAN', 'METHOD:PUBLISH'];
  if (loc && typeof loc === 'object') {
    const stamp = utcStamp(fromDate);
    const first = localYMD(fromDate, placeTz(settings));
    for (let i = 0; i < days; i++) {
      const day = shiftDay(first, i);
      const times = timesOn(settings, day);
      if (!times) continue;
      for (const key of PRAYERS) {
        if (key === 'sunrise') continue;
        const start = times[key];
        lines.push(
          'BEGIN:VEVENT',
          `UID:${ymd(day)}-${key}-${placeId(loc)}@farsel`,
          `DTSTAMP:${stamp}`,
          `DTSTART:${utcStamp(start)}`,
          `DTEND:${utcStamp(new Date(start.getTime() + EVENT_LENGTH))}`,
          `SUMMARY:${icsEscape(t(isJumuah(key, day) ? 'prayer.jumuah' : `prayer.${key}`))}`,
          ...(loc.name ? [`LOCATION:${icsEscape(loc.name)}`] : []),
          'TRANSP:TRANSPARENT',
          'END:VEVENT',
        );
      }
    }
  }
  lines.push('END:VCALENDAR');
  return lines.map(fold).join('\r\n') + '\r\n';
}

// farsel-<place>-<yyyy-mm-dd>.ics, the place reduced to letters and digits.
export function icsName(settings, fromDate) {
  const loc = setting(settings, 'location');
  const place = String(loc?.name || '').normalize('NFC').replace(/[^\p{L}\p{N}]+/gu, '-').replace(/^-+|-+$/g, '') || 'place';
  return `farsel-${place}-${dayKey(localYMD(fromDate, placeTz(settings)))}.ics`;
}
