// The adhkar collections and the spoken phrases as data: the fixed ids and
// targets, and every Quranic passage checked against the shipped text.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';

const QURAN = JSON.parse(readFileSync(new URL('../../node_modules/quran-json/dist/quran.json', import.meta.url), 'utf8'));
const GEN = await import('../../tools/gen-quran-passages.mjs');
const { default: COLLECTIONS } = await import('../../app/src/data/adhkar.js');
const { default: PHRASES } = await import('../../app/src/data/spoken.js');
const { default: SURAHS } = await import('../../app/src/data/surahs.js');

const TABLE = {
  morning: 'daily_ikhlas_morning 3, daily_falaq_morning 3, daily_nas_morning 3, m1 1, m2 1, m3 1, m4 3, m5 3, m6 7, m7 3, m8 1, m9 100, m10 10',
  evening: 'daily_ikhlas_evening 3, daily_falaq_evening 3, daily_nas_evening 3, e1 1, e2 1, e3 1, e4 3, e5 3, e6 3, e7 7, e8 100',
  after_prayer: 'ap1 1, ap2 1, ap3 33, ap4 33, ap5 33, ap6 1, ap7 1',
  sleep: 's1 1, s2 1, s3 1, s4 3, s5 1',
  wake_up: 'w1 1, w2 1, w3 1',
  parents: 'p1 7, p2 3, p3 3, p4 1, p5 1, p6 3',
  ruqyah: 'r_fatihah 1, r_kursi 1, r_baqarah-end 1, r_ikhlas 1, r_falaq 1, r_nas 1, r_jibril 1, r_healing 1, r_pain 1',
};const ALL = COLLECTIONS.flatMap((c) => c.items);
const VOWELS = /[\u064B-\u0652]/;

test('collections: order, ids and targets, titles only for ruqyah, every text and reference present', () => {
  assert.deepEqual(COLLECTIONS.map((c) => c.id), Object.keys(TABLE));
  for (const c of COLLECTIONS) {
    assert.equal(c.items.map((it) => `${it.id} ${it.count}`).join(', '), TABLE[c.id], c.id);
    for (const it of c.items) {
      assert.equal(Boolean(it.title), c.id === 'ruqyah', `title of ${it.id}`);
      assert.ok(typeof it.text === 'string' && it.text.trim() && VOWELS.test(it.text), `text of ${it.id}`);
      assert.ok(typeof it.source === 'string' && it.source.trim(), `source of ${it.id}`);
      assert.equal(typeof it.benefit, 'string', `benefit of ${it.id}`);
      assert.ok(Number.isInteger(it.count) && it.count > 0);
    }
  }
  assert.equal(ALL.length, 54);
  assert.equal(new Set(ALL.map((it) => it.id)).size, 54);
  // The three surahs open both daily collections, from the same text as the ruqyah.
  const text = (id) => ALL.find((it) => it.id === id).text;
  for (const s of ['ikhlas', 'falaq', 'nas']) {
    assert.equal(text(`daily_${s}_morning`), text(`r_${s}`));
    assert.equal(text(`daily_${s}_evening`), text(`r_${s}`));
  }
});

test('the generated Quranic passages are those the generator makes from quran.json', () => {
  for (const file of Object.keys(GEN.PASSAGES)) {
    const source = readFileSync(new URL(`../../${file}`, import.meta.url), 'utf8');
    assert.ok(source.includes(GEN.block(QURAN, file)), `${file}: run node tools/gen-quran-passages.mjs`);
  }
});

// Independent of the generator: every numbered verse in any text is the
// verse of that number, whole or from a word boundary on, as quran.json has
// it; nothing else in the texts looks like typed Quran.
test('every numbered verse in the texts equals quran.json, character for character', () => {
  const basmala = QURAN[0].verses[0].text;
  // A whole verse is the verse as it is; a verse cut at a word is the rest of
  // the verse, less a shadda on its first letter, which only the merging with
  // the word left out gave it.
  const LEADING_SHADDA = /^\p{L}\p{M}*?\u0651/u;
  const isCutOf = (v, seg) => v.split(' ').some((_, k, words) => {
    if (k === 0) return false;
    const tail = words.slice(k).join(' ');
    const shadda = tail.match(LEADING_SHADDA);
    const expected = shadda ? tail.slice(0, shadda[0].length - 1) + tail.slice(shadda[0].length) : tail;
    return expected === seg;
  });
  const verseEnding = (seg, n) => QURAN.some((s) => {
    const v = s.verses[n - 1]?.text;
    return v !== undefined && (v === seg || isCutOf(v, seg));
  });
  const digits = (d) => Number([...d].map((c) => '٠١٢٣٤٥٦٧٨٩'.indexOf(c)).join(''));
  let verses = 0;
  const passages = Object.values(GEN.PASSAGES['app/src/data/adhkar.js']).map((p) => GEN.passageText(QURAN, p));
  for (const it of ALL) {
    let rest = it.text;
    const found = passages.filter((p) => rest.includes(p));
    for (const p of found) {
      rest = rest.replace(p, '');
      // Split after each ornament: what precedes it is one verse.
      const parts = p.split(/\u00A0\uFD3F([٠-٩]+)\uFD3E/);
      for (let i = 0; i + 1 < parts.length; i += 2) {
        let seg = parts[i].replace(/^[ \n]/, '');
        if (seg.startsWith(basmala + '\n')) seg = seg.slice(basmala.length + 1);
        assert.ok(verseEnding(seg, digits(parts[i + 1])), `${it.id}: verse ${parts[i + 1]}`);
        verses++;
      }
    }
    assert.doesNotMatch(rest, /[\uFD3E\uFD3F\u06D6-\u06ED\u0671]/, `${it.id} holds Quran text outside the generated passages`);
  }
  assert.ok(verses >= 60, `${verses} verses checked`);
  // The spoken phrases that quote the Quran hold the verse's own words.
  for (const [id, s, a] of [['hasbuna', 3, 173], ['yunus', 21, 87]]) {
    const ar = PHRASES.find((p) => p.id === id).ar;
    assert.ok(isCutOf(QURAN[s - 1].verses[a - 1].text, ar), id);
  }
  for (const p of PHRASES) {
    if (!['hasbuna', 'yunus'].includes(p.id)) assert.doesNotMatch(p.ar, /[\u06D6-\u06ED\u0671]/, p.id);
  }
});

// The reference printed under a card names the surah and the verses the
// generator took: "سورة X: a" or "a-b", or the surah's name alone for the
// whole surah. A card without a generated passage cites no surah.
test('every card cites the surah and verses its Quranic passage was made from', () => {
  const passages = Object.values(GEN.PASSAGES['app/src/data/adhkar.js']);
  const REF = /سورة ([^:—،]+?)(?:: (\d+)(?:-(\d+))?)?(?= —|،|$)/;
  let cited = 0;
  for (const it of ALL) {
    const p = passages.find((x) => it.text === GEN.passageText(QURAN, x));
    const m = it.source.match(REF);
    if (!p) {
      assert.equal(m, null, `${it.id} cites a surah without a generated passage`);
      continue;
    }
    assert.ok(m, `${it.id}: no surah reference in «${it.source}»`);
    const [first] = p.parts;
    const [surah, from, to] = Array.isArray(first) ? first : [first.surah, first.ayah, first.ayah];
    assert.equal(p.parts.length, 1, it.id);
    const [, name, a, b] = m;
    assert.equal(name, SURAHS[surah - 1][1], `${it.id}: surah`);
    const range = a ? [Number(a), Number(b ?? a)] : [1, SURAHS[surah - 1][3]];
    assert.deepEqual(range, [from, to], `${it.id}: verses`);
    cited++;
  }
  assert.equal(cited, 23);
});

// Where the wording or the number of times comes from one narration, the
// card cites that one; every cited collection has its number.
test('references name the narration of the wording and of the count', () => {
  const source = (id) => ALL.find((it) => it.id === id).source;
  const cases = [
    ['m3', /^سنن ابن ماجه \(3868\)، ونحوه في سنن أبي داود \(5068\) وجامع الترمذي \(3391\)$/],
    ['e3', /^سنن ابن ماجه \(3868\)، ونحوه/],
    ['e5', /جامع الترمذي \(3604\)/],
    ['m5', /مسند أحمد \(مشكاة المصابيح 2399\)/],
    ['e6', /مسند أحمد \(مشكاة المصابيح 2399\)/],
  ];
  for (const [id, re] of cases) assert.match(source(id), re, id);
  for (const it of ALL) {
    for (const book of it.source.split(/،|—| و(?=[^\s])/).filter((x) => /سنن|صحيح|جامع|مسند/.test(x))) {
      assert.match(book, /\(.*\d+\)/, `${it.id}: «${book.trim()}» without a number`);
    }
  }
});

// The ruqyah's verses are the Quran's, its supplications the Sunnah's: a
// description reading "verses and supplications from the Sunnah" would put
// the verses in the Sunnah. Each language names the Quran as its tab does.
test('the ruqyah description names the Quran in every language', () => {
  const dir = new URL('../../app/i18n/', import.meta.url);
  const files = readdirSync(dir).filter((f) => f.endsWith('.json'));
  assert.equal(files.length, 20);
  for (const f of files) {
    const d = JSON.parse(readFileSync(new URL(f, dir), 'utf8'));
    assert.ok(d['adhkar.ruqyah.time'].includes(d['nav.quran']), `${f}: «${d['adhkar.ruqyah.time']}»`);
  }
  assert.equal(JSON.parse(readFileSync(new URL('en.json', dir), 'utf8'))['adhkar.ruqyah.time'],
    'Quran verses and supplications from the Sunnah');
});

