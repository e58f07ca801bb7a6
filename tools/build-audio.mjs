#!/usr/bin/env node
// Writes the payload files that come from the recitation catalogue:
//   app/radio/data/library.json  the radio application's library index
//   app/quran-mp3.html           the audio page, one self-contained file put
//                                together from pages/quran-mp3/ (markup,
//                                styles, script modules, dictionaries) and
//                                the catalogue
// Run by the build before packing; files are rewritten only when changed.
//   node tools/build-audio.mjs
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { loadCatalogue, libraryJson } from './catalogue.mjs';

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

export function pageHtml(cat) {
  const data = [
    `const RECITERS = ${js(cat.reciters.map(r => ({ ar: r.ar, f: r.f, m: r.m })))};`,
    `const LATIN = ${js(Object.fromEntries(cat.reciters.map(r => [r.f, r.en])))};`,
    `const SURAH_TABLE = ${js(cat.surahs.map(([ar, verses]) => `${ar},${verses}`).join('|'))};`,
    `const SURAH_LATIN = ${js(cat.surahs.map(([, , latin]) => latin))};`,
    `const DICT = ${js(dictionaries())};`,
  ].join('\n');
  const code = MODULES.map(file => {
    const src = readFileSync(join(PAGE, file), 'utf8');
    return `// ${file}\n` + src.replace(/^import [^\n]*;\n/gm, '').replace(/^export (?=(const|let|function|async) )/gm, '');
  }).join('\n');
  const script = `${data}\n${code}`;
  const css = readFileSync(join(PAGE, 'page.css'), 'utf8');
  if (/<\/script/i.test(script) || /<\/style/i.test(css)) throw new Error('page sources must not close their own element');
  const html = readFileSync(join(PAGE, 'page.html'), 'utf8')
    .replace('<!--STYLE-->', () => `<style>\n${css}</style>`)
    .replace('<!--SCRIPT-->', () => `<script type="module">\n${script}</script>`);
  return html;
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  try {
    const cat = await loadCatalogue(root);
    writeIfChanged('app/radio/data/library.json', libraryJson(cat));
    writeIfChanged('app/quran-mp3.html', pageHtml(cat));
  } catch (e) {
    console.error(`build-audio: ${e.message}`);
    process.exit(1);
  }
}
