import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { install } from './helpers/browser.js';

install();
const DIST = new URL('../../node_modules/quran-json/dist/', import.meta.url);
const pkg = (file) => JSON.parse(readFileSync(new URL(file, DIST), 'utf8'));
const { default: COLLECTIONS } = await import('../../app/src/data/adhkar.js');
const { default: PHRASES } = await import('../../app/src/data/spoken.js');
const { ADHKAR, SPOKEN, OURS } = await import('../../app/src/data/dhikr-meanings.js');
const { PASSAGES, passageText, loadText } = await import('../../tools/gen-quran-passages.mjs');
const { SETS } = await import('../../app/src/data/meanings.js');
const { dhikrExtras } = await import('../../app/src/meanings.js');

const ITEMS = COLLECTIONS.flatMap((c) => c.items.map((it) => [it.id, it.text, ADHKAR[it.id]]));
const ALL = [...ITEMS, ...PHRASES.map((p) => [p.id, p.ar, SPOKEN[p.id]])];

// The page fetches the per-surah files; here they are made from the package.
const sets = Object.fromEntries(SETS.map((s) => [s.id, pkg(s.file).map((su) => su.verses.map((v) => v[s.field]))]));
globalThis.fetch = async (url) => {
  const [, set, n] = /meanings\/(\w+)\/(\d+)\.json\.gz$/.exec(url);
  const bytes = gzipSync(JSON.stringify(sets[set][Number(n) - 1]));
  return { ok: true, status: 200, arrayBuffer: async () => bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) };
};

test('every remembrance has a transliteration and an English meaning; ours say so', () => {
  assert.equal(ITEMS.length, 54);
  assert.equal(Object.keys(ADHKAR).length, 54);
  assert.equal(Object.keys(SPOKEN).length, PHRASES.length);
  for (const [id, , m] of ALL) {
    assert.ok(m, id);
    if (m.quran) continue;
    assert.equal(m.by, OURS, id);
    for (const [k, v] of [['tr', m.tr], ['en', m.mn.en]]) assert.ok(typeof v === 'string' && v.trim().length > 2, `${id} ${k}`);
    assert.doesNotMatch(m.tr, /[\u0600-\u06FF]/, `${id}: a transliteration holds no Arabic`);
  }
});

test('Quranic passages name the same verses as their Arabic, and take the package\'s texts for them', async () => {
  const quran = loadText();
  const passages = Object.values(PASSAGES).flatMap((file) => Object.values(file));
  let n = 0;
  for (const [id, text, m] of ALL) {
    if (!m.quran) continue;
    n++;
    const p = passages.find((x) => passageText(quran, x) === text);
    assert.ok(p, `${id}: Arabic is a generated passage`);
    assert.deepEqual(m.quran.parts, p.parts, id);
    assert.equal(!!m.quran.basmala, !!p.basmala, id);

    for (const [ui, code] of [['en', 'en'], ['fr', 'fr'], ['de', 'en']]) {
      const tr = [];
      const mn = [];
      const add = (s, a, word) => {
        const t = sets.translit[s - 1][a - 1];
        tr.push(word ? t.split(' ').slice(word).join(' ') : t);
        mn.push(sets[code][s - 1][a - 1]);
      };
      if (p.basmala) add(1, 1, 0);
      for (const part of p.parts) {
        if (Array.isArray(part)) for (let a = part[1]; a <= part[2]; a++) add(part[0], a, 0);
        else add(part.surah, part.ayah, part.word);
      }
      assert.deepEqual(await dhikrExtras(m, ui), { tr: tr.join(' '), mn: mn.join(' '), code }, `${id} ${ui}`);
    }
  }
  assert.ok(n >= 25, `${n} Quranic entries`);
});

test('a remembrance of ours shows the interface language\'s meaning where given, else English', async () => {
  const m = ADHKAR.s4;
  // Turkish too: its code is not taken for the transliteration.
  for (const ui of ['fr', 'id', 'tr', 'ur', 'bn']) {
    assert.deepEqual(await dhikrExtras(m, ui), { tr: m.tr, mn: m.mn[ui], code: ui }, ui);
    assert.notEqual(m.mn[ui], m.tr, ui);
  }
  for (const ui of ['en', 'de', 'ar', 'fa']) assert.deepEqual(await dhikrExtras(m, ui), { tr: m.tr, mn: m.mn.en, code: 'en' }, ui);
});

test('each remembrance of ours has its meaning in all six languages, each in its own script', () => {
  const SCRIPT = { en: /^[\p{Script=Latin}\P{L}]+$/u, fr: /^[\p{Script=Latin}\P{L}]+$/u, id: /^[\p{Script=Latin}\P{L}]+$/u,
    tr: /^[\p{Script=Latin}\P{L}]+$/u, ur: /^[\p{Script=Arabic}\P{L}]+$/u, bn: /^[\p{Script=Bengali}\P{L}]+$/u };
  for (const [id, , m] of ALL) {
    if (m.quran) continue;
    assert.deepEqual(Object.keys(m.mn).sort(), Object.keys(SCRIPT).sort(), id);
    for (const [code, re] of Object.entries(SCRIPT)) assert.match(m.mn[code], re, `${id} ${code}`);
  }
});
