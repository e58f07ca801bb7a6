// Every dictionary must cover exactly the keys the interface asks for, with
// the placeholder names its callers pass; a missing or renamed placeholder
// would show a literal "{name}" to the user.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';

const DIR = new URL('../../app/i18n/', import.meta.url);

// The keys the views use, by namespace, in dictionary order.
const NAMESPACES = {
  app: `
    name section install install_p installed install_ios1 install_ios2
    install_other1 install_other2 get_android get_android_p get_windows
    get_windows_p open_online stats`,
  nav: `label radio home qibla quran adhkar more`,
  common: `close back delete save loading retry smaller larger`,
  prayer: `fajr sunrise dhuhr asr maghrib isha jumuah`,
  home: `next next_tag at no_times no_times_p locate_h locate_p began began_now fajr_ends`,
  ramadan: `imsak iftar imsak_in iftar_in`,
  month: `title prev next print ics date hijri`,
  loc: `
    title set choose is_this confirm current use_gps gps_note search presets no_results
    search_offline finding found found_plain denied unsupported failed`,
  calc: `
    title method auto_tag auto auto_note auto_note_plain madhab madhab_auto
    shafi hanafi madhab_note offsets offsets_note hijri hijri_note hijri_adjust
    hijri_maghrib imsak`,
  method: `
    MWL Egyptian UmmAlQura Kuwait Qatar Dubai Gulf Jordan Karachi Turkey
    Tehran Morocco Algeria Tunisia Indonesia Malaysia Singapore NorthAmerica
    Moonsighting France Russia`,
  sound: `
    choose_for all preview note blocked silent chime takbeer talwa dorano
    kemira pirano ostra haram-makki haram-nabawi`,
  notify: `prayer prayer_in`,
  adhan: `stop`,
  qibla: `title from_north distance static enable turn aligned no_sensor tip`,
  quran: `
    title surahs khatmah search none meccan medinan verses ayah_n juz_n
    continue tap_hint saved load_error source wird progress completed
    mark_done mark_undone reset reset_q khatmah_done settings show show_ar
    show_meaning show_translit show_all meaning_en meaning_by meaning_error`,
  adhkar: `
    title lede morning morning.time evening evening.time after_prayer
    after_prayer.time sleep sleep.time wake_up wake_up.time parents
    parents.time ruqyah ruqyah.time tap tap_n done progress all_done restart
    arabic_note`,
  rem: `
    title add test test_body test_sent enable enable_p enabled blocked
    blocked_p unsupported note at every after f_title f_title_ph f_text
    f_when k_fixed k_interval k_after f_time f_every f_prayer f_minutes
    saved rem_morning rem_evening rem_salawat rem_istighfar rem_parents
    rem_sleep`,
  sp: `
    title sub setup btn on off summary started every min_short custom hours
    from to list list_p order_seq order_rand play need_one voice voice_eg
    no_eg no_voice no_voice_p rate rate_slow rate_normal rate_fast chime
    test tap note`,
  set: `
    title language time_format auto theme theme_system theme_light
    theme_dark haptics`,
  perm: `
    title location notifications compass ask granted denied default unknown
    unsupported`,
  upd: `check check_p checking latest applying fail`,
  about: `title p quran calc audio font cities meanings translit version reset reset_q`,
  welcome: `title p note`,
  more: `title`,
  fx: `
    title sub sub_short amount from to swap list change_base edit_list
    search refresh done none updated note tap`,
  radio: `quick title sub open loading fail direct`,
  listen: `short short_p title sub`,
};
const KEYS = Object.entries(NAMESPACES)
  .flatMap(([ns, names]) => names.split(/\s+/).filter(Boolean).map((n) => `${ns}.${n}`));

// Placeholder names that callers fill in; every other key takes none.
const PLACEHOLDERS = {
  'fx.list': 'cur', 'fx.updated': 'time', 'home.at': 'time', 'loc.found': 'city',
  'calc.auto': 'method', 'calc.auto_note': 'country method', 'calc.madhab_auto': 'name',
  'sound.choose_for': 'prayer', 'notify.prayer': 'prayer', 'notify.prayer_in': 'city',
  'qibla.distance': 'km', 'quran.verses': 'n', 'quran.ayah_n': 'n', 'quran.juz_n': 'n',
  'quran.saved': 'n', 'quran.progress': 'done total', 'quran.completed': 'n',
  'adhkar.tap_n': 'n', 'adhkar.progress': 'done total', 'rem.at': 'time', 'rem.every': 'n',
  'rem.after': 'n prayer', 'upd.check_p': 'v', 'app.stats': 'downloads views',
  'about.version': 'v', 'quran.meaning_by': 'name', 'home.began': 'n prayer', 'home.began_now': 'prayer',
  'ramadan.imsak_in': 'time', 'ramadan.iftar_in': 'time', 'sp.summary': 'from n to', 'sp.started': 'n', 'sp.min_short': 'n',
};

const names = (text) => [...new Set([...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1]))].sort().join(' ');
const load = (file) => JSON.parse(readFileSync(new URL(file, DIR), 'utf8'));
const files = readdirSync(DIR).filter((f) => f.endsWith('.json')).sort();
const en = load('en.json');

test('the key list has 332 distinct keys', () => {
  assert.equal(KEYS.length, 332);
  assert.equal(new Set(KEYS).size, KEYS.length);
});

test('en.json holds exactly the listed keys, in order, with the callers\' placeholders', () => {
  assert.deepEqual(Object.keys(en), KEYS);
  for (const key of KEYS) assert.equal(names(en[key]), PLACEHOLDERS[key] ?? '', key);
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
