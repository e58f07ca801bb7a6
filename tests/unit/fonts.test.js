// Every character the app shows is drawn by the face the app's stylesheet
// assigns to its language and script, never by a face that has no glyph for
// it, and no word is set in two typefaces. The faces are read from the app's
// sheets (base.css, then app.css), their files from the payload list, their
// glyphs from the files' character maps.
// Chinese, Japanese and Korean, and a few symbols quoted in help texts, are
// left to the system's fonts on purpose.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { cmapOf, parseRanges, inRanges } from '../../tools/woff2-cmap.mjs';
import { LANGS } from '../../app/src/i18n.js';
import { CITIES } from '../../app/src/data/cities.js';
import SURAHS from '../../app/src/data/surahs.js';
import JUZ from '../../app/src/data/juz.js';
import { BASMALA } from '../../app/src/views/quran.js';
import ADHKAR from '../../app/src/data/adhkar.js';
import PHRASES from '../../app/src/data/spoken.js';

const ROOT = resolve(import.meta.dirname, '../..');
const CSS = ['app/base.css', 'app/app.css'].map((f) => readFileSync(join(ROOT, f), 'utf8')).join('\n');
const EXTRAS = Object.fromEntries(readFileSync(join(ROOT, 'tools/payload-extras.txt'), 'utf8')
  .split('\n').filter((l) => l && !l.startsWith('#')).map((l) => l.split('\t')));

const SYSTEM = [
  [0x1100, 0x11FF], [0x2E80, 0x2FDF], [0x3000, 0x303F], [0x3040, 0x30FF], [0x3130, 0x318F],
  [0x3400, 0x4DBF], [0x4E00, 0x9FFF], [0xAC00, 0xD7AF], [0xF900, 0xFAFF], [0xFF00, 0xFFEF],
  // Arrows, the vertical ellipsis of a browser menu and the play sign.
  [0x2190, 0x21FF], [0x22EE, 0x22EE], [0x25B6, 0x25B6],
];

// The @font-face rules: family, weight, file and declared ranges.
const FACES = [...CSS.matchAll(/@font-face\s*\{([^}]*)\}/g)].map(([, body]) => {
  const get = (prop) => new RegExp(`${prop}:\\s*([^;]+);`).exec(body)?.[1].trim();
  const url = /url\("([^"]+)"\)/.exec(get('src'))?.[1];
  return {
    family: get('font-family').replace(/"/g, ''), weight: Number(get('font-weight').split(' ')[0]), url,
    ranges: parseRanges(get('unicode-range') || 'U+0-10FFFF'),
  };
});

// The custom properties of :root, overridden per page language.
function stack(code) {
  const props = {};
  const blocks = [...CSS.replace(/\/\*[^]*?\*\//g, "").matchAll(/([^{}]+)\{([^{}]*)\}/g)];
  for (const [, sel, body] of blocks) {
    const sels = sel.split(',').map((s) => s.trim());
    if (!sels.includes(':root') && !sels.includes(`:root:lang(${code})`)) continue;
    for (const [, k, v] of body.matchAll(/(--font[\w-]*):\s*([^;]+);/g)) props[k] = v;
  }
  const expand = (v) => v.replace(/var\((--[\w-]+)\)/g, (_, k) => expand(props[k]));
  return (name) => expand(props[name]).split(',').map((f) => f.trim().replace(/"/g, ''));
}

const glyphs = new Map();
const drawn = (face) => {
  if (!glyphs.has(face.url)) glyphs.set(face.url, cmapOf(join(ROOT, EXTRAS[face.url])));
  return glyphs.get(face.url);
};

// The family that draws c at the weight, as the browser picks it: the first
// family in the list with a face whose range holds c; null when it falls
// through to a font the app does not ship.
function familyFor(families, c, weight) {
  for (const family of families) {
    const faces = FACES.filter((f) => f.family === family);
    if (!faces.length) return null;
    // A system face that stands in while a shipped one loads.
    if (faces.every((f) => !f.url)) continue;
    const near = Math.min(...faces.map((f) => Math.abs(f.weight - weight)));
    if (faces.some((f) => Math.abs(f.weight - weight) === near && inRanges(f.ranges, c))) return family;
  }
  return null;
}

const SCRIPTS = ['Latin', 'Arabic', 'Cyrillic', 'Devanagari', 'Bengali', 'Tamil']
  .map((name) => [name, new RegExp(`\\p{Script=${name}}`, 'u')]);
const scriptOf = (ch) => SCRIPTS.find(([, re]) => re.test(ch))?.[0] || null;

// Checks that each character of the texts is drawn by a shipped face, and
// that the letters of each word (a run of one script, marks included) come
// from one family.
function check(texts, families, where) {
  const faults = new Set();
  for (const weight of [400, 700]) {
    for (const text of texts) {
      let script = null;
      let word = '';
      let used = new Set();
      const end = () => {
        if (used.size > 1) faults.add(`${where}: "${word}" mixes ${[...used].join(' and ')}`);
        script = null;
        word = '';
        used = new Set();
      };
      for (const ch of String(text)) {
        const c = ch.codePointAt(0);
        const mark = /\p{M}/u.test(ch);
        const s = mark ? script : /\p{L}/u.test(ch) && scriptOf(ch);
        if (!s || s !== script) end();
        if (inRanges(SYSTEM, c) || /[\s\u200C-\u200F]/.test(ch)) continue;
        const family = familyFor(families, c, weight);
        if (!family) faults.add(`${where}: U+${c.toString(16).toUpperCase()} ${ch} has no shipped face`);
        else if (s) {
          script = s;
          word += ch;
          used.add(family);
        }
      }
      end();
    }
  }
  return [...faults];
}

const strings = (v) => (typeof v === 'string' ? [v] : Object.values(v).flatMap(strings));
const dictionary = (code) => strings(JSON.parse(readFileSync(join(ROOT, 'app/i18n', `${code}.json`), 'utf8')));

// The dates, times, country and currency names and numbers the platform
// writes in a language.
function platformTexts(code) {
  const loc = { zh: 'zh-Hans' }[code] || code;
  const out = [];
  const day = 86400000;
  for (let i = 0; i < 380; i += 3) {
    const d = new Date(Date.UTC(2026, 0, 1) + i * day);
    out.push(new Intl.DateTimeFormat(`${loc}-u-nu-latn`, { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric' }).format(d));
    out.push(new Intl.DateTimeFormat(`${loc}-u-ca-islamic-umalqura-nu-latn`, { day: 'numeric', month: 'long', year: 'numeric' }).format(d));
  }
  for (let h = 0; h < 24; h++) {
    out.push(new Intl.DateTimeFormat(`${loc}-u-nu-latn`, { hour: 'numeric', minute: '2-digit', hour12: true, timeZone: 'UTC' }).format(Date.UTC(2026, 0, 1, h)));
  }
  const regions = new Intl.DisplayNames([loc], { type: 'region' });
  out.push(...new Set(CITIES.map((c) => regions.of(c.cc))));
  // The converter names every currency the rate feeds may list.
  const currencies = new Intl.DisplayNames([loc, 'en'], { type: 'currency' });
  out.push(...Intl.supportedValuesOf('currency').map((c) => currencies.of(c)));
  out.push(new Intl.NumberFormat(`${loc}-u-nu-latn`, { minimumFractionDigits: 2 }).format(-1234567.89));
  return out;
}

test('every face declares only characters its file draws', () => {
  assert.ok(FACES.length > 0);
  const faults = [];
  for (const face of FACES.filter((f) => f.url)) {
    assert.ok(EXTRAS[face.url], `${face.url} is copied into the payload`);
    const have = drawn(face);
    for (const [lo, hi] of face.ranges) {
      for (let c = lo; c <= hi; c++) if (!have.has(c)) faults.push(`${face.url}: U+${c.toString(16).toUpperCase()}`);
    }
  }
  assert.deepEqual(faults.slice(0, 20), []);
});

test('the interface text of every language is drawn by its own faces, one typeface per word', () => {
  const faults = [];
  for (const { code, name } of LANGS) {
    const ui = stack(code)('--font');
    const cities = CITIES.map((c) => (code === 'ar' ? c.ar : c.en));
    const surahs = code === 'ar' ? [] : SURAHS.map((s) => s[2]);
    faults.push(...check([...dictionary(code), ...platformTexts(code), ...cities, ...surahs], ui, code));
    // The language list writes each name in its own language's faces.
    faults.push(...check([name], stack(code)('--font'), `${code} name`));
  }
  assert.deepEqual(faults.slice(0, 30), []);
});

test('the Quran text, the surah and juz names and the verse ornaments are drawn by the Quran face', () => {
  const quran = JSON.parse(readFileSync(join(ROOT, EXTRAS['quran.json']), 'utf8'));
  const texts = [BASMALA, '\uFD3F٠١٢٣٤٥٦٧٨٩\uFD3E', ...SURAHS.map((s) => s[1]), ...JUZ.map((j) => j.name),
    ...quran.flatMap((s) => s.verses.map((v) => v.text))];
  const families = stack('ar')('--font-quran');
  const faults = check(texts, families, 'quran');
  assert.deepEqual(faults.slice(0, 20), []);
  // The whole text comes from the first face, not from a fallback.
  const chars = new Set(texts.join(''));
  assert.deepEqual([...chars].filter((ch) => familyFor(families, ch.codePointAt(0), 400) !== families[0]), []);
});

test('the payload ships the font files of the app stylesheet and the audio page, and no other', () => {
  const listed = Object.keys(EXTRAS).filter((n) => n.endsWith('.woff2')).sort();
  // The audio page is a page of its own with its own faces, drawn from the
  // same folder.
  const audio = readFileSync(join(ROOT, 'pages/quran-mp3/page.css'), 'utf8');
  const used = [...FACES.filter((f) => f.url).map((f) => f.url), ...[...audio.matchAll(/url\((fonts\/[^)]+)\)/g)].map((m) => m[1])];
  assert.deepEqual([...new Set(used)].sort(), listed);
  assert.ok(!readdirSync(join(ROOT, 'app')).includes('fonts'), 'fonts come from node_modules, not the repository');
});

test('the adhkar and the spoken phrases are drawn by the Quran face, their sources and notes by the interface face', () => {
  const items = ADHKAR.flatMap((c) => c.items);
  const faults = [
    ...check([...items.flatMap((i) => [i.text, i.title || '']), ...PHRASES.map((p) => p.ar)], stack('ar')('--font-quran'), 'adhkar'),
    ...check(items.flatMap((i) => [i.source, i.benefit]), stack('ar')('--font-ui'), 'adhkar sources'),
  ];
  assert.deepEqual(faults.slice(0, 20), []);
});
