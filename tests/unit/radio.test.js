// The radio's pure rules, run from its script sources as the build joins
// them, and the consistency of its data files.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, existsSync } from 'node:fs';
import vm from 'node:vm';

const DIR = new URL('../../app/radio/', import.meta.url);
const read = (p) => readFileSync(new URL(p, DIR), 'utf8');

// The parts in build order, in one context without a page (the start-up
// waits for the page's root element, so nothing runs), with the site
// written in as the build does.
function radio() {
  const parts = readdirSync(new URL('src/', DIR)).filter((f) => f.endsWith('.js')).sort();
  const ctx = vm.createContext({ URL, console });
  for (const p of parts) vm.runInContext(read('src/' + p).replaceAll('@SITE@', 'https://farsel.example'), ctx, { filename: p });
  return ctx;
}
const R = radio();
// Arrays made in the script's context compare by value only as plain data.
const plain = (v) => JSON.parse(JSON.stringify(v));

test('back-off waits 2, 4, 8, 16, then 30 s', () => {
  assert.deepEqual([1, 2, 3, 4, 5, 6, 9].map(R.backoff), [2, 4, 8, 16, 30, 30, 30]);
});

test('playlists by their path, services beside the page except on the desktop host', () => {
  const cases = [['https://a/x/index.m3u8', true], ['https://a/x/index.m3u8?token=1', true], ['https://a/x.M3U8', true],
    ['https://a/8s5u5tpdtwzuv', false], ['https://a/m3u8/stream.mp3', false], ['https://a/x.m3u8.mp3', false]];
  for (const [u, want] of cases) assert.equal(R.isPlaylist(u), want, u);
  assert.equal(R.serviceBase({ hostname: '127.0.0.1' }), 'https://farsel.example/quran/radio/');
  assert.equal(R.serviceBase({ hostname: 'localhost' }), 'https://farsel.example/quran/radio/');
  assert.equal(R.serviceBase({ hostname: 'farsel.example' }), '');
  assert.equal(R.withBust('https://a/s', 5), 'https://a/s?_=5');
  assert.equal(R.withBust('https://a/s?x=1', 5), 'https://a/s?x=1&_=5');
});

// The build writes the one site address into the radio and the main page.
const PAYLOAD = new URL('../../build/payload/', import.meta.url);
test('the site address is the main front end\'s', { skip: !existsSync(new URL('radio/app-manifest.json', PAYLOAD)) && 'payload not built' }, () => {
  const { homepage } = JSON.parse(readFileSync(new URL('../../package.json', import.meta.url), 'utf8'));
  const script = readdirSync(new URL('radio/', PAYLOAD)).find((f) => /^app\.[0-9a-f]+\.js$/.test(f));
  assert.match(readFileSync(new URL('radio/' + script, PAYLOAD), 'utf8'), new RegExp(`var SITE = '${homepage}';`));
  assert.match(readFileSync(new URL('index.html', PAYLOAD), 'utf8'), new RegExp(`<meta name="app-site" content="${homepage}">`));
});

test('stored settings are repaired at start', () => {
  const store = (v) => ({ getItem: () => (typeof v === 'string' ? v : JSON.stringify(v)) });
  const cases = [
    [null, { lang: 'ar', vol: 1, autoOff: true, saved: [], st: 'cairo' }],
    ['{not json', { lang: 'ar', vol: 1, autoOff: true, saved: [], st: 'cairo' }],
    [{ lang: 'fr', vol: 0.4, autoOff: false, saved: [{ key: 'k' }], st: 'jazeera' },
      { lang: 'fr', vol: 0.4, autoOff: false, saved: [{ key: 'k' }], st: 'jazeera' }],
    // BBC Arabic radio went off the air on 27 January 2023.
    [{ st: 'bbc' }, { lang: 'ar', vol: 1, autoOff: true, saved: [], st: 'cairo' }],
    [{ saved: {}, st: 'sawt', lang: 'xx', vol: 7 }, { lang: 'ar', vol: 1, autoOff: true, saved: [], st: 'cairo' }],
    [{ st: 'nowhere', vol: 'loud' }, { lang: 'ar', vol: 1, autoOff: true, saved: [], st: 'cairo' }],
  ];
  for (const [raw, want] of cases)
    assert.deepEqual(JSON.parse(JSON.stringify(R.loadSettings(store(raw)))), want, JSON.stringify(raw));
});

test('lookup order: Arabic messages, the page, then English; other languages their dictionary first', () => {
  R.I18N.pageAr = { tab_live: 'مباشر' };
  R.I18N.lang = 'ar';
  R.I18N.dict = null;
  assert.equal(R.T('st_retry', { n: 4 }), 'انقطع الاتصال، إعادة المحاولة بعد 4 ث…');
  assert.equal(R.T('tab_live'), 'مباشر');
  assert.equal(R.T('station'), 'Station');
  assert.equal(R.T('nope'), 'nope');
  R.I18N.lang = 'fr';
  R.I18N.dict = { st_live: 'En direct maintenant', n_jazeera: 'Al Jazeera (fr)' };
  assert.equal(R.T('st_live'), 'En direct maintenant');
  assert.equal(R.T('st_conn'), 'Connecting…');
  assert.equal(R.T('sel', { n: 3, x: 1 }), '3 selected');
  assert.equal(R.T('dl_go', { i: 1 }), 'Saving 1 of {n}: {s}');
  assert.equal(R.stationName(R.stationById('jazeera')), 'Al Jazeera (fr)');
  assert.equal(R.stationName(R.stationById('cairo')), 'Holy Quran Radio, Cairo');
  assert.equal(R.stationSub(R.stationById('general')), 'Egyptian Radio · live');
  R.I18N.lang = 'ar';
  assert.equal(R.stationSub(R.stationById('jazeera')), 'صوت البث المباشر');
  assert.deepEqual([59, 61, 3599, 3600, 3661].map(R.clock), ['0:59', '1:01', '59:59', '1:00:00', '1:01:01']);
});

test('the saved list: library by reciter, surah and time, then added files by time', () => {
  const list = [
    { key: 'l2', local: 'b', t: 20 }, { key: 's2', f: 'sudais', i: 1, t: 1 }, { key: 'h36', f: 'husary', i: 36, t: 5 },
    { key: 'l1', local: 'a', t: 10 }, { key: 'h2b', f: 'husary', i: 2, t: 9 }, { key: 'h2a', f: 'husary', i: 2, t: 3 },
  ];
  assert.deepEqual(plain(R.savedOrder(list).map((r) => r.key)), ['h2a', 'h2b', 'h36', 's2', 'l1', 'l2']);
});

test('the offline radio never repeats the current or a recent pick while it has a choice', () => {
  assert.equal(R.nextPick(1, 0, [], () => 0.99), 0);
  // Two: always the other one.
  const seq = [0.1, 0.1, 0.9, 0.6, 0.2];
  let k = 0;
  assert.equal(R.nextPick(2, 0, [], () => seq[k++ % seq.length]), 1);
  // Four, with 1 recent and 0 current: the draws 0 and 1 are skipped.
  const draws = [0.1, 0.3, 0.6];
  k = 0;
  assert.equal(R.nextPick(4, 0, [1], () => draws[k++]), 2);
  // The recent list keeps min(10, count / 2) entries.
  assert.deepEqual(plain(R.remember([1, 2], 3, 5)), [2, 3]);
  assert.deepEqual(plain(R.remember([], 3, 1)), []);
  const long = [];
  for (let i = 0; i < 30; i++) R.remember(long, i, 40);
  assert.equal(long.length, 10);
});

test('recording labels and what a partial recording holds', () => {
  const cases = [
    [{ rw: 'حفص عن عاصم', ty: 'مرتل' }, 'حفص عن عاصم · مرتل', 'Hafs · Murattal'],
    [{ rw: 'ورش عن نافع', ty: 'مرتل' }, 'ورش عن نافع · مرتل', 'Warsh · Murattal'],
    [{ rw: '', ty: 'مجود' }, 'المصحف المجود', 'Mujawwad'],
    [{ rw: '', ty: 'معلّم' }, 'المصحف المعلّم', 'Teaching (Muallim)'],
    [{ rw: 'شعبة عن عاصم', ty: 'تلاوة مميزة' }, 'شعبة عن عاصم · تلاوة مميزة', 'Shubah · Special'],
    [{ rw: 'رواية أخرى', ty: 'مرتل' }, 'رواية أخرى · مرتل', 'رواية أخرى · Murattal'],
  ];
  for (const [m, ar, en] of cases) {
    assert.equal(R.recordingLabel(m, 'ar'), ar);
    assert.equal(R.recordingLabel(m, 'de'), en);
  }
  const partial = { s: [1, 78, 114] };
  assert.deepEqual([1, 2, 78, 114].map((i) => R.recordingHas(partial, i)), [true, false, true, true]);
  assert.equal(R.surahsOf({}).length, 114);
  assert.equal(R.savedKey('husary', 'r1', 7), 'saved/husary/r1/007.mp3');
  assert.equal(R.PACK.length, 43);
});

test('dictionaries: the 18 languages, 84 keys each, the same keys and placeholders as English', () => {
  const files = readdirSync(new URL('i18n/', DIR)).sort();
  const want = plain(R.LANGS).filter((l) => l !== 'ar' && l !== 'en').map((l) => l + '.json').sort();
  assert.deepEqual(files, want);
  const hidden = new Set(plain(R.EMBED_ONLY_KEYS));
  const extra = ['n_cairo', 'n_general', 'n_sawt', 'n_sharq', 'n_jazeera', 'sub_cairo', 'sub_live', 'sub_eg',
    'online', 'offline'];
  const keys = [...Object.keys(R.EN).filter((k) => !hidden.has(k)), ...extra].sort();
  assert.equal(keys.length, 84);
  const holes = (s) => (String(s).match(/\{\w+\}/g) || []).sort().join();
  for (const f of files) {
    const d = JSON.parse(read('i18n/' + f));
    assert.deepEqual(Object.keys(d).sort(), keys, f);
    for (const k of Object.keys(R.EN))
      if (k in d) assert.equal(holes(d[k]), holes(R.EN[k]), `${f} ${k}`);
    for (const [k, v] of Object.entries(d)) assert.ok(typeof v === 'string' && v.trim(), `${f} ${k}`);
  }
  // Juz 'Amma is the thirtieth juz, not a chapter («장»).
  assert.equal(JSON.parse(read('i18n/ko.json')).q_juz30, '제30주즈 (암마)');
});

test('the Android station list carries the script\'s addresses in the same order', () => {
  const list = JSON.parse(read('stations.json'));
  assert.ok(list._note);
  for (const st of R.STATIONS) assert.deepEqual(list[st.id], st.dm ? ['dm:' + st.vid] : plain(st.u), st.id);
  for (const ch of R.TV) assert.deepEqual(list[ch.id], plain(ch.u), ch.id);
  assert.deepEqual(Object.keys(list).sort(), ['_note', ...R.STATIONS.map((s) => s.id), ...R.TV.map((c) => c.id)].sort());
  assert.deepEqual(JSON.parse(read('android.json')), { code: 3, name: '1.0.2', url: 'https://farsel.example/get.php?f=apk' });
});

test('every static text of the page has its key', () => {
  const html = read('index.html');
  for (const [, k] of html.matchAll(/data-t="([^"]+)"/g)) assert.ok(k in R.EN, k);
});
