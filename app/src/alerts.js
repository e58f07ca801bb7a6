// Prayer alerts and reminders while the app is open. `due` says what is due
// at a moment from the settings and the day's times alone; `tick` is the
// shell's 15-second step that records, shows and plays it.
import { state, todayKey, PRAYERS, hasBridge, markFired } from './store.js';
import { t } from './i18n.js';
import { compute } from './prayer.js';
import { toast } from './ui.js';
import { playSound, chime } from './sound.js';
import { notify } from './notify.js';
import { remTitle } from './reminders.js';
import { phrases } from './data/reminders.js';

const MIN = 60 * 1000;
const WINDOW = 5 * MIN;     // an alert this late still fires; later it is skipped

const num = (v) => (typeof v === 'number' && Number.isFinite(v) ? v : NaN);
export const soundOf = (settings, key) => settings.sounds?.[key] || 'silent';

// The title and text of a prayer's alert, here and in the hosts' schedule
// (which passes its own translator).
export function prayerTexts(settings, key, tr = t) {
  const n = settings.location?.name;
  const city = n ? String(n) : '';
  return {
    title: tr('notify.prayer', { prayer: tr(`prayer.${key}`) }),
    body: city ? tr('notify.prayer_in', { city }) : tr('app.name'),
  };
}

// A failure in one prayer's or one reminder's step (a damaged record, a
// programming error) must not silence the others; each distinct failure is
// reported once per page, not every 15 seconds.
const reported = new Set();
function guarded(what, fn) {
  try {
    fn();
  } catch (err) {
    const key = `${what}: ${err?.message ?? err}`;
    if (reported.has(key)) return;
    reported.add(key);
    console.error(`alert step, ${what}:`, err);
  }
}

function prayerDue(settings, key, result, ms, day) {
  const time = result.times[key].getTime();
  const late = ms - time;
  const stamp = `${day}:${time}`;
  if (late < 0 || late >= WINDOW || settings.fired[`p:${key}`] === stamp) return null;
  // A silent sunrise is marked but announces nothing.
  const quiet = key === 'sunrise' && soundOf(settings, key) === 'silent';
  return { key: `p:${key}`, stamp, prayer: quiet ? null : key };
}

// The title of a "remind me N minutes before" alert, here and in the hosts' schedule.
export const beforeTitle = (key, minutes, tr = t) => tr('remind.title', { prayer: tr(`prayer.${key}`), n: minutes });

// "Remind me N minutes before" a prayer: today's time, or tomorrow's fajr
// once it is the next entry. Marked per prayer instant, like the prayer itself.
function beforeDue(settings, key, result, ms, day) {
  const minutes = settings.remindBefore?.[key] || 0;
  if (!minutes) return null;
  const times = [result.times[key].getTime()];
  if (result.next.key === key) times.push(result.next.time.getTime());
  for (const time of times) {
    const late = ms - (time - minutes * MIN);
    const stamp = `${day}:${time}`;
    if (late < 0 || late >= WINDOW || settings.fired[`b:${key}`] === stamp) continue;
    return { key: `b:${key}`, stamp, before: { key, minutes } };
  }
  return null;
}

function reminderDue(settings, r, at, day, result) {
  if (!r || typeof r !== 'object' || r.isEnabled !== true || typeof r.id !== 'string') return null;
  const ms = at.getTime();
  const minutes = at.getHours() * 60 + at.getMinutes();
  const key = `r:${r.id}`;
  let stamp = null;
  if (r.scheduleType === 'fixed') {
    const m = /^(\d{1,2}):(\d{2})$/.exec(typeof r.fixedTime === 'string' ? r.fixedTime : '');
    if (!m) return null;
    const diff = minutes - (Number(m[1]) * 60 + Number(m[2]));
    if (diff >= 0 && diff < 5) stamp = day;
  } else if (r.scheduleType === 'after_prayer') {
    const p = r.afterPrayerName;
    if (!result || !PRAYERS.includes(p)) return null;
    const add = Number.isFinite(num(r.afterPrayerMinutes)) ? r.afterPrayerMinutes : 0;
    const late = ms - (result.times[p].getTime() + add * MIN);
    if (late >= 0 && late < WINDOW) stamp = `${day}:${p}`;
  } else if (r.scheduleType === 'interval') {
    const n = num(r.intervalMinutes);
    const every = Math.max(15, Number.isFinite(n) && n !== 0 ? n : 120);
    const from = (Number.isFinite(num(r.startHour)) ? r.startHour : 8) * 60;
    const to = (Number.isFinite(num(r.endHour)) ? r.endHour : 22) * 60;
    if (minutes < from || minutes > to) return null;
    const last = Number(settings.fired[key]) || 0;
    // A mark from the future (the clock was set back) restarts the count
    // instead of silencing the reminder until that moment comes round;
    // first sight only starts it.
    if (last === 0 || last > ms) return { key, stamp: ms, reminder: null };
    if (ms - last < every * MIN) return null;
    return { key, stamp: ms, reminder: r };
  } else {
    return null;
  }
  if (stamp === null || settings.fired[key] === stamp) return null;
  return { key, stamp, reminder: r };
}

// What is due at `now` under `settings` (the record's shape, its `fired`
// marks included): a list of marks to record, each with the prayer key or
// the reminder to announce, if any.
export function due(settings, now) {
  const at = now instanceof Date ? now : new Date(now);
  const day = todayKey(at);
  const result = compute(settings, at);
  const out = [];
  const add = (what, fn) => guarded(what, () => { const d = fn(); if (d) out.push(d); });
  if (result) {
    for (const key of PRAYERS) add(key, () => prayerDue(settings, key, result, at.getTime(), day));
    for (const key of PRAYERS) {
      if (key !== 'sunrise') add(`${key} before`, () => beforeDue(settings, key, result, at.getTime(), day));
    }
  }
  const list = Array.isArray(settings.reminders) ? settings.reminders : [];
  for (const r of list) add(`reminder ${r?.id}`, () => reminderDue(settings, r, at, day, result));
  return out;
}

function announcePrayer(key, native) {
  const { title, body } = prayerTexts(state, key);
  if (!native) notify(title, body).catch(() => {});
  toast(title);
  const sound = soundOf(state, key);
  if (sound !== 'silent' && !native) playSound(sound).catch(() => {});
}

// A notification and the chime, never the adhan; the Android wrapper, which
// schedules these too, notifies and sounds itself.
function announceBefore({ key, minutes }, native) {
  const title = beforeTitle(key, minutes);
  if (!native) {
    notify(title, prayerTexts(state, key).body).catch(() => {});
    chime();
  }
  toast(title);
}

function remind(r) {
  const title = remTitle(r);
  const own = typeof r.customText === 'string' ? r.customText.trim() : '';
  const text = own || phrases[Math.floor(Math.random() * phrases.length)];
  notify(title, text).catch(() => {});
  toast(title);
}

// The Android wrapper, when it schedules the adhan, notifies and plays the
// prayers itself; the page still shows the toast.
export function tick(now = new Date()) {
  const at = now instanceof Date ? now : new Date(now);
  const native = hasBridge('scheduleAdhan');
  for (const d of due(state, at)) {
    guarded(d.key, () => {
      markFired(d.key, d.stamp);
      if (d.prayer) announcePrayer(d.prayer, native);
      else if (d.reminder) remind(d.reminder);
      else if (d.before) announceBefore(d.before, native);
    });
  }
}
