import { test } from 'node:test';
import assert from 'node:assert/strict';
import { norm, digits, ayatText, mushafsText, chooseLang, recordingLabel, kindOf, guessOs, folderName, archiveName, fileNamesHtml, openedRecord } from '../../pages/quran-mp3/text.js';
import { crc32, dosTime } from '../../pages/quran-mp3/zip.js';

const DICT = {
  en: { ayat: '{n} verses', n_mushafs: '{n} recordings', rw_hafs: 'Hafs from Asim', rw_warsh: 'Warsh from Nafi', ty_murattal: 'Murattal', ty_special: 'Special recitation', m_mujawwad: 'Mujawwad recording', m_muallim: 'Teaching recording (Muallim)' },
  ar: {}, fr: {}, ur: {}, id: {},
};

test('norm folds names and queries', () => {
  const cases = [
    ['الْفَاتِحَة', 'الفاتحه'],          // harakat and ta marbuta
    ['أ إ آ ٱ', 'ا ا ا ا'],             // hamza seats and wasla
    ['مُوسَىٰ', 'موسي'],                 // dagger alef and alef maqsura
    ['الكـــهف', 'الكهف'],              // tatweel
    ['١١٤ and ٧', '114 and 7'],         // Arabic-Indic digits
    ['Al-Kahf', 'al kahf'], ['al   kahf', 'al kahf'],
    ["Ali 'Imran", 'ali imran'], ['Ali ‘Imran’', 'ali imran'], ['Al-`Asr', 'al asr'],
    ['  Ṭā Hā  ', 'ta ha'],             // Latin diacritics
    ['المؤمنون', 'المومنون'],           // hamza above waw
  ];
  for (const [input, want] of cases) assert.equal(norm(input), want, input);
});

test('digits are Arabic-Indic in Arabic only', () => {
  assert.equal(digits(114, 'ar'), '١١٤');
  assert.equal(digits(114, 'fa'), '114');
  assert.equal(digits(114, 'ur'), '114');
  // Inside the app: its Latin digits, also in the Arabic phrases.
  assert.equal(digits(114, 'ar', true), '114');
  assert.equal(ayatText({}, 'ar', 7, true), '7 آيات');
  assert.equal(mushafsText({}, 'ar', 12, true), '12 مصحفًا');
});

test('Arabic counts use the plural up to ten, the singular above, and the dual for two recordings', () => {
  const table = [
    [ayatText, 'ar', 7, '٧ آيات'], [ayatText, 'ar', 10, '١٠ آيات'], [ayatText, 'ar', 11, '١١ آية'],
    [ayatText, 'ar', 286, '٢٨٦ آية'], [ayatText, 'en', 7, '7 verses'], [ayatText, 'ur', 7, '7 verses'],
    [mushafsText, 'ar', 2, 'مصحفان'], [mushafsText, 'ar', 3, '٣ مصاحف'], [mushafsText, 'ar', 5, '٥ مصاحف'],
    [mushafsText, 'en', 2, '2 recordings'],
  ];
  for (const [fn, lang, n, want] of table) assert.equal(fn(DICT, lang, n), want, `${fn.name} ${lang} ${n}`);
});

test('language choice: parameter, saved, browser (Malay reads Indonesian), English', () => {
  const cases = [
    [['UR', 'fr', ['de']], 'ur'],
    [['xx', 'fr', ['ar']], 'fr'],
    [['xx', '', ['ms-MY', 'fr']], 'id'],
    [['', 'zz', ['de-DE', 'fr-CA']], 'fr'],
    [['', '', ['de']], 'en'],
  ];
  for (const [[param, saved, browser], want] of cases) assert.equal(chooseLang(DICT, param, saved, browser), want);
});

test('recording labels and style kinds', () => {
  const tr = k => DICT.en[k] ?? k;
  const cases = [
    [{ rw: 'حفص عن عاصم', ty: 'مرتل' }, 'Hafs from Asim · Murattal', 'murattal'],
    [{ rw: 'ورش عن نافع', ty: 'مرتل' }, 'Warsh from Nafi · Murattal', 'riwayat'],
    [{ rw: '', ty: 'مجود' }, 'Mujawwad recording', 'mujawwad'],
    [{ rw: '', ty: 'معلّم' }, 'Teaching recording (Muallim)', 'other'],
    [{ rw: 'حفص عن عاصم', ty: 'تلاوة مميزة' }, 'Hafs from Asim · Special recitation', 'other'],
    [{ rw: 'مجهول', ty: 'مجهول' }, 'Hafs from Asim · Murattal', 'riwayat'],
  ];
  for (const [m, label, kind] of cases) {
    assert.equal(recordingLabel(m, tr), label);
    assert.equal(kindOf(m), kind);
  }
});

test('system guess from the user agent', () => {
  const cases = [
    ['Mozilla/5.0 (Linux; Android 14; Pixel 8)', 0, 'phone'],
    ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)', 5, 'phone'],
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)', 5, 'phone'],   // an iPad asking for the desktop site
    ['Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)', 0, 'mac'],
    ['Mozilla/5.0 (Windows NT 10.0; Win64; x64)', 0, 'win'],
    ['Mozilla/5.0 (X11; Linux x86_64)', 0, 'win'],
  ];
  for (const [ua, touch, want] of cases) assert.equal(guessOs(ua, touch), want, ua);
});

test('folder names keep only safe characters', () => {
  const cases = [
    [['Mahmoud Khalil Al-Husary', 'Hafs from Asim · Murattal'], 'Mahmoud Khalil Al-Husary - Hafs from Asim - Murattal'],
    [["Ali 'Imran`s", 'Teaching recording (Muallim)'], 'Ali Imrans - Teaching recording Muallim'],
    [['Ahmed / Al:Ajmi**', 'x'], 'Ahmed Al Ajmi - x'],
    [['محمد', ''], 'Quran MP3'], [['', ''], 'Quran MP3'],
    [['. Ahmed', 'Hafs.. '], 'Ahmed - Hafs'],
  ];
  for (const [[name, label], want] of cases) assert.equal(folderName(name, label), want);
  const long = folderName('A'.repeat(60), 'B'.repeat(60));
  assert.equal(long.length, 90);
  assert.equal(folderName(`${'A'.repeat(89)} b`, 'c').length, 89, 'no trailing space after the cut');
  assert.equal(archiveName('X - Y', 'mac'), 'Quran-MP3 - X - Y - Mac.zip');
});

test('file names are escaped text isolated left to right', () => {
  const bdi = (n) => `<bdi dir="ltr" class="fname">${n}</bdi>`;
  assert.equal(fileNamesHtml('افتح 1-Read-me.html ثم 2-Download-Quran.bat'), `افتح ${bdi('1-Read-me.html')} ثم ${bdi('2-Download-Quran.bat')}`);
  assert.equal(fileNamesHtml('من 001.mp3 إلى 114.mp3، وامتداد .mp3'), `من ${bdi('001.mp3')} إلى ${bdi('114.mp3')}، وامتداد ${bdi('.mp3')}`);
  assert.equal(fileNamesHtml('<b>&"\''), '&lt;b&gt;&amp;&quot;&#39;');
});

test('CRC-32 of known vectors, and DOS time', () => {
  const enc = new TextEncoder();
  assert.equal(crc32(enc.encode('123456789')), 0xcbf43926);
  assert.equal(crc32(new Uint8Array(0)), 0);
  assert.equal(crc32(enc.encode('The quick brown fox jumps over the lazy dog')), 0x414fa339);
  const { time, date } = dosTime(new Date(2026, 2, 5, 13, 45, 59));
  assert.equal(time, 13 * 2048 + 45 * 32 + 29);
  assert.equal(date, 46 * 512 + 3 * 32 + 5);
});

test('the stored "opened" record drops its unreadable members one by one', () => {
  const cases = [
    [undefined, {}], [null, {}], [[1, 2], {}], ['x', {}],
    [{ 'a/r1': [1, 18], 'b/r1': 5, 'c/r2': { 0: 1 }, 'd/r1': 'x', 'e/r1': null }, { 'a/r1': [1, 18] }],
    [{ 'a/r1': [0, 1, 114, 115, 2.5, '3', null] }, { 'a/r1': [1, 114] }],
  ];
  for (const [input, want] of cases) assert.deepEqual(openedRecord(input), want, JSON.stringify(input));
});
