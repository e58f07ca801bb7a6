// The settings record: one shared object, persisted as one JSON text.
// Every module reads `state`; only the named updates below change it, each
// ending in a save. Stored data is repaired once, when it is loaded, so
// readers take the shape as given.
import PHRASES from './data/spoken.js';

export const PRAYERS = ['fajr', 'sunrise', 'dhuhr', 'asr', 'maghrib', 'isha'];

// The choices of "remind me N minutes before" a prayer; 0 is off.
export const REMIND_STEPS = [0, 5, 10, 15, 20, 30, 45, 60];

export const SOUND_IDS = [
  'silent', 'chime', 'takbeer',
  'adhan-talwa', 'adhan-dorano', 'adhan-kemira', 'adhan-pirano', 'adhan-ostra',
  'adhan-haram-makki', 'adhan-haram-nabawi',
];

// The interface's text size, as a share of the browser's own.
export const TEXT_SIZES = [0.9, 1, 1.1, 1.2, 1.3, 1.4, 1.5];

const KEY = 'farsel_v2';
const SAVE_DELAY = 120;
const THEMES = ['system', 'light', 'dark'];
// Keys of the previous generation that a reset clears as well.
const OLD_PREFIXES = ['farsel_legacy_', 'aladhan_cache_'];
const OLD_KEYS = [KEY, 'adhkar_custom_counts'];

const RECORDING = /^[a-z]+(-[a-z]+)*\/r[1-5]$/;
const isObj = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const isCode = (c) => typeof c === 'string' && /^[A-Z]{3}$/.test(c);
const perPrayer = (fn) => Object.fromEntries(PRAYERS.map((p) => [p, fn(p)]));
const defaultSound = (p) => (p === 'sunrise' ? 'silent' : 'adhan-talwa');

export function defaults() {
  return {
    lang: null,
    theme: 'system',
    hour12: 'auto',
    location: null,
    method: 'auto',
    madhab: 'auto',
    offsets: perPrayer(() => 0),
    hijriAdjust: 0,         // days, -2..+2, for places that follow a local sighting
    hijriMaghrib: false,    // the Hijri date turns at maghrib rather than midnight
    imsak: 10,              // minutes before fajr, 0..20
    remindBefore: perPrayer(() => 0),  // minutes before each prayer, one of REMIND_STEPS; 0 is off
    sounds: perPrayer(defaultSound),
    haptics: true,
    textSize: 1,
    fontQuran: 1,
    fontDhikr: 1,
    // The reader's display choice ("ar", "meaning", "translit", "all");
    // null follows the interface language.
    quranShow: null,
    // The recording the reader plays, "slug/id" of the recitation catalogue;
    // empty for the catalogue's first.
    quranReciter: '',
    // Transliteration and meaning under the adhkar; null follows the language.
    dhikrMeanings: null,
    onboarded: false,
    mushaf: { surah: 1, ayah: 1 },
    khatmah: { done: [], dates: {}, total: 0 },
    dhikr: { date: '', counts: {} },
    reminders: null,
    spoken: spokenSettings(null),
    // Under the desktop host: the host keeps sounding the adhan once the
    // window is closed, and starts at sign-in (only with the first on).
    background: false,
    startAtSignIn: false,
    backgroundAsked: false, // the home view's one-time offer was answered
    fired: {},
  };
}

// ---- spoken remembrance: the defaults and the rules of its settings ----

const SPOKEN_IDS = new Set(PHRASES.map((p) => p.id));
const SPOKEN_RATES = [0.8, 0.9, 1.05];
const HHMM = /^\d\d:\d\d$/;
const DEFAULT_SPOKEN_IDS = ['salawat_sayyidina', 'tahlil_rasul', 'subhan_bihamdihi', 'baqiyat', 'istighfar', 'hawqala'];
const SPOKEN = {
  on: false, every: 15, from: '07:00', to: '23:00', ids: DEFAULT_SPOKEN_IDS, order: 'seq',
  voice: '', rate: 0.9, chime: true, i: 0, last: 0,
};

// The spoken settings a stored value stands for: every field present and valid.
export function spokenSettings(stored) {
  const s = isObj(stored) ? { ...stored } : {};
  for (const [k, v] of Object.entries(SPOKEN)) {
    if (!(k in s)) s[k] = Array.isArray(v) ? [...v] : v;
  }
  s.ids = Array.isArray(s.ids) ? s.ids.filter((id) => SPOKEN_IDS.has(id)) : [...DEFAULT_SPOKEN_IDS];
  const every = Number(s.every);
  s.every = !Number.isFinite(every) || every === 0 ? SPOKEN.every : Math.min(720, Math.max(1, Math.round(every)));
  if (typeof s.from !== 'string' || !HHMM.test(s.from)) s.from = SPOKEN.from;
  if (typeof s.to !== 'string' || !HHMM.test(s.to)) s.to = SPOKEN.to;
  if (!SPOKEN_RATES.includes(s.rate)) s.rate = SPOKEN.rate;
  if (s.order !== 'rand') s.order = 'seq';
  if (typeof s.voice !== 'string') s.voice = '';
  // A broken position or instant would stop the sequence or the count for good.
  if (!Number.isInteger(s.i) || s.i < 0) s.i = 0;
  if (!Number.isFinite(s.last) || s.last < 0) s.last = 0;
  return s;
}

// ---- currency: completed on first use, since the base follows the place
// known then ----

export function fxSettings(stored, home) {
  const c = isObj(stored) ? { ...stored } : {};
  if (!isCode(c.base)) c.base = home;
  if (Array.isArray(c.list)) c.list = c.list.filter(isCode);
  else c.list = null;
  if (!isCode(c.from)) c.from = c.base === 'USD' ? 'EUR' : 'USD';
  if (!isCode(c.to)) c.to = c.base;
  if (typeof c.amount !== 'number' || !Number.isFinite(c.amount) || c.amount < 0) c.amount = 100;
  return c;
}

const khatmahOf = (k) => ({
  // Duplicates would count one juz twice in the progress.
  done: [...new Set((Array.isArray(k.done) ? k.done : []).filter((n) => Number.isInteger(n) && n >= 1 && n <= 30))],
  dates: isObj(k.dates) ? k.dates : {},
  total: Number.isInteger(k.total) && k.total >= 0 ? k.total : 0,
});

// localStorage itself may be missing or throw on access (blocked storage).
function storage() {
  try { return globalThis.localStorage || null; } catch { return null; }
}

function readJSON(key) {
  try {
    const text = storage()?.getItem(key);
    return text == null ? undefined : JSON.parse(text);
  } catch {
    return undefined;
  }
}

function merge(stored) {
  const rec = { ...defaults(), ...stored };
  const base = defaults();
  for (const f of ['offsets', 'sounds', 'remindBefore', 'mushaf', 'khatmah', 'dhikr']) {
    // A stored value that is not an object would break every reader of the field.
    rec[f] = isObj(stored[f]) ? { ...base[f], ...stored[f] } : base[f];
  }
  rec.fired = isObj(stored.fired) ? stored.fired : {};
  const within = (v, lo, hi) => Number.isInteger(v) && v >= lo && v <= hi;
  if (!within(rec.hijriAdjust, -2, 2)) rec.hijriAdjust = base.hijriAdjust;
  if (typeof rec.hijriMaghrib !== 'boolean') rec.hijriMaghrib = base.hijriMaghrib;
  if (!within(rec.imsak, 0, 20)) rec.imsak = base.imsak;
  if (!TEXT_SIZES.includes(rec.textSize)) rec.textSize = base.textSize;
  for (const p of PRAYERS) {
    if (!SOUND_IDS.includes(rec.sounds[p])) rec.sounds[p] = base.sounds[p];
    if (!REMIND_STEPS.includes(rec.remindBefore[p])) rec.remindBefore[p] = 0;
  }
  rec.khatmah = khatmahOf(rec.khatmah);
  if (!isObj(rec.dhikr.counts)) rec.dhikr = base.dhikr;
  if (typeof rec.dhikr.date !== 'string') rec.dhikr.date = '';
  if (rec.reminders !== null && !Array.isArray(rec.reminders)) rec.reminders = null;
  rec.spoken = spokenSettings(rec.spoken);
  if (typeof rec.quranReciter !== 'string' || !RECORDING.test(rec.quranReciter)) rec.quranReciter = '';
  for (const f of ['background', 'startAtSignIn', 'backgroundAsked']) {
    if (typeof rec[f] !== 'boolean') rec[f] = false;
  }
  // Starting at sign-in is only for a host that keeps running.
  if (!rec.background) rec.startAtSignIn = false;
  return rec;
}

function carryOver(rec) {
  const old = readJSON('farsel_legacy_settings');
  if (isObj(old)) {
    rec.lang = 'ar';
    if (THEMES.includes(old.theme)) rec.theme = old.theme;
    if (old.madhab === 'hanafi') rec.madhab = 'hanafi';
    const loc = old.location;
    if (isObj(loc) && Number.isFinite(loc.latitude) && Number.isFinite(loc.longitude) &&
        Math.abs(loc.latitude) <= 90 && Math.abs(loc.longitude) <= 180) {
      rec.location = {
        name: loc.city == null ? '' : String(loc.city),
        cc: '',
        lat: loc.latitude,
        lon: loc.longitude,
        tz: '',
        source: 'old',
      };
    }
    if (isObj(old.prayerOffsets)) {
      for (const p of PRAYERS) {
        const v = old.prayerOffsets[p];
        // Math.round takes halves upwards, also for negative values.
        if (Number.isFinite(v)) rec.offsets[p] = Math.min(60, Math.max(-60, Math.round(v)));
      }
    }
    if (isObj(old.prayerSounds)) {
      for (const p of PRAYERS) {
        const v = old.prayerSounds[p];
        if (v === 'adhan') rec.sounds[p] = 'adhan-talwa';
        else if (v === 'adhan-lunor') rec.sounds[p] = 'adhan-haram-makki';
        else if (SOUND_IDS.includes(v)) rec.sounds[p] = v;
      }
    }
    if (old.hapticsEnabled === false) rec.haptics = false;
  }

  const rems = readJSON('farsel_legacy_reminders');
  if (Array.isArray(rems)) {
    rec.reminders = rems.filter((r) => isObj(r) && typeof r.id === 'string' && typeof r.title === 'string');
  }

  const m = readJSON('farsel_legacy_mushaf');
  if (isObj(m) && Number.isInteger(m.surah) && m.surah >= 1 && m.surah <= 114) {
    rec.mushaf = { surah: m.surah, ayah: Number.isInteger(m.ayah) && m.ayah > 0 ? m.ayah : 1 };
  }

  const w = readJSON('farsel_legacy_daily_wird_progress');
  if (isObj(w) && Array.isArray(w.completedJuz)) {
    // Duplicates would count one juz twice in the progress.
    rec.khatmah.done = [...new Set(w.completedJuz.filter((j) => Number.isInteger(j) && j >= 1 && j <= 30))];
    if (isObj(w.completionDates)) rec.khatmah.dates = w.completionDates;
    if (Number.isInteger(w.totalKhatmahs) && w.totalKhatmahs >= 0) rec.khatmah.total = w.totalKhatmahs;
  }
  return rec;
}

function load() {
  const stored = readJSON(KEY);
  return isObj(stored) ? merge(stored) : carryOver(defaults());
}

// Loading never writes back; the boot sequence saves once.
export const state = load();

let timer = null;
let erased = false;  // after resetAll(): nothing is written again before the reload

function write() {
  timer = null;
  if (erased) return;
  try { storage()?.setItem(KEY, JSON.stringify(state)); } catch { /* full or blocked: keep going */ }
  try { globalThis.dispatchEvent?.(new Event('farsel-save')); } catch { /* no window */ }
}

// A burst of changes costs one write, 120 ms after the last call.
export function save() {
  try {
    if (timer !== null) clearTimeout(timer);
    timer = setTimeout(write, SAVE_DELAY);
  } catch { /* never throws */ }
}

export function resetAll() {
  // A save still pending, or one made while the page reloads, would bring
  // the erased record back.
  erased = true;
  clearTimeout(timer);
  timer = null;
  const ls = storage();
  if (!ls) return;
  try {
    // Collect first: removing while walking shifts the indices.
    const keys = [];
    for (let i = 0; i < ls.length; i++) keys.push(ls.key(i));
    for (const k of keys) {
      if (typeof k !== 'string') continue;
      if (OLD_KEYS.includes(k) || OLD_PREFIXES.some((p) => k.startsWith(p))) ls.removeItem(k);
    }
  } catch { /* storage gone: stop quietly */ }
}

const pad = (n, w = 2) => String(n).padStart(w, '0');

// Local calendar date of a moment (a Date or milliseconds), as 2026-03-07.
export function todayKey(at) {
  const d = at === undefined ? new Date() : new Date(at);
  return `${pad(d.getFullYear(), 4)}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

// Calls an operation of the Android wrapper's bridge when it offers it.
// Returns its result, or undefined when absent or failing; never throws.
export function bridge(op, ...args) {
  try {
    const a = (globalThis.window ?? globalThis).Android;
    if (a && typeof a[op] === 'function') return a[op](...args);
  } catch { /* the wrapper's failure is not ours */ }
  return undefined;
}

export function hasBridge(op) {
  try {
    const a = (globalThis.window ?? globalThis).Android;
    return !!a && typeof a[op] === 'function';
  } catch {
    return false;
  }
}

// ---- the named updates: the only code that changes the record ----

const OFFSET_MAX = 60;
const MAX_FIRED = 60;

function put(field, value) {
  state[field] = value;
  save();
}

export const rememberLang = (code) => put('lang', code);
export const setTheme = (v) => put('theme', v);
export const setHaptics = (on) => put('haptics', !!on);
export function setTextSize(v) {
  if (TEXT_SIZES.includes(v)) put('textSize', v);
}
export const setOnboarded = () => put('onboarded', true);
export const setLocation = (loc) => put('location', loc);

// The calculation sheet's choices.
const CALC_FIELDS = ['method', 'madhab', 'hour12', 'hijriAdjust', 'hijriMaghrib', 'imsak'];
export function setCalc(field, value) {
  if (CALC_FIELDS.includes(field)) put(field, value);
}

// Names the stored place anew (a language change renames a preset city).
export function renameLocation(name) {
  if (!state.location) return;
  put('location', { ...state.location, name });
}

// Fills in the country and zone of a place stored without them.
export function completeLocation(cc, tz) {
  if (!state.location) return;
  put('location', { ...state.location, cc, tz });
}

export function offsetOf(p) {
  const v = Number(state.offsets[p]);
  return Number.isFinite(v) ? v : 0;
}

// One step of a prayer's minute offset, held within an hour either way.
export function stepOffset(p, step) {
  const next = Math.max(-OFFSET_MAX, Math.min(OFFSET_MAX, offsetOf(p) + step));
  put('offsets', { ...state.offsets, [p]: next });
  return next;
}

export function setSound(prayers, id) {
  if (!SOUND_IDS.includes(id)) return;
  const sounds = { ...state.sounds };
  for (const p of prayers) sounds[p] = id;
  put('sounds', sounds);
}

export function setRemindBefore(prayer, minutes) {
  if (!PRAYERS.includes(prayer) || !REMIND_STEPS.includes(minutes)) return;
  put('remindBefore', { ...state.remindBefore, [prayer]: minutes });
}

export const setFontQuran = (f) => put('fontQuran', f);
export const setFontDhikr = (f) => put('fontDhikr', f);
export const setQuranShow = (v) => put('quranShow', v);
export const setQuranReciter = (key) => { if (RECORDING.test(key)) put('quranReciter', key); };
export const setDhikrMeanings = (on) => put('dhikrMeanings', !!on);
export const setMushaf = (surah, ayah) => put('mushaf', { surah, ayah });

// Marks a juz as read on `day`, or unmarks it. True when the mark completed
// the whole Quran, which counts one more completed reading.
export function toggleJuz(n, day) {
  const k = state.khatmah;
  const done = k.done.filter((j) => j !== n);
  const dates = { ...k.dates };
  let total = k.total;
  let completed = false;
  if (done.length === k.done.length) {
    done.push(n);
    dates[n] = day;
    if (done.length === 30) {
      total += 1;
      completed = true;
    }
  } else {
    delete dates[n];
  }
  put('khatmah', { done, dates, total });
  return completed;
}

// A new reading starts: the marks go, the count of completed readings stays.
export const clearJuz = () => put('khatmah', { ...state.khatmah, done: [], dates: {} });

// The adhkar counters of `day`: yesterday's count nothing.
export const dhikrCounts = (day) => (state.dhikr.date === day ? state.dhikr.counts : {});

// Showing the counters on a new day stores them afresh, so yesterday's are gone.
export function startDhikrDay(day) {
  if (state.dhikr.date !== day) put('dhikr', { date: day, counts: {} });
}

export function countDhikr(id, day) {
  const counts = { ...dhikrCounts(day) };
  counts[id] = (Number.isInteger(counts[id]) && counts[id] > 0 ? counts[id] : 0) + 1;
  put('dhikr', { date: day, counts });
  return counts[id];
}

export function clearDhikr(ids, day) {
  const counts = { ...dhikrCounts(day) };
  for (const id of ids) delete counts[id];
  put('dhikr', { date: day, counts });
}

// Until the reminders are first shown the list is empty of meaning (null):
// seeing them is what turns the defaults on.
export function adoptReminders(list) {
  if (!Array.isArray(state.reminders)) put('reminders', list);
}

export const addReminder = (r) => put('reminders', [...(state.reminders || []), r]);
export const deleteReminder = (id) => put('reminders', (state.reminders || []).filter((r) => r?.id !== id));

export function enableReminder(id, on) {
  put('reminders', (state.reminders || []).map((r) => (r?.id === id ? { ...r, isEnabled: on } : r)));
}

// Keeping the adhan with the window closed; without it the host has no
// reason to start at sign-in, so that choice goes too. A choice made in the
// settings answers the home view's offer as well.
export function setBackground(on) {
  state.background = !!on;
  if (!on) state.startAtSignIn = false;
  state.backgroundAsked = true;
  save();
}

export function setStartAtSignIn(on) {
  if (state.background) put('startAtSignIn', !!on);
}

// The home view's offer, answered once for good: "not now" changes nothing else.
export function answerBackgroundOffer(on) {
  if (on) setBackground(true);
  else put('backgroundAsked', true);
}

export const setSpoken = (patch) => put('spoken', { ...state.spoken, ...patch });

// Completes the currency settings once, with the base the place suggests.
export function completeFx(home) {
  state.fx = fxSettings(state.fx, home);
  return state.fx;
}

export const setFx = (patch) => put('fx', { ...state.fx, ...patch });

// Records when an alert last fired. Keys keep the order they were first
// added in, so trimming drops the oldest alerts first.
export function markFired(key, value) {
  const f = state.fired;
  f[key] = value;
  const keys = Object.keys(f);
  for (let i = 0; i < keys.length - MAX_FIRED; i++) delete f[keys[i]];
  save();
}
