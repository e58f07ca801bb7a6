// Writes the @font-face rules of app/base.css (the sheet the app and the
// radio share) and the font lines of tools/payload-extras.txt from the
// @fontsource packages, each between its marks; the rest of both files is
// left alone. Each face declares only the characters its file really draws:
// the package's range for the subset, narrowed to the file's character map,
// so the browser never takes a character from a face that would draw a box
// for it.
//
//   node tools/font-faces.mjs        (after changing FACES or the packages)
import { readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { cmapOf, parseRanges, inRanges, formatRanges } from './woff2-cmap.mjs';

const ROOT = resolve(import.meta.dirname, '..');
const W = [400, 500, 600, 700];

// In the order of the stylesheet: within a family, a later face wins where
// ranges overlap.
export const FACES = [
  { family: 'Readex Pro', pkg: 'readex-pro', subsets: ['arabic', 'latin', 'latin-ext', 'vietnamese'], weights: W },
  // Urdu and Persian: every letter of both alphabets, which the interface
  // face's Arabic subset lacks.
  { family: 'Noto Naskh Arabic', pkg: 'noto-naskh-arabic', subsets: ['arabic'], weights: W },
  // Cyrillic, and the whole of Hausa (its hooked letters are not in Readex Pro).
  { family: 'Noto Sans', pkg: 'noto-sans', subsets: ['latin', 'latin-ext', 'cyrillic'], weights: W },
  { family: 'Noto Sans Devanagari', pkg: 'noto-sans-devanagari', subsets: ['devanagari'], weights: W },
  { family: 'Noto Sans Bengali', pkg: 'noto-sans-bengali', subsets: ['bengali'], weights: W },
  { family: 'Noto Sans Tamil', pkg: 'noto-sans-tamil', subsets: ['tamil'], weights: W },
  // The Quran text: the Arabic subset, and the Latin one for its spaces.
  { family: 'Amiri', pkg: 'amiri', subsets: ['arabic', 'latin'], weights: [400] },
];

const BEGIN = '/* Faces written by tools/font-faces.mjs: */';
const END = '/* End of the written faces. */';
const LIST_BEGIN = "# Fonts of the app's stylesheet, written by tools/font-faces.mjs:";
const LIST_END = '# End of the written fonts.';

// Stand-ins drawn while Readex Pro loads: DejaVu Sans (the sans-serif of
// Linux desktops, Book up to 500 and Bold above), scaled to Readex Pro's
// widths so that nothing moves when the face arrives. The scales are the
// ratios of the widths of the English and Arabic dictionaries set in both
// faces at 100 px (canvas measureText in Chromium); the ascent and descent
// are Readex Pro's (1.0 and 0.25 em), divided by the scale, which the
// browser applies to them as well.
const FALLBACKS = [
  { local: 'DejaVu Sans', weight: '100 500', subsets: ['latin', 'latin-ext', 'vietnamese'], scale: 0.947 },
  { local: 'DejaVu Sans Bold', weight: '600 900', subsets: ['latin', 'latin-ext', 'vietnamese'], scale: 0.873 },
  { local: 'DejaVu Sans', weight: '100 500', subsets: ['arabic'], scale: 1.033 },
  { local: 'DejaVu Sans Bold', weight: '600 900', subsets: ['arabic'], scale: 0.907 },
];

export const fileName = (face, subset, weight) => `${face.pkg}-${subset}-${weight}-normal.woff2`;
export const sourcePath = (face, subset, weight) => join('node_modules/@fontsource', face.pkg, 'files', fileName(face, subset, weight));

// The characters a file draws within the package's range for its subset.
export function honestRange(face, subset, weight) {
  const declared = parseRanges(JSON.parse(readFileSync(join(ROOT, 'node_modules/@fontsource', face.pkg, 'unicode.json'), 'utf8'))[subset]);
  const drawn = cmapOf(join(ROOT, sourcePath(face, subset, weight)));
  return formatRanges([...drawn].filter((c) => inRanges(declared, c)));
}

function css() {
  const rules = [];
  for (const face of FACES) {
    for (const subset of face.subsets) {
      for (const w of face.weights) {
        rules.push(`@font-face { font-family: "${face.family}"; font-style: normal; font-weight: ${w}; font-display: swap;\n` +
          `  src: url("fonts/${fileName(face, subset, w)}") format("woff2");\n` +
          `  unicode-range: ${honestRange(face, subset, w)}; }`);
      }
    }
  }
  const readex = FACES[0];
  const pct = (v) => `${(v * 100).toFixed(1)}%`;
  for (const f of FALLBACKS) {
    const ranges = f.subsets.map((sub) => honestRange(readex, sub, 400)).join(', ');
    rules.push(`@font-face { font-family: "Readex Pro fallback"; font-style: normal; font-weight: ${f.weight};\n` +
      `  src: local("${f.local}"); size-adjust: ${pct(f.scale)};\n` +
      `  ascent-override: ${pct(1 / f.scale)}; descent-override: ${pct(0.25 / f.scale)}; line-gap-override: 0%;\n` +
      `  unicode-range: ${ranges}; }`);
  }
  return rules.join('\n');
}

// The payload lines of the faces' files and licences, but for those the list
// already names outside this script's block (the audio page keeps its own
// lines, and shares Amiri's files with the Quran text).
function extras(elsewhere) {
  const lines = [];
  const add = (name, src) => { if (!elsewhere.has(name)) lines.push(`${name}\t${src}`); };
  for (const face of FACES) {
    for (const subset of face.subsets) {
      for (const w of face.weights) add(`fonts/${fileName(face, subset, w)}`, sourcePath(face, subset, w));
    }
    add(`fonts/${face.pkg}-license.txt`, `node_modules/@fontsource/${face.pkg}/LICENSE`);
  }
  return lines;
}

// Replaces what lies between the marks in a file with the given text.
function between(text, begin, end, inner, what) {
  const start = text.indexOf(begin);
  const stop = text.indexOf(end, start);
  if (start < 0 || stop < start) throw new Error(`${what}: the marks around the written lines were not found`);
  return text.slice(0, start + begin.length) + '\n' + inner + text.slice(stop);
}

if (process.argv[1] && resolve(process.argv[1]) === resolve(import.meta.filename)) {
  const cssPath = join(ROOT, 'app/base.css');
  writeFileSync(cssPath, between(readFileSync(cssPath, 'utf8'), BEGIN, END, css() + '\n', 'app/base.css'));
  const listPath = join(ROOT, 'tools/payload-extras.txt');
  const list = readFileSync(listPath, 'utf8');
  const start = list.indexOf(LIST_BEGIN);
  const stop = list.indexOf(LIST_END, start);
  const outside = (start < 0 ? list : list.slice(0, start) + list.slice(stop)).split('\n');
  const elsewhere = new Set(outside.filter((l) => l && !l.startsWith('#')).map((l) => l.split('\t')[0]));
  writeFileSync(listPath, between(list, LIST_BEGIN, LIST_END, extras(elsewhere).join('\n') + '\n', 'payload-extras.txt'));
  console.log('app/base.css and tools/payload-extras.txt updated');
}
