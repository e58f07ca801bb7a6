// Localization: the language table, dictionary loading with English as the
// fallback, the lookup t() and the date, time and number formatters.
import { state, bridge, rememberLang } from './store.js';

export const LANGS = [
  { code: 'ar', name: 'العربية', dir: 'rtl' },
  { code: 'en', name: 'English', dir: 'ltr' },
  { code: 'fr', name: 'Français', dir: 'ltr' },
  { code: 'es', name: 'Español', dir: 'ltr' },
  { code: 'de', name: 'Deutsch', dir: 'ltr' },
  { code: 'pt', name: 'Português', dir: 'ltr' },
  { code: 'ru', name: 'Русский', dir: 'ltr' },
  { code: 'tr', name: 'Türkçe', dir: 'ltr' },
  { code: 'fa', name: 'فارسی', dir: 'rtl' },
  { code: 'ur', name: 'اردو', dir: 'rtl' },
  { code: 'hi', name: 'हिन्दी', dir: 'ltr' },
  { code: 'bn', name: 'বাংলা', dir: 'ltr' },
  { code: 'id', name: 'Bahasa Indonesia', dir: 'ltr' },
  { code: 'zh', name: '简体中文', dir: 'ltr' },
  { code: 'ja', name: '日本語', dir: 'ltr' },
  { code: 'ko', name: '한국어', dir: 'ltr' },
  { code: 'vi', name: 'Tiếng Việt', dir: 'ltr' },
  { code: 'ta', name: 'தமிழ்', dir: 'ltr' },
  { code: 'sw', name: 'Kiswahili', dir: 'ltr' },
  { code: 'ha', name: 'Hausa', dir: 'ltr' },
];

const CODES = LANGS.map((l) => l.code);
const LOCALE_MAP = { zh: 'zh-Hans', ar: 'ar', fa: 'fa', ur: 'ur' };

let active = {};          // dictionary of the active language
let fallback = {};        // English
let activated = false;    // a dictionary has been made active on this page
let current = null;       // code of the active dictionary
let seq = 0;              // the latest setLang call wins over slower earlier ones
const dicts = new Map();  // code -> promise of its dictionary; a failed load is forgotten
const bases = new Map();  // wanted locale -> supported base locale
const formatters = new Map();

const own = (o, k) => Object.prototype.hasOwnProperty.call(o, k);
const isObj = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

export function detectLang() {
  let prefs = ['en'];
  try {
    const nav = globalThis.navigator;
    if (nav?.languages?.length) prefs = [...nav.languages];
    else if (nav?.language) prefs = [nav.language];
  } catch { /* no navigator: English */ }
  for (const p of prefs) {
    const base = String(p).toLowerCase().split('-')[0];
    if (CODES.includes(base)) return base;
    if (base === 'ms') return 'id'; // Malay readers are closest to Indonesian
  }
  return 'en';
}

async function fetchDict(code) {
  const res = await fetch(new URL(`../i18n/${code}.json`, import.meta.url));
  if (!res || !res.ok) throw new Error(`lang ${code}`);
  const d = await res.json();
  // Anything but a flat object would break every lookup.
  if (!isObj(d)) throw new Error(`lang ${code}`);
  return d;
}

// One request per dictionary, also for callers asking at the same time.
function loadDict(code) {
  if (!dicts.has(code)) {
    const p = fetchDict(code);
    dicts.set(code, p);
    p.catch(() => { if (dicts.get(code) === p) dicts.delete(code); });
  }
  return dicts.get(code);
}

function applyDir(code) {
  try {
    const doc = globalThis.document;
    const root = doc?.documentElement;
    if (!root) return;
    root.setAttribute('lang', code);
    root.setAttribute('dir', LANGS.find((l) => l.code === code)?.dir || 'ltr');
    doc.title = t('app.name');
  } catch { /* no document */ }
}

export async function setLang(code) {
  if (!CODES.includes(code)) code = 'en';
  const mine = ++seq;
  // Both requests go out together; the answers are taken in the same order.
  const en = loadDict('en');
  const wanted = loadDict(code);
  wanted.catch(() => {}); // looked at below, after English
  try { fallback = await en; } catch { /* keep the previous fallback */ }
  let dict;
  try {
    dict = await wanted;
  } catch {
    if (mine !== seq) return current ?? 'en';
    if (activated) return current; // offline switch: nothing changes
    // First activation failed: run in English for this page, keep the stored choice.
    active = fallback;
    activated = true;
    current = 'en';
    applyDir('en');
    return 'en';
  }
  if (mine !== seq) return current ?? code;
  active = dict;
  activated = true;
  current = code;
  rememberLang(code);
  applyDir(code);
  bridge('setLang', code);
  return code;
}

const text = (d, key) => (own(d, key) && typeof d[key] === 'string' && d[key] !== '' ? d[key] : null);

export function t(key, vars) {
  const s = text(active, key) ?? text(fallback, key) ?? String(key);
  if (!vars) return s;
  // One pass, so a value that itself holds "{name}" is not substituted again.
  return s.replace(/\{([^{}]+)\}/g, (m, name) =>
    own(vars, name) && vars[name] != null ? String(vars[name]) : m);
}

export function lang() {
  let attr = null;
  try { attr = globalThis.document?.documentElement?.getAttribute('lang') || null; } catch { /* no document */ }
  return attr || state.lang || 'en';
}

export function isRTL() {
  return LANGS.find((l) => l.code === lang())?.dir === 'rtl';
}

function wanted() {
  const code = lang();
  return LOCALE_MAP[code] || code;
}

function baseLocale() {
  const w = wanted();
  if (bases.has(w)) return bases.get(w);
  let base = 'en';
  try {
    if (Intl.DateTimeFormat.supportedLocalesOf(w).length) base = w;
  } catch { /* malformed tag */ }
  bases.set(w, base);
  return base;
}

// Latin digits in every language.
export function locale() {
  return `${baseLocale()}-u-nu-latn`;
}

function dtf(loc, opts) {
  const key = loc + JSON.stringify(opts);
  let f = formatters.get(key);
  if (!f) {
    f = new Intl.DateTimeFormat(loc, opts);
    formatters.set(key, f);
  }
  return f;
}

const asDate = (d) => (d instanceof Date ? d : new Date(d));

// Urdu's a.m. and p.m. are the Latin "AM" and "PM", which a right-to-left
// line tears away from the hour ("PM 4:58"); its own words for the time of
// day (morning, noon, afternoon, evening, night) keep the time one unit.
const DAY_PERIOD = { ur: { dayPeriod: 'short' } };

function hourOpts(loc) {
  const h = state.hour12;
  const period = DAY_PERIOD[lang()] || {};
  if (h === '12') return { hour12: true, ...period };
  if (h === '24') return { hourCycle: 'h23' };
  try {
    const cycle = dtf(loc, { hour: 'numeric' }).resolvedOptions().hourCycle;
    if (cycle) return cycle === 'h23' || cycle === 'h24' ? {} : period;
  } catch { /* fall through */ }
  return { hourCycle: 'h23' };
}

export function fmtTime(date, tz) {
  const d = asDate(date);
  const loc = locale();
  const opts = { hour: 'numeric', minute: '2-digit', ...hourOpts(loc) };
  try {
    return dtf(loc, tz ? { ...opts, timeZone: tz } : opts).format(d);
  } catch { /* unknown zone: the device's */ }
  try {
    return dtf(loc, opts).format(d);
  } catch {
    return d.toTimeString().slice(0, 5);
  }
}

// A moment as a medium date and a short time ("Mar 7, 2026, 11:15 AM"), in
// the device's zone. Where the language names its times of day (Urdu) the
// parts are asked for one by one, as the styles cannot carry that choice.
export function fmtStamp(date) {
  const d = asDate(date);
  const loc = locale();
  const hour = hourOpts(loc);
  const opts = hour.dayPeriod
    ? { year: 'numeric', month: 'short', day: 'numeric', hour: 'numeric', minute: '2-digit', ...hour }
    : { dateStyle: 'medium', timeStyle: 'short', ...hour };
  try {
    return dtf(loc, opts).format(d);
  } catch {
    return d.toISOString().slice(0, 16).replace('T', ' ');
  }
}

export function fmtDate(date, tz) {
  const d = asDate(date);
  const opts = { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric' };
  try {
    return dtf(locale(), tz ? { ...opts, timeZone: tz } : opts).format(d);
  } catch {
    return d.toDateString();
  }
}

export function fmtHijri(date, tz, opts = { day: 'numeric', month: 'long', year: 'numeric' }) {
  try {
    const f = dtf(`${baseLocale()}-u-ca-islamic-umalqura-nu-latn`, tz ? { ...opts, timeZone: tz } : opts);
    // A platform without the calendar quietly gives a Gregorian date instead.
    if (f.resolvedOptions().calendar !== 'islamic-umalqura') return '';
    return f.format(asDate(date));
  } catch {
    return '';
  }
}

export function fmtNum(n) {
  try {
    const loc = locale();
    let f = formatters.get(`num:${loc}`);
    if (!f) {
      f = new Intl.NumberFormat(loc);
      formatters.set(`num:${loc}`, f);
    }
    return f.format(n);
  } catch {
    return String(n);
  }
}

// A location as one line: the place's name (or "My location") and, when it
// says something more, the country, after the language's own comma.
export function placeText(loc) {
  const name = loc?.name || t('loc.current');
  const country = countryName(loc?.cc);
  if (!country || country === name) return name;
  return name + (['ar', 'fa', 'ur'].includes(lang()) ? '، ' : ', ') + country;
}

export function countryName(cc) {
  if (!cc) return '';
  try {
    const w = wanted();
    let loc = 'en';
    try { if (Intl.DisplayNames.supportedLocalesOf(w).length) loc = w; } catch { /* English */ }
    const name = new Intl.DisplayNames([loc], { type: 'region' }).of(String(cc));
    return name || String(cc);
  } catch {
    return String(cc);
  }
}

const pad2 = (n) => String(n).padStart(2, '0');

export function fmtCountdown(ms) {
  const s = Number.isFinite(ms) && ms > 0 ? Math.floor(ms / 1000) : 0;
  return `${pad2(Math.floor(s / 3600))}:${pad2(Math.floor(s / 60) % 60)}:${pad2(s % 60)}`;
}
