// Language, numbers, labels and search folding of the audio page. No DOM
// here, so it can be tested on its own.

// Where the page keeps its choices, marks and language.
export const STORE_KEY = 'quran-audio-library:v1';
export const HAFS = 'حفص عن عاصم';

// The page languages in selector order: code, own name, direction.
export const LANGS = [
  ['ar', 'العربية', 'rtl'], ['en', 'English', 'ltr'], ['fr', 'Français', 'ltr'], ['es', 'Español', 'ltr'],
  ['de', 'Deutsch', 'ltr'], ['pt', 'Português', 'ltr'], ['ru', 'Русский', 'ltr'], ['tr', 'Türkçe', 'ltr'],
  ['fa', 'فارسی', 'rtl'], ['ur', 'اردو', 'rtl'], ['hi', 'हिन्दी', 'ltr'], ['bn', 'বাংলা', 'ltr'],
  ['id', 'Bahasa Indonesia', 'ltr'], ['zh', '中文', 'ltr'], ['ja', '日本語', 'ltr'], ['ko', '한국어', 'ltr'],
  ['vi', 'Tiếng Việt', 'ltr'], ['ta', 'தமிழ்', 'ltr'], ['sw', 'Kiswahili', 'ltr'], ['ha', 'Hausa', 'ltr'],
];
const RW_KEY = { 'حفص عن عاصم': 'rw_hafs', 'ورش عن نافع': 'rw_warsh', 'قالون عن نافع': 'rw_qalun', 'الدوري عن أبي عمرو': 'rw_duri', 'شعبة عن عاصم': 'rw_shubah' };
const TY_KEY = { 'مرتل': 'ty_murattal', 'مجود': 'ty_mujawwad', 'معلّم': 'ty_muallim', 'تلاوة مميزة': 'ty_special' };

// Folds a name or query for searching: case, marks, hamza seats, ta marbuta,
// alef maqsura, tatweel, Arabic-Indic digits and word separators.
export function norm(s) {
  return String(s ?? '').toLowerCase().normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/[\u064b-\u0652\u0670\u0640\u0653-\u0655]/g, '')
    .replace(/[أإآٱ]/g, 'ا').replace(/ة/g, 'ه').replace(/ى/g, 'ي')
    .replace(/[٠-٩]/g, d => String(d.charCodeAt(0) - 0x660))
    .replace(/[-'\u2019\u2018`\s]+/g, ' ')
    .trim();
}

// Arabic-Indic digits for Arabic only; Persian and Urdu keep Latin digits.
// `latin` keeps Latin digits in Arabic too, as the app around the page does.
export function digits(n, lang, latin = false) {
  const s = String(n);
  return lang === 'ar' && !latin ? s.replace(/[0-9]/g, d => '٠١٢٣٤٥٦٧٨٩'[d]) : s;
}

export function fill(text, vars) {
  let out = String(text);
  for (const [k, v] of Object.entries(vars || {})) out = out.split(`{${k}}`).join(String(v));
  return out;
}

// Dictionary lookup: the language, then English, then the key itself.
export function translate(dict, lang, key, vars) {
  const text = dict[lang]?.[key] ?? dict.en?.[key] ?? key;
  return fill(text, vars);
}

// "7 verses"; in Arabic the plural noun up to ten, the singular above.
export function ayatText(dict, lang, n, latin = false) {
  if (lang === 'ar') return `${digits(n, lang, latin)} ${n > 10 ? 'آية' : 'آيات'}`;
  return translate(dict, lang, 'ayat', { n: digits(n, lang, latin) });
}

// "3 recordings"; in Arabic the dual word for two.
export function mushafsText(dict, lang, n, latin = false) {
  if (lang === 'ar') {
    if (n === 2) return 'مصحفان';
    return `${digits(n, lang, latin)} ${n > 10 ? 'مصحفًا' : 'مصاحف'}`;
  }
  return translate(dict, lang, 'n_mushafs', { n: digits(n, lang, latin) });
}

// The page language: parameter, saved choice, browser languages (Malay
// reads as Indonesian), English.
export function chooseLang(dict, param, saved, browserLangs) {
  const has = c => typeof c === 'string' && Object.hasOwn(dict, c);
  const p = String(param || '').toLowerCase();
  if (has(p)) return p;
  if (has(saved)) return saved;
  for (const tag of browserLangs || []) {
    let base = String(tag).toLowerCase().split('-')[0];
    if (base === 'ms') base = 'id';
    if (has(base)) return base;
  }
  return 'en';
}

export function recordingLabel(m, tr) {
  if (!m.rw) return tr(m.ty === 'مجود' ? 'm_mujawwad' : 'm_muallim');
  return `${tr(RW_KEY[m.rw] || 'rw_hafs')} · ${tr(TY_KEY[m.ty] || 'ty_murattal')}`;
}

// The style chip a recording falls under; "other" shows only under "All".
export function kindOf(m) {
  if (m.ty === 'مجود') return 'mujawwad';
  if (m.rw && m.rw !== HAFS) return 'riwayat';
  if (m.ty === 'مرتل') return 'murattal';
  return 'other';
}

// The system a whole-recording download is prepared for, until the user picks.
export function guessOs(ua, touchPoints) {
  if (/Android|iPhone|iPad|iPod/i.test(ua)) return 'phone';
  if (/Macintosh|Mac OS X/i.test(ua)) return touchPoints > 1 ? 'phone' : 'mac';
  return 'win';
}

// File names ("1-Read-me.html", "2-Download-Quran.bat", "001.mp3") read
// left to right and stay whole inside right-to-left text: the text is
// escaped and each name is wrapped in a left-to-right isolate.
const FILE_NAME = /[A-Za-z0-9][A-Za-z0-9_-]*\.(?:bat|command|html|txt|mp3|zip)\b|\.mp3\b/g;
export function fileNamesHtml(text) {
  return esc(text).replace(FILE_NAME, m => `<bdi dir="ltr" class="fname">${m}</bdi>`);
}

// The stored "opened" record: recording key -> surah numbers opened. A
// member that is not a list of surah numbers is unreadable data and is
// dropped on its own; the rest is kept.
export function openedRecord(v) {
  const out = {};
  if (!v || typeof v !== 'object' || Array.isArray(v)) return out;
  for (const [key, list] of Object.entries(v)) {
    if (Array.isArray(list)) out[key] = list.filter(n => Number.isInteger(n) && n >= 1 && n <= 114);
  }
  return out;
}

export function surahFile(n) {
  return `${String(n).padStart(3, '0')}.mp3`;
}

export function esc(s) {
  return String(s ?? '').replace(/[&<>"']/g, c => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]);
}

// The folder a whole recording is saved into: safe on every system and in
// the download scripts (only letters, digits, space and . , _ -).
export function folderName(latinName, labelEn) {
  const s = `${latinName} - ${String(labelEn).replace(/ · /g, ' - ')}`
    .replace(/['`\u2018\u2019]/g, '')
    .replace(/[^A-Za-z0-9 .,_-]+/g, ' ')
    .replace(/ {2,}/g, ' ')
    .replace(/^[ .]+|[ .]+$/g, '')
    .slice(0, 90)
    .replace(/[ .]+$/, '');
  // A name with no letter or digit left (an Arabic-only name, say) is no name.
  return /[A-Za-z0-9]/.test(s) ? s : 'Quran MP3';
}

export function archiveName(folder, os) {
  return `Quran-MP3 - ${folder} - ${{ win: 'Windows', mac: 'Mac', phone: 'Phone' }[os]}.zip`;
}
