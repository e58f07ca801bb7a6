import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { join, dirname } from 'node:path';
import { loadCatalogue, libraryJson, checkReciters, checkBase } from '../../tools/catalogue.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '../..');
const cat = await loadCatalogue(root);

test('the catalogue holds 49 reciters and 64 recordings of the expected kinds', () => {
  assert.equal(cat.reciters.length, 49);
  const recs = cat.reciters.flatMap(r => r.m);
  assert.equal(recs.length, 64);
  const kinds = {};
  for (const m of recs) kinds[`${m.rw}|${m.ty}`] = (kinds[`${m.rw}|${m.ty}`] || 0) + 1;
  assert.deepEqual(kinds, {
    'حفص عن عاصم|مرتل': 46, '|مجود': 7, 'ورش عن نافع|مرتل': 4, 'قالون عن نافع|مرتل': 2,
    'الدوري عن أبي عمرو|مرتل': 2, 'شعبة عن عاصم|مرتل': 1, '|معلّم': 1, 'حفص عن عاصم|تلاوة مميزة': 1,
  });
  assert.deepEqual(recs.filter(m => m.s).map(m => m.s.length), [31, 65, 109, 91, 63]);
  assert.equal(cat.surahs.length, 114);
  assert.deepEqual(cat.surahs[17], ['الكهف', 110, 'Al-Kahf']);
  // The audio page and the radio library show the names the reader shows.
  assert.deepEqual([cat.surahs[13], cat.surahs[20]], [['إبراهيم', 52, 'Ibrahim'], ['الأنبياء', 112, 'Al-Anbiya']]);
});

// The build writes the index; a checkout that has not been built has none.
const LIBRARY = join(root, 'app/radio/data/library.json');
test('the radio library index the build wrote equals the catalogue', { skip: !existsSync(LIBRARY) && 'library index not built' }, () => {
  const built = readFileSync(LIBRARY, 'utf8');
  assert.equal(built, libraryJson(cat));
  const lib = JSON.parse(built);
  assert.deepEqual(Object.keys(lib), ['reciters', 'surahs']);
  assert.deepEqual(lib.surahs[0], ['الفاتحة', 'Al-Fatihah']);
  assert.deepEqual(Object.keys(lib.reciters[0]), ['ar', 'en', 'f', 'm']);
});

test('a malformed catalogue stops the build', () => {
  const good = { ar: 'أ', en: 'A', f: 'a-b', m: [{ id: 'r1', rw: 'حفص عن عاصم', ty: 'مرتل' }] };
  const cases = [
    [[good, { ...good }], /slug used twice/],
    [[{ ...good, f: 'A b' }], /slug/],
    [[{ ...good, m: [{ id: 'r6', rw: '', ty: 'مجود' }] }], /recording id/],
    [[{ ...good, m: [{ id: 'r1', rw: 'x', ty: 'مرتل' }] }], /unknown narration/],
    [[{ ...good, m: [{ id: 'r1', rw: '', ty: 'مرتل' }] }], /without a narration/],
    [[{ ...good, m: [{ id: 'r1', rw: '', ty: 'مجود', s: [3, 2] }] }], /surah list/],
  ];
  for (const [reciters, re] of cases) assert.throws(() => checkReciters(reciters), re);
  assert.doesNotThrow(() => checkReciters([good]));
});

test('the audio library root must be an https folder ending in /audio/', () => {
  const bad = ['http://files.example/audio/', 'https://files.example/audio', 'https://files.example/mp3/',
    'https://files.example/audio/?k=1', 'files.example/audio/', 'https://files.example/a b/audio/'];
  for (const base of bad) assert.throws(() => checkBase(base), /base/, base);
  assert.equal(checkBase('https://files.example/quran/audio/'), 'https://files.example/quran/audio/');
  assert.equal(checkBase(cat.base), cat.base);
});
