// Every dictionary must cover exactly the keys the interface asks for, with
// the placeholder names its callers pass; a missing or renamed placeholder
// would show a literal "{name}" to the user.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { vendorAdhan } from './helpers/adhan.js';

const DIR = new URL('../../app/i18n/', import.meta.url);

// The keys the interface asks for, read from the sources: every t('…') call
// with a literal key, and the keys built at run time from a prefix and the
// lists that complete it.
const SRC = new URL('../../app/src/', import.meta.url);
const sources = readdirSync(SRC, { recursive: true })
  .filter((f) => f.endsWith('.js') && !f.startsWith('vendor'))
  .map((f) => [f, readFileSync(new URL(f, SRC), 'utf8')]);

const literalCalls = new Set(sources.flatMap(([, text]) =>
  [...text.matchAll(/\bt\(\s*'([^'\\]+)'\s*[,)]/g)].map((m) => m[1])));

vendorAdhan();
const { PRAYERS, SOUND_IDS } = await import('../../app/src/store.js');
const { METHOD_IDS } = await import('../../app/src/prayer.js');
const { default: COLLECTIONS } = await import('../../app/src/data/adhkar.js');
const { defaults: REMINDERS } = await import('../../app/src/data/reminders.js');

// Every t(`prefix${…}`) and t('prefix' + …) in the sources, with what fills it in.
const BUILT = {
  'prayer.': PRAYERS,
  'method.': METHOD_IDS,
  'sound.': SOUND_IDS.map((id) => id.replace(/^adhan-/, '')),
  'set.theme_': ['system', 'light', 'dark'],
  'perm.': ['granted', 'denied', 'default', 'unknown', 'unsupported'],
  'adhkar.': COLLECTIONS.flatMap((c) => [c.id, `${c.id}.time`]),
  'rem.': REMINDERS.map((r) => r.id),
  'calc.': ['shafi', 'hanafi'],
  'ramadan.': ['imsak_in', 'iftar_in'],
  'quran.show_': ['ar', 'meaning', 'translit', 'all'],
  'dir.': ['n', 'ne', 'e', 'se', 's', 'sw', 'w', 'nw'],
};
const builtKeys = Object.entries(BUILT).flatMap(([prefix, rest]) => rest.map((r) => prefix + r));

const prefixesInSource = new Set(sources.flatMap(([, text]) => [
  ...[...text.matchAll(/\bt\(`([^`$]*)\$\{/g)].map((m) => m[1]),
  ...[...text.matchAll(/\bt\(\s*'([^']*)'\s*\+/g)].map((m) => m[1]),
]));

// Keys held in tables and handed to t() by a variable (tab labels, section
// titles, error messages): any literal in the sources that names a key.
const literals = new Set(sources.flatMap(([, text]) => [...text.matchAll(/'([a-z]+\.[\w.-]+)'/g)].map((m) => m[1])));

// Placeholder names that callers fill in; every other key takes none.
const PLACEHOLDERS = {
  'fx.list': 'cur', 'fx.updated': 'time', 'fx.as_of': 'date', 'home.at': 'time', 'loc.found': 'city',
  'calc.auto': 'method', 'calc.auto_note': 'country method', 'calc.madhab_auto': 'name',
  'sound.choose_for': 'prayer', 'sound.note_host_off': 'keep more', 'notify.prayer': 'prayer', 'notify.prayer_in': 'city',
  'qibla.distance': 'km', 'quran.verses': 'n', 'quran.ayah_n': 'n', 'quran.juz_n': 'n',
  'quran.saved': 'n', 'quran.progress': 'done total', 'quran.completed': 'n',
  'adhkar.left': 'n', 'adhkar.progress': 'done total', 'rem.at': 'time', 'rem.every': 'n',
  'rem.after': 'n prayer', 'upd.check_p': 'v', 'app.stats': 'downloads views',
  'about.version': 'v', 'quran.meaning_by': 'name', 'home.began': 'n prayer', 'home.began_now': 'prayer',
  'ramadan.imsak_in': 'time', 'ramadan.iftar_in': 'time', 'remind.n': 'n', 'remind.title': 'n prayer',
  'sp.summary': 'from n to', 'sp.started': 'n', 'sp.min_short': 'n', 'title.min': 'n',
};

const own = (o, k) => Object.hasOwn(o, k);
const names = (text) => [...new Set([...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1]))].sort().join(' ');
const load = (file) => JSON.parse(readFileSync(new URL(file, DIR), 'utf8'));
const files = readdirSync(DIR).filter((f) => f.endsWith('.json')).sort();
const en = load('en.json');

test('every prefix the sources build a key from has its list here', () => {
  assert.deepEqual([...prefixesInSource].filter((p) => !Object.hasOwn(BUILT, p)).sort(), []);
});

test('en.json holds every key the sources ask for, and no other', () => {
  const asked = new Set([...literalCalls, ...builtKeys]);
  assert.deepEqual([...asked].filter((k) => !own(en, k)).sort(), [], 'keys asked for that English lacks');
  assert.deepEqual(Object.keys(en).filter((k) => !asked.has(k) && !literals.has(k)), [], 'keys nothing asks for');
  for (const key of Object.keys(en)) assert.equal(names(en[key]), PLACEHOLDERS[key] ?? '', key);
});

for (const file of files) {
  test(`${file}: same keys and placeholders as English, no empty text`, () => {
    const dict = load(file);
    const keys = Object.keys(dict);
    assert.deepEqual(keys.filter((k) => !(k in en)), [], 'keys English lacks');
    assert.deepEqual(Object.keys(en).filter((k) => !(k in dict)), [], 'missing keys');
    for (const key of keys) {
      assert.equal(typeof dict[key], 'string', key);
      assert.notEqual(dict[key].trim(), '', key);
      assert.equal(names(dict[key]), names(en[key]), key);
    }
  });
}
