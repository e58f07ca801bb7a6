#!/usr/bin/env node
// Writes the payload files that come from the recitation catalogue:
//   app/radio/data/library.json  the radio application's library index
//   app/recitations.json         the reciters and the file server root, for
//                                the Quran reader's player
//   app/quran-mp3.html           the audio page, one self-contained file put
//                                together from pages/quran-mp3/ (markup,
//                                styles, script modules, dictionaries) and
//                                the catalogue
// Run by the build before packing; files are rewritten only when changed.
//   node tools/build-audio.mjs
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { loadCatalogue, libraryJson, recitationsJson } from './catalogue.mjs';
import { chooseLang, STORE_KEY } from '../pages/quran-mp3/text.js';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const PAGE = join(root, 'pages/quran-mp3');
// Script modules in dependency order; each may import only those before it
// (and the generated data), with one-line import statements.
const MODULES = ['text.js', 'zip.js', 'archive.js', 'page.js'];

function writeIfChanged(rel, text) {
  const path = join(root, rel);
  try {
    if (readFileSync(path, 'utf8') === text) return;
  } catch { /* not there yet */ }
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, text);
}

// JSON that is safe inside an inline script.
const js = v => JSON.stringify(v).replace(/</g, '\\u003c').replace(/\u2028/g, '\\u2028').replace(/\u2029/g, '\\u2029');

export function dictionaries() {
  const dict = {};
  const keys = Object.keys(JSON.parse(readFileSync(join(PAGE, 'i18n/en.json'), 'utf8')));
  for (const file of readdirSync(join(PAGE, 'i18n')).filter(f => f.endsWith('.json')).sort()) {
    const code = file.slice(0, -5);
    const d = JSON.parse(readFileSync(join(PAGE, 'i18n', file), 'utf8'));
    const missing = keys.filter(k => typeof d[k] !== 'string' || !d[k]);
    const extra = Object.keys(d).filter(k => !keys.includes(k));
    if (missing.length || extra.length) throw new Error(`dictionary ${code}: missing ${missing.join(' ') || '-'}, unknown ${extra.join(' ') || '-'}`);
    dict[code] = d;
  }
  return dict;
}

// Each language's dictionary sits in the page as a JSON block and is parsed
// the first time it is asked for: a visit needs one or two of the twenty,
// and compiling all of them as script took longer than drawing the page.
const LAZY_DICT = `const DICT = {};
for (const el of document.querySelectorAll('script[type="application/json"][data-dict]')) {
  let parsed;
  Object.defineProperty(DICT, el.dataset.dict, { enumerable: true, get: () => (parsed ??= JSON.parse(el.textContent)) });
}`;

// Starts loading the faces the first screen draws as soon as the styles are
// read, so that the first layout already has them: a face that arrives later
// makes the browser look up stand-ins and then lay the page out again. The
// language is chosen here as the page script chooses it at start (a wrong
// guess costs only a download); Reem Kufi, Amiri and the Arabic letters of
// the body face are drawn only in Arabic, Persian and Urdu, and four
// languages are set in Noto Sans.
function fontsScript(codes) {
  return `<script>
(() => {
  const chooseLang = ${chooseLang};
  let saved = '';
  try { saved = JSON.parse(localStorage.getItem(${js(STORE_KEY)})).lang; } catch { /* none saved */ }
  const lang = chooseLang(${js(Object.fromEntries(codes.map(c => [c, 1])))}, new URLSearchParams(location.search).get('lang'), saved, navigator.languages || [navigator.language]);
  const arabic = ['ar', 'fa', 'ur'].includes(lang);
  const noto = { tr: 'a\u015f', vi: 'a\u1ea3', ha: 'a\u0253', ru: 'a\u043a' }[lang];
  const body = noto ? '"Noto Sans"' : '"IBM Plex Sans Arabic"';
  const faces = [\`400 1em \${body}\`, \`600 1em \${body}\`];
  if (arabic) faces.push('600 1em "Reem Kufi"', '700 1em "Amiri"');
  for (const face of faces) document.fonts.load(face, noto || (arabic ? 'a\u0628' : 'a')).catch(() => {});
})();
</script>`;
}

export function pageHtml(cat) {
  const data = [
    `const AUDIO_BASE = ${js(cat.base)};`,
    `const RECITERS = ${js(cat.reciters.map(r => ({ ar: r.ar, f: r.f, m: r.m })))};`,
    `const LATIN = ${js(Object.fromEntries(cat.reciters.map(r => [r.f, r.en])))};`,
    `const SURAH_TABLE = ${js(cat.surahs.map(([ar, verses]) => `${ar},${verses}`).join('|'))};`,
    `const SURAH_LATIN = ${js(cat.surahs.map(([, , latin]) => latin))};`,
    LAZY_DICT,
  ].join('\n');
  const dict = dictionaries();
  const dictBlocks = Object.entries(dict)
    .map(([code, d]) => `<script type="application/json" data-dict="${code}">${js(d)}</script>`).join('\n');
  const code = MODULES.map(file => {
    const src = readFileSync(join(PAGE, file), 'utf8');
    return `// ${file}\n` + src.replace(/^import [^\n]*;\n/gm, '').replace(/^export (?=(const|let|function|async) )/gm, '');
  }).join('\n');
  const script = `${data}\n${code}`;
  const css = readFileSync(join(PAGE, 'page.css'), 'utf8');
  if (/<\/script/i.test(script) || /<\/style/i.test(css)) throw new Error('page sources must not close their own element');
  const html = readFileSync(join(PAGE, 'page.html'), 'utf8')
    .replace('<!--FONTS-->', () => fontsScript(Object.keys(dict)))
    .replace('<!--STYLE-->', () => `<style>\n${css}</style>`)
    .replace('<!--SCRIPT-->', () => `${dictBlocks}\n<script type="module">\n${script}</script>`);
  return html;
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  try {
    const cat = await loadCatalogue(root);
    writeIfChanged('app/radio/data/library.json', libraryJson(cat));
    writeIfChanged('app/recitations.json', recitationsJson(cat));
    writeIfChanged('app/quran-mp3.html', pageHtml(cat));
  } catch (e) {
    console.error(`build-audio: ${e.message}`);
    process.exit(1);
  }
}
