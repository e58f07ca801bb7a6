import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseHTML } from 'linkedom';
import { install, fetchStub, jsonResponse } from './helpers/browser.js';

process.env.TZ = 'Asia/Riyadh';
install();
const { state } = await import('../../app/src/store.js');

const DICTS = {
  en: {
    'app.name': 'Farsel',
    'nav.home': 'Prayers',
    'loc.found': 'Location set: {city}',
    'sp.summary': 'Every {n} min · {from} to {to}',
    'only.en': 'English only',
  },
  ar: { 'app.name': 'فارسل', 'nav.home': 'الصلوات', 'loc.found': 'تم تحديد الموقع: {city}', 'only.en': '' },
  fa: { 'app.name': 'فارسل فارسی', 'nav.home': 'نمازها' },
  hi: { 'app.name': 'फ़ारसेल' },
  ru: ['not', 'a', 'dictionary'],
};

// Serves the fixture dictionaries; codes in `down` answer 404, or reject when `reject` is set.
function serve({ down = [], reject = false } = {}) {
  globalThis.fetch = fetchStub((url) => {
    const code = url.match(/\/i18n\/([a-z]+)\.json$/)?.[1];
    if (!DICTS[code] || down.includes(code)) {
      if (reject) throw new TypeError('Failed to fetch');
      return jsonResponse({}, 404);
    }
    return jsonResponse(DICTS[code]);
  });
  return globalThis.fetch;
}

let n = 0;
// A fresh localization module over a page that starts in Arabic, as the real one does.
async function fresh({ storedLang = null, android } = {}) {
  globalThis.document = parseHTML('<!doctype html><html lang="ar" dir="rtl"><head><title>فارسل</title></head><body></body></html>').document;
  if (android === undefined) delete globalThis.Android;
  else globalThis.Android = android;
  state.lang = storedLang;
  state.hour12 = 'auto';
  return import(`../../app/src/i18n.js?case=${++n}`);
}

const root = () => document.documentElement;

test('detectLang follows the browser preferences strictly in order', async () => {
  const { detectLang } = await fresh();
  const cases = [
    [['ms-MY', 'ar'], 'id'],
    [['pt-BR'], 'pt'],
    [['nl', 'de'], 'de'],
    [['nl'], 'en'],
    [['ZH-Hant-TW'], 'zh'],
    [[], 'en'],
  ];
  for (const [languages, want] of cases) {
    Object.defineProperty(globalThis, 'navigator', { configurable: true, value: { languages, language: languages[0] } });
    assert.equal(detectLang(), want, languages.join(','));
  }
  Object.defineProperty(globalThis, 'navigator', { configurable: true, value: { languages: [], language: 'fr-CA' } });
  assert.equal(detectLang(), 'fr', 'navigator.language when the list is empty');
  install();
});

test('a successful switch activates the dictionary, direction, title and the bridge', async () => {
  const calls = [];
  const { setLang, t, lang, isRTL } = await fresh({ android: { setLang: (c) => calls.push(c) } });
  const fetch = serve();

  assert.equal(await setLang('ar'), 'ar');
  assert.equal(state.lang, 'ar');
  assert.equal(lang(), 'ar');
  assert.equal(isRTL(), true);
  assert.equal(root().getAttribute('dir'), 'rtl');
  assert.equal(document.title, 'فارسل');
  assert.deepEqual(calls, ['ar']);
  assert.ok(fetch.calls.every((c) => /\/app\/i18n\/(en|ar)\.json$/.test(c.url)), 'resolved beside the module tree');

  assert.equal(t('nav.home'), 'الصلوات');
  assert.equal(t('only.en'), 'English only', 'missing or empty text falls back to English');
  assert.equal(t('no.such_key'), 'no.such_key');
  assert.equal(t('constructor'), 'constructor', 'no inherited members');

  assert.equal(await setLang('fa'), 'fa');
  assert.equal(root().getAttribute('lang'), 'fa');
  assert.equal(root().getAttribute('dir'), 'rtl');
  assert.equal(document.title, 'فارسل فارسی');
  assert.equal(await setLang('hi'), 'hi');
  assert.equal(root().getAttribute('dir'), 'ltr');
  assert.equal(isRTL(), false);
  assert.deepEqual(calls, ['ar', 'fa', 'hi']);

  const before = fetch.calls.length;
  assert.equal(await setLang('ar'), 'ar');
  assert.equal(fetch.calls.length, before, 'loaded dictionaries are kept');

  assert.equal(await setLang('xx'), 'en', 'unknown codes become English');
  assert.equal(state.lang, 'en');
});

test('a failed switch at run time changes nothing', async () => {
  const calls = [];
  const { setLang, t } = await fresh({ android: { setLang: (c) => calls.push(c) } });
  serve({ down: ['fr'], reject: true });
  await setLang('ar');
  assert.equal(await setLang('fr'), 'ar');
  assert.equal(await setLang('ru'), 'ar', 'a body that is not a dictionary counts as a failure');
  assert.equal(state.lang, 'ar');
  assert.equal(root().getAttribute('lang'), 'ar');
  assert.equal(t('nav.home'), 'الصلوات');
  assert.deepEqual(calls, ['ar']);
});

test('a failed first activation runs in English and leaves state.lang untouched', async () => {
  const calls = [];
  const { setLang, t } = await fresh({ storedLang: 'fr', android: { setLang: (c) => calls.push(c) } });
  serve({ down: ['fr'] });
  assert.equal(await setLang('fr'), 'en');
  assert.equal(state.lang, 'fr');
  assert.equal(t('nav.home'), 'Prayers');
  assert.equal(root().getAttribute('lang'), 'en');
  assert.equal(root().getAttribute('dir'), 'ltr');
  assert.equal(document.title, 'Farsel');
  assert.deepEqual(calls, []);
});

test('with no dictionary at all, t gives the keys', async () => {
  const { setLang, t } = await fresh({ storedLang: 'ar' });
  serve({ down: ['en', 'ar'], reject: true });
  assert.equal(await setLang('ar'), 'en');
  assert.equal(state.lang, 'ar');
  assert.equal(t('nav.home'), 'nav.home');
  assert.equal(t('loc.found', { city: 'Tanta' }), 'loc.found');
});

test('the bridge failing or missing does not break a switch, and no document is needed', async () => {
  const mod = await fresh({ android: { setLang() { throw new Error('wrapper'); } } });
  serve();
  assert.equal(await mod.setLang('ar'), 'ar');
  delete globalThis.document;
  delete globalThis.Android;
  assert.equal(await mod.setLang('hi'), 'hi');
  assert.equal(mod.lang(), 'hi', 'the stored language when there is no root element');
});

test('the latest switch wins over a slower earlier one', async () => {
  const { setLang, t } = await fresh();
  let release;
  const gate = new Promise((r) => { release = r; });
  globalThis.fetch = fetchStub(async (url) => {
    const code = url.match(/\/i18n\/([a-z]+)\.json$/)[1];
    if (code === 'ar') await gate;
    return jsonResponse(DICTS[code]);
  });
  const slow = setLang('ar');
  assert.equal(await setLang('fa'), 'fa');
  release();
  await slow;
  assert.equal(state.lang, 'fa');
  assert.equal(t('nav.home'), 'نمازها');
  assert.equal(root().getAttribute('lang'), 'fa');
});

test('placeholders are replaced literally, once, and only when given', async () => {
  const { setLang, t } = await fresh();
  serve();
  await setLang('en');
  assert.equal(t('loc.found', { city: 'Tanta' }), 'Location set: Tanta');
  assert.equal(t('loc.found'), 'Location set: {city}');
  assert.equal(t('loc.found', { city: '$& {city}' }), 'Location set: $& {city}');
  assert.equal(t('sp.summary', { n: 0, from: '08:00' }), 'Every 0 min · 08:00 to {to}');
  assert.equal(t('loc.found', { town: 'Tanta' }), 'Location set: {city}');
});

test('fmtCountdown', async () => {
  const { fmtCountdown } = await fresh();
  const cases = [
    [-5000, '00:00:00'],
    [(3600 + 120 + 5.999) * 1000, '01:02:05'],
    [100 * 3600 * 1000, '100:00:00'],
    [59999, '00:00:59'],
    [NaN, '00:00:00'],
  ];
  for (const [ms, want] of cases) assert.equal(fmtCountdown(ms), want, String(ms));
});

const NOON = new Date('2026-03-07T12:05:00Z'); // 15:05 in Riyadh

test('fmtTime: hour format, zones and the invalid-zone fallback', async () => {
  const { setLang, fmtTime } = await fresh();
  serve();
  await setLang('en');
  assert.equal(fmtTime(NOON), '3:05 PM');
  state.hour12 = '24';
  assert.equal(fmtTime(NOON), '15:05');
  assert.equal(fmtTime(NOON, 'Asia/Tokyo'), '21:05');
  assert.equal(fmtTime(NOON, 'Mars/Olympus_Mons'), '15:05', 'unknown zone: the device zone');
  assert.equal(fmtTime(NOON, ''), '15:05');
  state.hour12 = '12';
  assert.equal(fmtTime(new Date('2026-03-06T21:30:00Z'), 'UTC'), '9:30 PM');

  await setLang('ar');
  state.hour12 = '24';
  assert.equal(fmtTime(NOON), '15:05', '24-hour even where the locale prefers 12');
  state.hour12 = 'auto';
  assert.match(fmtTime(NOON), /^3:05\s?\S+$/);
});

// A right-to-left line reorders a Latin "PM" away from its hour, so the
// time of day must be written in the language's own script.
test('12-hour times in right-to-left languages carry no Latin letters; Urdu names the time of day', async () => {
  const { fmtTime } = await fresh();
  const cases = [
    ['ur', '2026-03-07T04:05:00Z', '4:05 صبح'],
    ['ur', '2026-03-07T16:58:00Z', '4:58 سہ پہر'],
    ['ur', '2026-03-07T19:30:00Z', '7:30 شام'],
    ['ar', '2026-03-07T16:58:00Z', '4:58 م'],
    ['fa', '2026-03-07T16:58:00Z', null],
  ];
  for (const hour12 of ['12', 'auto']) {
    state.hour12 = hour12;
    for (const [code, at, want] of cases) {
      root().setAttribute('lang', code);
      const got = fmtTime(new Date(at), 'UTC');
      assert.doesNotMatch(got, /[A-Za-z]/, `${code} ${hour12}: ${got}`);
      if (want) assert.equal(got.replace(/\s/g, ' '), want, `${code} ${hour12}`);
    }
  }
  state.hour12 = '24';
  root().setAttribute('lang', 'ur');
  assert.equal(fmtTime(new Date('2026-03-07T16:58:00Z'), 'UTC'), '16:58');
  state.hour12 = 'auto';
});

test('fmtStamp: a medium date and short time; Urdu names the time of day there too', async () => {
  const { fmtStamp } = await fresh();
  const at = new Date('2026-03-07T08:15:00Z'); // 11:15 in Riyadh, the device zone here
  const cases = [
    ['en', 'auto', 'Mar 7, 2026, 11:15 AM'],
    ['en', '24', 'Mar 7, 2026, 11:15'],
    ['ur', 'auto', null],
    ['ur', '12', null],
  ];
  for (const [code, hour12, want] of cases) {
    root().setAttribute('lang', code);
    state.hour12 = hour12;
    const got = fmtStamp(at).replace(/\s/g, ' ');
    if (want) assert.equal(got, want, `${code} ${hour12}`);
    else assert.match(got, /^7 مارچ، 2026، 11:15 صبح$/, `${code} ${hour12}: ${got}`);
  }
  state.hour12 = 'auto';
});

const nonLatinDigit = (s) => [...s].some((ch) => /\p{Nd}/u.test(ch) && !/[0-9]/.test(ch));

test('every formatter uses Latin digits, also in Arabic, Persian, Urdu, Hindi and Bengali', async () => {
  const { fmtTime, fmtDate, fmtHijri, fmtNum, locale } = await fresh();
  for (const code of ['ar', 'fa', 'ur', 'hi', 'bn']) {
    root().setAttribute('lang', code);
    assert.equal(locale(), `${code}-u-nu-latn`);
    for (const s of [fmtTime(NOON), fmtDate(NOON), fmtHijri(NOON), fmtNum(1234567)]) {
      assert.ok(s && !nonLatinDigit(s), `${code}: ${s}`);
    }
  }
  root().setAttribute('lang', 'ar');
  const big = fmtNum(1234567);
  assert.equal(big.replace(/\D/g, ''), '1234567');
  assert.ok(big.length > 7, 'grouped');
  root().setAttribute('lang', 'zh');
  assert.equal(locale(), 'zh-Hans-u-nu-latn');
});

test('fmtDate and fmtHijri format in the given zone', async () => {
  const { fmtDate, fmtHijri } = await fresh();
  root().setAttribute('lang', 'en');
  const late = new Date('2026-03-07T22:00:00Z'); // already the 8th in Riyadh
  assert.equal(fmtDate(late, 'UTC'), 'Saturday, March 7, 2026');
  assert.equal(fmtDate(late, 'Asia/Riyadh'), 'Sunday, March 8, 2026');
  assert.equal(fmtDate(late, 'Bad/Zone'), late.toDateString());
  assert.equal(fmtHijri(late, 'UTC'), 'Ramadan 18, 1447 AH');
  assert.equal(fmtHijri(late, 'Asia/Riyadh'), 'Ramadan 19, 1447 AH');
  assert.equal(fmtHijri(late, 'Bad/Zone'), '');
  assert.equal(fmtHijri(new Date(NaN)), '');
});

test('countryName', async () => {
  const { countryName } = await fresh();
  root().setAttribute('lang', 'en');
  assert.equal(countryName('EG'), 'Egypt');
  assert.equal(countryName(''), '');
  assert.equal(countryName('not a code'), 'not a code');
  root().setAttribute('lang', 'ar');
  assert.equal(countryName('EG'), 'مصر');
  root().setAttribute('lang', 'zh');
  assert.equal(countryName('SA'), '沙特阿拉伯');
});
