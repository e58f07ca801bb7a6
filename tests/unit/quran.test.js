import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { parseHTML } from 'linkedom';
import { install, fetchStub, jsonResponse } from './helpers/browser.js';

install();
const { window: win, document } = parseHTML('<!doctype html><html lang="en"><body><main id="view"></main></body></html>');
globalThis.document = document;
globalThis.scrollTo = () => {};
win.scrollTo = () => {};
win.HTMLElement.prototype.scrollIntoView = function scrollIntoView() { this.scrolledTo = true; };

const TEXT = JSON.parse(readFileSync(new URL('../../node_modules/quran-json/dist/quran.json', import.meta.url), 'utf8'));
const { default: SURAHS, AS_IN_TEXT } = await import('../../app/src/data/surahs.js');
const { default: JUZ } = await import('../../app/src/data/juz.js');
const { state } = await import('../../app/src/store.js');
const Q = await import('../../app/src/views/quran.js');
// The reader's tests here are of the Arabic text alone; the meanings have theirs.
state.quranShow = 'ar';

const MEDINAN = [2, 3, 4, 5, 8, 9, 13, 22, 24, 33, 47, 48, 49, 55, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 76, 98, 99, 110];

test('the surah index agrees with the text file on every name, type and count', () => {
  assert.equal(AS_IN_TEXT.length, 114);
  assert.equal(TEXT.length, 114);
  AS_IN_TEXT.forEach((s, i) => {
    const f = TEXT[i];
    assert.deepEqual(s, [f.id, f.name, f.transliteration, f.verses.length, f.type === 'meccan' ? 1 : 0], `surah ${i + 1}`);
    assert.equal(f.total_verses, f.verses.length);
    assert.match(s[2], /^[\x20-\x7e]+$/);
  });
  assert.deepEqual(SURAHS.filter((s) => !s[4]).map((s) => s[0]), MEDINAN);
  assert.equal(SURAHS.reduce((n, s) => n + s[3], 0), 6236);
});

test('the names shown take the usual spelling where the text file differs, and only there', () => {
  const changed = SURAHS.flatMap((s, i) => (s.join() === AS_IN_TEXT[i].join() ? [] : [[s[0], s[1], s[2]]]));
  assert.deepEqual(changed, [
    [14, 'إبراهيم', 'Ibrahim'], [21, 'الأنبياء', 'Al-Anbiya'], [76, 'الإنسان', 'Al-Insan'],
    [82, 'الانفطار', 'Al-Infitar'], [84, 'الانشقاق', 'Al-Inshiqaq'],
  ]);
});

test('each juz starts where the text marks a quarter, and is named by its opening words', () => {
  const starts = JUZ.map((j) => `${j.surah}:${j.ayah}`);
  assert.deepEqual(starts, ['1:1', '2:142', '2:253', '3:93', '4:24', '4:148', '5:82', '6:111', '7:88', '8:41',
    '9:93', '11:6', '12:53', '15:1', '17:1', '18:75', '21:1', '23:1', '25:21', '27:56', '29:46', '33:31',
    '36:28', '39:32', '41:47', '46:1', '51:31', '58:1', '67:1', '78:1']);
  const plain = (s) => s.replace(/[\u06D6-\u06DB\u06DE]/g, '');
  JUZ.forEach((j, i) => {
    assert.equal(j.n, i + 1);
    const text = TEXT[j.surah - 1].verses[j.ayah - 1].text;
    // Inside a surah the text itself carries the quarter sign at every juz start.
    if (j.ayah > 1) assert.ok(text.startsWith('\u06DE'), `juz ${j.n} at ${starts[i]}`);
    const m = j.name.match(/^(.*?)(?: \((.+)\))?$/);
    assert.equal(Boolean(m[2]), [1, 29, 30].includes(j.n), `short name of juz ${j.n}`);
    const opening = j.n === 1 ? TEXT[0].verses[1].text : text;  // 1:1 is the basmala
    assert.ok(plain(opening).startsWith(m[1] + (plain(opening).length > m[1].length ? ' ' : '')), `name of juz ${j.n}`);
    assert.match(m[1], /[\u064E-\u0650\u0653]/, `juz ${j.n} is vowelled`);
  });
  assert.match(JUZ[28].name, /\(تبارك\)$/);
  assert.match(JUZ[29].name, /\(عمّ\)$/);
});

test('the filter folds names and matches numbers whole', () => {
  const find = (q) => Q.filterSurahs(q).map((s) => s[0]);
  const cases = [
    ['', 114], ['   ', 114],
    ['al baqara', [2]], ['Al-Baqara', [2]], ['albaqarah', [2]], ['AL BAQARAH', [2]],
    ['البقره', [2]], ['البَقَرَة', [2]], ['ال عمران', [3]], ['Ali Imran', [3]], ['al maidah', [5]],
    ['الاسراء', [17]], ['الضحي', [93]], ['al anbiya', [21]], ['إبراهيم', [14]],
    ['1', [1]], ['11', [11]], [' 114 ', [114]], ['٢', []], ['١١', []], ['0', []], ['zzz', []],
  ];
  for (const [q, want] of cases) {
    const got = find(q);
    if (typeof want === 'number') assert.equal(got.length, want, q);
    else assert.deepEqual(got, want, q);
  }
  assert.equal(Q.fold("Al-Ma'idah"), 'almaidah');
  assert.equal(Q.fold('An\u2019Nas\tx'), 'annasx');
  assert.equal(Q.fold('ٱلرَّحۡمَٰنِ'.replace('ۡ', '')), 'الرحمن');
});

test('verses: basmala rules, ornaments in Arabic-Indic digits, the text kept intact', () => {
  const html = (n, marked) => Q.versesHtml(n, TEXT[n - 1].verses, marked);
  const basmalas = (h) => h.split('class="basmala"').length - 1;
  assert.equal(basmalas(html(1)), 0);
  assert.equal(basmalas(html(9)), 0);
  assert.equal(basmalas(html(2)), 1);
  assert.equal(basmalas(html(114)), 1);
  // The same spelling as verse 1:1 (marks in canonical order).
  assert.equal(TEXT[0].verses[0].text.normalize('NFC'), Q.BASMALA.normalize('NFC'));

  const d = parseHTML(`<div>${html(2, 72)}</div>`).document;
  const verses = d.querySelectorAll('.ayah');
  assert.equal(verses.length, 286);
  assert.equal(verses[285].querySelector('.ae').textContent, '\uFD3F٢٨٦\uFD3E');
  const on = d.querySelectorAll('.ayah.on');
  assert.equal(on.length, 1);
  assert.equal(on[0].dataset.a, '72');
  assert.ok(on[0].textContent.startsWith(TEXT[1].verses[71].text));
  assert.ok(on[0].textContent.includes('\u2009'));
  assert.equal(Q.arNum(1234567890), '١٢٣٤٥٦٧٨٩٠');
  assert.match(Q.versesHtml(3, [{ id: 1, text: 'a<b>&"\'' }]), /a&lt;b&gt;&amp;&quot;&#39;/);
});

test('the text loads once, pending loads are shared, and a failure is retried', async () => {
  let answer = () => jsonResponse({}, 503);
  globalThis.fetch = fetchStub(() => answer());
  await assert.rejects(Q.loadQuran());
  answer = () => { throw new TypeError('Failed to fetch'); };
  await assert.rejects(Q.loadQuran());
  answer = () => jsonResponse({ not: 'the text' });
  await assert.rejects(Q.loadQuran());
  answer = () => jsonResponse(TEXT);
  const [a, b] = await Promise.all([Q.loadQuran(), Q.loadQuran()]);
  assert.equal(a, b);
  assert.equal(globalThis.fetch.calls.length, 4);
  assert.equal(globalThis.fetch.calls[0].url, 'quran.json');
  assert.equal(await Q.loadQuran(), a);
  assert.equal(globalThis.fetch.calls.length, 4);
});

test('a long surah is drawn in two parts that add up to the whole text', async () => {
  const v2 = TEXT[1].verses;
  const chars = (n) => v2.slice(0, n).reduce((a, v) => a + v.text.length, 0);
  const first = Q.firstPart(v2, 0);
  assert.ok(first > 5 && first < 100 && chars(first) >= 5000, `first part ${first}`);
  const deep = Q.firstPart(v2, 255);
  assert.ok(deep > 255 && deep < 286, `first part for 2:255 ${deep}`);
  assert.equal(Q.firstPart(TEXT[113].verses, 0), 6);
  assert.equal(Q.firstPart(TEXT[1].verses, 286), 286);

  globalThis.fetch = fetchStub(() => jsonResponse(TEXT));
  await Q.loadQuran();
  state.mushaf = { surah: 2, ayah: 200 };
  const root = document.getElementById('view');
  Q.open('surahs');
  Q.render(root);
  root.onclick({ target: root.querySelector('.q-cont'), currentTarget: root });
  assert.equal(root.querySelectorAll('.ayah').length, Q.firstPart(v2, 200));
  await new Promise((r) => setTimeout(r, 10));
  const whole = parseHTML(`<div>${Q.versesHtml(2, v2, 200)}</div>`).document.querySelector('div');
  assert.equal(root.querySelectorAll('.ayah').length, 286);
  assert.equal(root.querySelector('#quranText').textContent, whole.textContent);
  assert.deepEqual([...root.querySelectorAll('.ayah.on')].map((e) => e.dataset.a), ['200']);
  assert.equal(root.querySelector('.ayah.on').scrolledTo, true);
  root.onclick({ target: root.querySelector('[data-act="back"]'), currentTarget: root });
});

// Drives the view through its delegated handler, as a click would.
const root = document.getElementById('view');
const click = (sel) => {
  const el = root.querySelector(sel);
  assert.ok(el, sel);
  root.onclick({ target: el, currentTarget: root });
};

test('text scale moves in exact tenths and stops at 0.8 and 1.8', async () => {
  globalThis.fetch = fetchStub(() => jsonResponse(TEXT));
  await Q.loadQuran();
  Q.open('surahs');
  state.fontQuran = 1;
  Q.render(root);
  click('[data-surah="1"]');
  for (let i = 0; i < 12; i++) click('[data-font="1"]');
  assert.equal(state.fontQuran, 1.8);
  for (let i = 0; i < 3; i++) click('[data-font="-1"]');
  assert.equal(JSON.stringify(state.fontQuran), '1.5');
  for (let i = 0; i < 20; i++) click('[data-font="-1"]');
  assert.equal(state.fontQuran, 0.8);
  click('[data-font="1"]');
  assert.equal(JSON.stringify(state.fontQuran), '0.9');
  assert.equal(root.querySelector('#quranText').style.getPropertyValue('--qs'), '0.9');
  click('[data-act="back"]');
});

test('khatmah: the thirtieth mark completes once, marks stay, reset keeps the count', () => {
  globalThis.confirm = () => true;
  state.khatmah = { done: [], dates: {}, total: 2 };
  Q.open('juz');
  Q.render(root);
  for (let n = 1; n <= 29; n++) click(`[data-juz="${n}"]`);
  assert.equal(state.khatmah.total, 2);
  click('[data-juz="30"]');
  assert.equal(state.khatmah.total, 3);
  assert.equal(state.khatmah.done.length, 30);
  assert.equal(root.querySelectorAll('.q-jrow.done').length, 30);
  assert.equal(document.getElementById('toast').textContent, 'quran.khatmah_done');

  // Unmarking drops the date; marking again completes again.
  click('[data-juz="7"]');
  assert.equal(state.khatmah.dates['7'], undefined);
  assert.equal(state.khatmah.done.length, 29);
  click('[data-juz="7"]');
  assert.match(state.khatmah.dates['7'], /^\d{4}-\d{2}-\d{2}$/);
  assert.equal(state.khatmah.total, 4);

  globalThis.confirm = () => false;
  click('[data-act="reset"]');
  assert.equal(state.khatmah.done.length, 30);
  globalThis.confirm = () => true;
  click('[data-act="reset"]');
  assert.deepEqual(state.khatmah, { done: [], dates: {}, total: 4 });
  assert.equal(root.querySelectorAll('.q-jrow.done').length, 0);
});


test('the reader plays complete recordings of the catalogue, named by reciter and, where he has several, by kind', async () => {
  const { loadCatalogue, recitationsJson } = await import('../../tools/catalogue.mjs');
  const R = await import('../../app/src/recite.js');
  const cat = JSON.parse(recitationsJson(await loadCatalogue(new URL('../..', import.meta.url).pathname)));
  const list = R.recordings(cat);
  // The five partial recordings would leave surahs silent.
  assert.equal(list.length, cat.reciters.flatMap((r) => r.m).length - 5);
  assert.ok(list.every((r) => /^[a-z]+(-[a-z]+)*\/r[1-5]$/.test(r.key)));
  assert.equal(list[0].key, `${cat.reciters[0].f}/${cat.reciters[0].m[0].id}`);
  const husary = list.filter((r) => r.key.startsWith('mahmoud-khalil-al-husary/'));
  const names = (code) => husary.map((r) => Q.recordingName(r, code));
  assert.ok(names('en').includes('Mahmoud Khalil Al-Husary · Hafs · Murattal'), names('en').join(' | '));
  assert.ok(names('en').includes('Mahmoud Khalil Al-Husary · Mujawwad'));
  assert.ok(names('ur').includes('محمود خليل الحصري · حفص عن عاصم · مرتل'), names('ur').join(' | '));
  assert.equal(Q.recordingName(list[0], 'fr'), cat.reciters[0].en);
  assert.equal(Q.recordingName(list[0], 'ar'), cat.reciters[0].ar);
  assert.equal(R.surahUrl(cat.base, 'mishary-alafasy/r1', 7), `${cat.base}mishary-alafasy/r1/007.mp3`);
  // A stored recording the catalogue no longer has falls back to its first.
  const catalogue = { base: cat.base, list };
  state.quranReciter = 'nobody-here/r1';
  assert.equal(R.chosen(catalogue), list[0].key);
  state.quranReciter = list[3].key;
  assert.equal(R.chosen(catalogue), list[3].key);
  state.quranReciter = '';
});
