// Things that happen on time while the app is open: the prayer alerts
// (notification, toast, adhan), the user's reminders, the one shared audio
// player and chime, and the adhan schedule handed to the Android wrapper,
// which then plays the adhan itself.
import { state, todayKey, PRAYERS, bridge, hasBridge, markFired as mark } from './store.js';
import { t } from './i18n.js';
import { compute, localYMD, shiftDay, timesOn } from './prayer.js';
import { toast } from './ui.js';
import { defaults, phrases } from './data/reminders.js';

const MIN = 60 * 1000;
const WINDOW = 5 * MIN;     // an alert this late still fires; later it is skipped
const MAX_NATIVE = 40;

let player = null;          // the one audio element of the page
let ctx = null;             // the one audio context, for the chime
let lastNative = null;      // schedule text last handed to the wrapper

export function soundFile(id) {
  if (id === 'takbeer') return 'audio/talwa-takbeer.mp3';
  if (typeof id === 'string' && id.startsWith('adhan-') && id.length > 6) return `audio/${id.slice(6)}.mp3`;
  return '';
}

export function isPlaying() {
  return !!player && !!player.getAttribute('src') && !player.paused && !player.ended;
}

export function stopSound() {
  if (!player) return;
  try { player.pause(); } catch { /* nothing playing */ }
  try { player.currentTime = 0; } catch { /* not seekable yet */ }
}

export function chime() {
  try {
    if (!ctx) {
      const AC = globalThis.AudioContext || globalThis.webkitAudioContext;
      if (!AC) return;
      ctx = new AC();
    }
    if (ctx.state === 'suspended') ctx.resume().catch(() => {});
    const t0 = ctx.currentTime;
    [660, 880, 990].forEach((hz, i) => {
      const at = t0 + i * 0.28;
      const osc = ctx.createOscillator();
      const gain = ctx.createGain();
      osc.type = 'sine';
      osc.frequency.value = hz;
      gain.gain.setValueAtTime(0.0001, at);
      gain.gain.exponentialRampToValueAtTime(0.25, at + 0.03);
      gain.gain.exponentialRampToValueAtTime(0.0001, at + 0.9);
      osc.connect(gain).connect(ctx.destination);
      osc.start(at);
      osc.stop(at + 1);
    });
  } catch { /* no audio synthesis here */ }
}

// Settles once playback has started; rejects when the platform refuses
// (no user gesture yet, missing file).
export async function playSound(id, onEnd) {
  stopSound();
  if (id === 'silent') return;
  if (id === 'chime') {
    chime();
    if (onEnd) setTimeout(onEnd, 1500);
    return;
  }
  const file = soundFile(id);
  if (!file) return;
  if (!player) {
    player = new Audio();
    player.preload = 'auto';
  }
  player.onended = onEnd || null;
  player.src = file;
  await player.play();
}

export function notifyState() {
  try {
    const N = globalThis.Notification;
    if (typeof N !== 'function') return 'unsupported';
    return N.permission || 'default';
  } catch {
    return 'unsupported';
  }
}

export async function askNotify() {
  if (notifyState() === 'unsupported') return 'unsupported';
  try {
    // Old Safari answers through a callback only.
    await new Promise((resolve) => {
      const p = Notification.requestPermission(resolve);
      if (p && typeof p.then === 'function') p.then(resolve, resolve);
    });
  } catch { /* the state below says what happened */ }
  return notifyState();
}

export async function notify(title, body) {
  if (notifyState() !== 'granted') return false;
  try {
    const dir = globalThis.document?.dir;
    const opts = {
      body,
      icon: 'pwa-192x192.png',
      badge: 'pwa-192x192.png',
      // A fresh tag each time, so a new alert never replaces an earlier one.
      tag: `farsel-${Date.now()}`,
      lang: state.lang || 'ar',
      dir: dir === 'rtl' || dir === 'ltr' ? dir : 'auto',
    };
    const sw = globalThis.navigator?.serviceWorker;
    const reg = sw ? await sw.getRegistration() : null;
    if (reg && typeof reg.showNotification === 'function') {
      await reg.showNotification(title, opts);
    } else {
      new Notification(title, opts); // eslint-disable-line no-new
    }
    return true;
  } catch {
    return false;
  }
}

export function defaultReminders() {
  return defaults.map((r) => ({ ...r }));
}

export function remTitle(r) {
  const key = `rem.${r?.id}`;
  const text = t(key);
  return text !== key ? text : (r?.title ?? '');
}

const fired = () => state.fired;

const locName = () => {
  const n = state.location?.name;
  return n ? String(n) : '';
};

function prayerTexts(key) {
  const city = locName();
  return {
    title: t('notify.prayer', { prayer: t(`prayer.${key}`) }),
    body: city ? t('notify.prayer_in', { city }) : t('app.name'),
  };
}

const soundOf = (key) => state.sounds?.[key] || 'silent';
const num = (v) => (typeof v === 'number' && Number.isFinite(v) ? v : NaN);

function remind(r) {
  const title = remTitle(r);
  const own = typeof r.customText === 'string' ? r.customText.trim() : '';
  const text = own || phrases[Math.floor(Math.random() * phrases.length)];
  notify(title, text).catch(() => {});
  toast(title);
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

function prayerStep(key, result, ms, day, native) {
  const time = result.times[key].getTime();
  const late = ms - time;
  const stamp = `${day}:${time}`;
  if (late < 0 || late >= WINDOW || fired()[`p:${key}`] === stamp) return;
  mark(`p:${key}`, stamp);
  const sound = soundOf(key);
  if (key === 'sunrise' && sound === 'silent') return;
  const { title, body } = prayerTexts(key);
  if (!native) notify(title, body).catch(() => {});
  toast(title);
  if (sound !== 'silent' && !native) playSound(sound).catch(() => {});
}

function reminderStep(r, at, day, result) {
  if (!r || typeof r !== 'object' || r.isEnabled !== true || typeof r.id !== 'string') return;
  const ms = at.getTime();
  const minutes = at.getHours() * 60 + at.getMinutes();
  const key = `r:${r.id}`;
  let stamp = null;
  if (r.scheduleType === 'fixed') {
    const m = /^(\d{1,2}):(\d{2})$/.exec(typeof r.fixedTime === 'string' ? r.fixedTime : '');
    if (!m) return;
    const diff = minutes - (Number(m[1]) * 60 + Number(m[2]));
    if (diff >= 0 && diff < 5) stamp = day;
  } else if (r.scheduleType === 'after_prayer') {
    const p = r.afterPrayerName;
    if (!result || !PRAYERS.includes(p)) return;
    const add = Number.isFinite(num(r.afterPrayerMinutes)) ? r.afterPrayerMinutes : 0;
    const late = ms - (result.times[p].getTime() + add * MIN);
    if (late >= 0 && late < WINDOW) stamp = `${day}:${p}`;
  } else if (r.scheduleType === 'interval') {
    const n = num(r.intervalMinutes);
    const every = Math.max(15, Number.isFinite(n) && n !== 0 ? n : 120);
    const from = (Number.isFinite(num(r.startHour)) ? r.startHour : 8) * 60;
    const to = (Number.isFinite(num(r.endHour)) ? r.endHour : 22) * 60;
    if (minutes < from || minutes > to) return;
    const last = Number(fired()[key]) || 0;
    // A mark from the future (the clock was set back) restarts the count
    // instead of silencing the reminder until that moment comes round.
    if (last === 0 || last > ms) {
      mark(key, ms);
      return;
    }
    if (ms - last < every * MIN) return;
    mark(key, ms);
    remind(r);
    return;
  } else {
    return;
  }
  if (stamp === null || fired()[key] === stamp) return;
  mark(key, stamp);
  remind(r);
}

export function tick(now = new Date()) {
  const at = now instanceof Date ? now : new Date(now);
  const day = todayKey(at);
  const result = compute(state, at);
  const native = hasBridge('scheduleAdhan');
  if (result) {
    for (const key of PRAYERS) guarded(key, () => prayerStep(key, result, at.getTime(), day, native));
  }
  const list = Array.isArray(state.reminders) ? state.reminders : [];
  for (const r of list) guarded(`reminder ${r?.id}`, () => reminderStep(r, at, day, result));
}

function soundPath(id) {
  if (id === 'silent') return '';
  if (id === 'chime') return 'chime';
  return soundFile(id);
}

// The next seven days at the place itself, counted in the place's zone as
// compute() counts them: counting device days instead loses the rest of
// today when the device's date differs from the place's.
export function syncNative(force = false, now = new Date()) {
  const loc = state.location;
  if (loc && typeof loc === 'object' && hasBridge('setLoc')) {
    bridge('setLoc', JSON.stringify({
      lat: loc.lat, lon: loc.lon, cc: loc.cc || '', name: loc.name || '',
    }));
  }
  if (!hasBridge('scheduleAdhan')) return;

  const ms = (now instanceof Date ? now : new Date(now)).getTime();
  const stop = t('adhan.stop');
  const list = [];
  if (loc && typeof loc === 'object') {
    const today = localYMD(new Date(ms), typeof loc.tz === 'string' ? loc.tz : '');
    for (let d = 0; d < 7; d++) {
      const times = timesOn(state, shiftDay(today, d));
      if (!times) continue;
      for (const key of PRAYERS) {
        const at = times[key].getTime();
        if (at <= ms) continue;
        const sound = soundOf(key);
        if (key === 'sunrise' && sound === 'silent') continue;
        const { title, body } = prayerTexts(key);
        list.push({ at, id: key, title, body, sound: soundPath(sound), stop });
      }
    }
  }
  list.sort((a, b) => a.at - b.at);
  const text = JSON.stringify(list.slice(0, MAX_NATIVE));
  if (!force && text === lastNative) return;
  // Counts as sent even when the wrapper throws: sent again on change only.
  lastNative = text;
  bridge('scheduleAdhan', text);
}
