// What names the next prayer outside the home view: the window's and the
// tab's title (the next prayer, its time and the minutes left), so a
// minimised window or a tab in the background still tells the time.
import { t, fmtTime } from './i18n.js';
import { compute, localYMD } from './prayer.js';
import { isJumuah } from './timetable.js';

const MIN = 60 * 1000;

// Dhuhr on a Friday at the place reads as the Friday prayer.
export function prayerName(key, time, tz) {
  return t(isJumuah(key, localYMD(time, tz)) ? 'prayer.jumuah' : `prayer.${key}`);
}

// "Asr 3:12 PM · 42 min — Farsel" for `settings` at `now`; the plain name
// without a place. The minutes are rounded up, so the count reaches the
// time itself rather than showing 0 a minute early.
export function windowTitle(settings, now) {
  const app = t('app.name');
  const res = compute(settings, now);
  if (!res) return app;
  const { next, tz } = res;
  const left = Math.max(0, Math.ceil((next.time.getTime() - now.getTime()) / MIN));
  return `${prayerName(next.key, next.time, tz)} ${fmtTime(next.time, tz)} · ${t('title.min', { n: left })} — ${app}`;
}
