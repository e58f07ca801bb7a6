// The settings record: one shared object, persisted as one JSON text.
// Every module imports `state`, changes fields in place and calls save().

export const PRAYERS = ['fajr', 'sunrise', 'dhuhr', 'asr', 'maghrib', 'isha'];

export const SOUND_IDS = [
  'silent', 'chime', 'takbeer',
  'adhan-talwa', 'adhan-dorano', 'adhan-kemira', 'adhan-pirano', 'adhan-ostra',
  'adhan-haram-makki', 'adhan-haram-nabawi',
];

const KEY = 'farsel_v2';
const SAVE_DELAY = 120;
const THEMES = ['system', 'light', 'dark'];
// Keys of the previous generation that a reset clears as well.
const OLD_PREFIXES = ['farsel_legacy_', 'aladhan_cache_'];
const OLD_KEYS = [KEY, 'adhkar_custom_counts'];

const isObj = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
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
    sounds: perPrayer(defaultSound),
    haptics: true,
    fontQuran: 1,
    fontDhikr: 1,
    // The reader's display choice ("ar", "meaning", "translit", "all");
    // null follows the interface language.
    quranShow: null,
    onboarded: false,
    mushaf: { surah: 1, ayah: 1 },
    khatmah: { done: [], dates: {}, total: 0 },
    dhikr: { date: '', counts: {} },
    reminders: null,
    spoken: null,
    fired: {},
  };
}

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
  for (const f of ['offsets', 'sounds', 'mushaf', 'khatmah', 'dhikr']) {
    // A stored value that is not an object would break every reader of the field.
    rec[f] = isObj(stored[f]) ? { ...base[f], ...stored[f] } : base[f];
  }
  rec.fired = isObj(stored.fired) ? stored.fired : {};
  const within = (v, lo, hi) => Number.isInteger(v) && v >= lo && v <= hi;
  if (!within(rec.hijriAdjust, -2, 2)) rec.hijriAdjust = base.hijriAdjust;
  if (typeof rec.hijriMaghrib !== 'boolean') rec.hijriMaghrib = base.hijriMaghrib;
  if (!within(rec.imsak, 0, 20)) rec.imsak = base.imsak;
  for (const p of PRAYERS) {
    if (!SOUND_IDS.includes(rec.sounds[p])) rec.sounds[p] = base.sounds[p];
  }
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
