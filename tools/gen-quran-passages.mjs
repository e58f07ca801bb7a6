// Writes the Quranic passages of the adhkar and the spoken phrases into their
// data modules, from the shipped quran.json, so that no verse is ever typed
// by hand. Each module holds one generated block between the two marker
// lines below; the rest of the module is left as it is.
//   node tools/gen-quran-passages.mjs          rewrite the blocks
//   node tools/gen-quran-passages.mjs --check  exit 1 when a block is stale
import { readFileSync, writeFileSync } from 'node:fs';
import { resolve } from 'node:path';

const ROOT = resolve(import.meta.dirname, '..');
export const TEXT_FILE = resolve(ROOT, 'node_modules/quran-json/dist/quran.json');
export const BEGIN = '// BEGIN generated Quranic passages: tools/gen-quran-passages.mjs writes this block.';
export const END = '// END generated Quranic passages.';

const AR_DIGITS = '٠١٢٣٤٥٦٧٨٩';
const arNum = (n) => String(n).replace(/[0-9]/g, (d) => AR_DIGITS[d]);
// The no-break space keeps the ornament on the line of the verse's last word.
export const ornament = (n) => `\u00A0\uFD3F${arNum(n)}\uFD3E`;

// A passage is a list of parts; each part names a surah and a verse range,
// or one verse from a given word on (`word`, counted from 0 at the verse's
// first word). `basmala` puts the basmala of 1:1 on a line of its own before
// a surah that does not count it as a verse; `lines` puts each verse on its
// own line; `plain` leaves out the verse numbers (phrases that are spoken).
export const PASSAGES = {
  'app/src/data/adhkar.js': {
    fatihah: { parts: [[1, 1, 7]], lines: [1] },
    kursi: { parts: [[2, 255, 255]] },
    baqarahEnd: { parts: [[2, 285, 286]], lines: [285] },
    ikhlas: { parts: [[112, 1, 4]], basmala: true },
    falaq: { parts: [[113, 1, 5]], basmala: true },
    nas: { parts: [[114, 1, 6]], basmala: true },
    hasbiya: { parts: [{ surah: 9, ayah: 129, word: 3 }] },
    rabbirhamhuma: { parts: [{ surah: 17, ayah: 24, word: 7 }] },
    ibrahim: { parts: [[14, 41, 41]] },
    nuh: { parts: [[71, 28, 28]] },
    awzi3niAhqaf: { parts: [{ surah: 46, ayah: 15, word: 21 }] },
    awzi3niNaml: { parts: [{ surah: 27, ayah: 19, word: 5 }] },
    sabaquna: { parts: [{ surah: 59, ayah: 10, word: 5 }] },
  },
  'app/src/data/spoken.js': {
    hasbuna: { parts: [{ surah: 3, ayah: 173, word: 13 }], plain: true },
    yunus: { parts: [{ surah: 21, ayah: 87, word: 14 }], plain: true },
  },
};

// A verse cut after its first word can begin with a shadda that belongs to
// the merging with the word left out; read from there, the first letter is
// not doubled, so that one mark goes. A whole verse keeps it.
const dropLeadingShadda = (text) => text.replace(/^(\p{L}[\u064B-\u0650\u0652-\u065F\u0670]*)\u0651/u, '$1');

export function loadText() {
  return JSON.parse(readFileSync(TEXT_FILE, 'utf8'));
}

// The passage's text from the parsed quran.json.
export function passageText(quran, p) {
  const verse = (s, a) => {
    const v = quran[s - 1]?.verses[a - 1];
    if (!v || v.id !== a) throw new Error(`no verse ${s}:${a}`);
    return v.text;
  };
  const pieces = [];
  for (const part of p.parts) {
    const [surah, from, to, word] = Array.isArray(part) ? part : [part.surah, part.ayah, part.ayah, part.word];
    for (let a = from; a <= to; a++) {
      let text = verse(surah, a);
      if (word) {
        const words = text.split(' ');
        if (word >= words.length) throw new Error(`verse ${surah}:${a} has no word ${word}`);
        text = dropLeadingShadda(words.slice(word).join(' '));
      }
      pieces.push({ a, text: p.plain ? text : text + ornament(a) });
    }
  }
  let out = p.basmala ? verse(1, 1) + '\n' : '';
  pieces.forEach((x, i) => {
    out += x.text;
    if (i < pieces.length - 1) out += (p.lines || []).includes(x.a) ? '\n' : ' ';
  });
  return out;
}

const literal = (s) => JSON.stringify(s).replace(/\u00A0/g, '\\u00A0');

export function block(quran, file) {
  const lines = Object.entries(PASSAGES[file]).map(([name, p]) => `  ${name}: ${literal(passageText(quran, p))},`);
  return `${BEGIN}\nconst Q = {\n${lines.join('\n')}\n};\n${END}`;
}

export function splice(source, generated) {
  const a = source.indexOf(BEGIN);
  const b = source.indexOf(END);
  if (a < 0 || b < a) throw new Error('generated block markers missing');
  return source.slice(0, a) + generated + source.slice(b + END.length);
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const quran = loadText();
  const check = process.argv.includes('--check');
  let stale = false;
  for (const file of Object.keys(PASSAGES)) {
    const path = resolve(ROOT, file);
    const source = readFileSync(path, 'utf8');
    const next = splice(source, block(quran, file));
    if (next === source) continue;
    stale = true;
    if (check) console.error(`${file}: generated passages are stale`);
    else writeFileSync(path, next);
  }
  if (check && stale) process.exit(1);
}
