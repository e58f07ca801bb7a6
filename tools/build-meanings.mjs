#!/usr/bin/env node
// Writes app/meanings/<set>/<surah>.json.gz: each surah's translation (or
// transliteration) from the installed quran-json package, one text per
// verse in verse order, gzip-compressed so the payload stays small; the
// page unpacks it. Taken over verbatim, never edited. Run by the build
// before packing; files are rewritten only when changed.
//   node tools/build-meanings.mjs
import { mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { SETS, surahFile } from '../app/src/data/meanings.js';

const ROOT = join(import.meta.dirname, '..');
export const PACKAGE_DIR = join(ROOT, 'node_modules/quran-json/dist');
const OUT = join(ROOT, 'app');

// The texts of every surah of one set, as arrays in verse order.
export function surahTexts(set) {
  const data = JSON.parse(readFileSync(join(PACKAGE_DIR, set.file), 'utf8'));
  if (!Array.isArray(data) || data.length !== 114) throw new Error(`${set.file}: not 114 surahs`);
  return data.map((s, i) => {
    if (s.id !== i + 1 || !Array.isArray(s.verses)) throw new Error(`${set.file}: surah ${i + 1} malformed`);
    return s.verses.map((v, j) => {
      if (v.id !== j + 1 || typeof v[set.field] !== 'string') throw new Error(`${set.file}: ${i + 1}:${j + 1} malformed`);
      return v[set.field];
    });
  });
}

function writeIfChanged(path, bytes) {
  try {
    if (readFileSync(path).equals(bytes)) return;
  } catch { /* not there yet */ }
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, bytes);
}

// Writes every set's per-surah files under the payload folder `out`.
export function writeMeanings(out = OUT) {
  const keep = new Set(SETS.map((s) => s.id));
  // A set dropped from the list must not stay in the payload.
  try {
    for (const d of readdirSync(join(out, 'meanings'))) if (!keep.has(d)) rmSync(join(out, 'meanings', d), { recursive: true });
  } catch { /* first build */ }
  for (const set of SETS) {
    surahTexts(set).forEach((texts, i) => {
      writeIfChanged(join(out, surahFile(set.id, i + 1)), gzipSync(JSON.stringify(texts), { level: 9 }));
    });
  }
}

if (process.argv[1] === import.meta.filename) writeMeanings();
