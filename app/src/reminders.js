// The reminder model: the defaults, a reminder's title and schedule line,
// and the record the new-reminder form describes.
import { t, fmtNum } from './i18n.js';
import { defaults } from './data/reminders.js';

export const AFTER_PRAYERS = ['fajr', 'dhuhr', 'asr', 'maghrib', 'isha'];
export const KINDS = [['fixed', 'rem.k_fixed'], ['interval', 'rem.k_interval'], ['after_prayer', 'rem.k_after']];

export function defaultReminders() {
  return defaults.map((r) => ({ ...r }));
}

export function remTitle(r) {
  const key = `rem.${r?.id}`;
  const text = t(key);
  return text !== key ? text : (r?.title ?? '');
}

// The built-in ones have a translated title; only the user's own can go.
export const isBuiltIn = (r) => t(`rem.${r.id}`) !== `rem.${r.id}`;

const numOr = (v, dflt) => {
  const s = String(v ?? '').trim();
  const n = s === '' ? NaN : Number(s);
  return Number.isFinite(n) ? n : dflt;
};
const clamp = (n, lo, hi) => Math.min(hi, Math.max(lo, Math.round(n)));

// The reminder record the new-reminder form describes; `now` names it.
export function newReminder(f, now) {
  const kind = KINDS.some(([k]) => k === f.kind) ? f.kind : 'fixed';
  const r = {
    id: `rem_${now}`,
    title: String(f.title ?? '').trim().slice(0, 60),
    type: 'custom',
    scheduleType: kind,
    isEnabled: true,
    customText: String(f.text ?? '').trim().slice(0, 240),
    startHour: 6,
    endHour: 23,
  };
  if (kind === 'fixed') {
    r.fixedTime = /^\d{2}:\d{2}$/.test(f.time || '') ? f.time : '08:00';
  } else if (kind === 'interval') {
    r.intervalMinutes = clamp(numOr(f.every, 120), 15, 720);
  } else {
    r.afterPrayerName = AFTER_PRAYERS.includes(f.prayer) ? f.prayer : 'fajr';
    r.afterPrayerMinutes = clamp(numOr(f.minutes, 0), 0, 180);
  }
  return r;
}

export function scheduleText(r) {
  if (r.scheduleType === 'fixed') return t('rem.at', { time: r.fixedTime || '' });
  if (r.scheduleType === 'after_prayer') {
    const n = Number.isFinite(r.afterPrayerMinutes) ? r.afterPrayerMinutes : 0;
    return t('rem.after', { n: fmtNum(n), prayer: t(`prayer.${r.afterPrayerName}`) });
  }
  const n = Number.isFinite(r.intervalMinutes) ? r.intervalMinutes : 120;
  return t('rem.every', { n: fmtNum(n) });
}
