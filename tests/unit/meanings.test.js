import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gunzipSync, gzipSync } from 'node:zlib';
import { install, fetchStub, jsonResponse } from './helpers/browser.js';

install();
globalThis.fetch = async (url) => {
  const u = new URL(url);
  if (u.protocol === 'file:') return jsonResponse(JSON.parse(readFileSync(u, 'utf8')));
  throw new Error('offline');
};
const i18n = await import('../../app/src/i18n.js');
const { state } = await import('../../app/src/store.js');
const { MEANINGS, SETS, surahFile } = await import('../../app/src/data/meanings.js');
const M = await import('../../app/src/meanings.js');
const { meaningCredit } = await import('../../app/src/views/quran.js');
const { writeMeanings } = await import('../../tools/build-meanings.mjs');

const ROOT = new URL('../../', import.meta.url).pathname;
const DIST = join(ROOT, 'node_modules/quran-json/dist');

// Every per-surah file equals the package, verse for verse: those the build
// wrote into the payload when there is one, and a fresh set written here.
test('every per-surah file holds the package\'s texts verse for verse', () => {
  const fresh = mkdtempSync(join(tmpdir(), 'meanings-'));
  try {
    writeMeanings(fresh);
    const roots = [fresh, join(ROOT, 'build/payload')].filter((r) => existsSync(join(r, 'meanings')));
    for (const set of SETS) {
      const pkg = JSON.parse(readFileSync(join(DIST, set.file), 'utf8'));
      assert.equal(pkg.length, 114, set.file);
      for (const root of roots) {
        pkg.forEach((s, i) => {
          const built = JSON.parse(gunzipSync(readFileSync(join(root, surahFile(set.id, i + 1)))).toString('utf8'));
          assert.deepEqual(built, s.verses.map((v) => v[set.field]), `${root} ${set.id} surah ${i + 1}`);
        });
      }
    }
  } finally {
    rmSync(fresh, { recursive: true, force: true });
  }
});

test('the meaning is the interface language\'s own where the package has it, else English', () => {
  const own = ['bn', 'en', 'es', 'fr', 'id', 'ru', 'tr', 'ur', 'zh'];
  assert.deepEqual(Object.keys(MEANINGS).sort(), own);
  for (const { code } of i18n.LANGS) {
    assert.equal(M.meaningLang(code), own.includes(code) ? code : 'en', code);
    assert.ok(existsSync(join(DIST, `quran_${M.meaningLang(code)}.json`)), code);
  }
});

test('the display choice: Arabic alone for Arabic, with the meaning for the others, unless chosen', () => {
  state.quranShow = null;
  for (const { code } of i18n.LANGS) assert.equal(M.showMode(code), code === 'ar' ? 'ar' : 'meaning', code);
  for (const v of M.SHOW) {
    state.quranShow = v;
    assert.equal(M.showMode('ar'), v);
    assert.equal(M.showMode('de'), v);
  }
  state.quranShow = 'bogus';
  assert.equal(M.showMode('fr'), 'meaning');
  state.quranShow = null;
});

test('the attribution line names the translator, and says when the meaning is in English', async () => {
  const cases = [
    ['fr', 'fr', 'Traduction des sens : Muhammad Hamidullah', false],
    ['de', 'en', 'Übersetzung der Bedeutungen: Umm Muhammad (Saheeh International)', true],
    ['en', 'en', 'Translation of the meanings: Umm Muhammad (Saheeh International)', false],
    ['ar', 'en', 'ترجمة المعاني: Umm Muhammad (Saheeh International)', true],
  ];
  for (const [ui, code, line, fallback] of cases) {
    await i18n.setLang(ui);
    const html = meaningCredit(ui, code);
    assert.ok(html.replace(/[\u2068\u2069]/g, '').includes(line), `${ui}: ${html}`);
    // The name is its own direction's island, parenthesis and all.
    assert.match(html, /\u2068[^\u2068\u2069]+\u2069<\/p>$/, ui);
    assert.equal(html.includes(i18n.t('quran.meaning_en')), fallback, ui);
  }
  await i18n.setLang('en');
});

test('a surah file loads packed or already unpacked by the server, once, and a failure is retried', async () => {
  const texts = ['first verse', 'second verse'];
  const body = (bytes) => ({ ok: true, status: 200, arrayBuffer: async () => bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) });
  let fail = true;
  globalThis.fetch = fetchStub((url) => {
    if (url.includes('/001.')) return body(gzipSync(JSON.stringify(texts)));
    if (url.includes('/002.')) return body(Buffer.from(JSON.stringify(texts)));
    if (fail) return jsonResponse({}, 404);
    return body(gzipSync(JSON.stringify(['x'])));
  });
  assert.deepEqual(await M.loadSet('en', 1), texts);
  assert.deepEqual(await M.loadSet('en', 1), texts);
  assert.deepEqual(await M.loadSet('translit', 2), texts);
  assert.equal(globalThis.fetch.calls.filter((c) => c.url === surahFile('en', 1)).length, 1);
  await assert.rejects(M.loadSet('en', 3), /unavailable/);
  fail = false;
  assert.deepEqual(await M.loadSet('en', 3), ['x']);
});
