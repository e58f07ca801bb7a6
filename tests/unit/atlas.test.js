// The offline city index: folding, ranking and nearest place on a small
// fixture; the GPS flow naming a fix from it when reverse geocoding is out of
// reach; and, once the build has written it, the real index (size, zones
// near borders, Arabic names, a table of searches and fixes).
import { test, describe, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, existsSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { join } from 'node:path';
import { install, fetchStub } from './helpers/browser.js';

install({ timeZone: 'UTC' });
const atlas = await import('../../app/src/atlas.js');
const geo = await import('../../app/src/geo.js');

const ROOT = join(import.meta.dirname, '../..');
const BUILT = join(ROOT, 'app/world-cities.txt');

// An index in the built format: digest line, zone line, one place a line,
// most populous first.
function indexText(rows) {
  const zones = [...new Set(rows.map((r) => r[4]))];
  return `fixture\n${zones.join(' ')}\n` +
    [...rows].sort((a, b) => b[5] - a[5]).map(([name, cc, lat, lon, tz, pop, ar = '', alt = '']) =>
      atlas.indexLine({ name, cc, lat, lon, pop, ar, alt }, zones.indexOf(tz))).join('\n') + '\n';
}

const FIXTURE = indexText([
  ['Lagos', 'NG', 6.45, 3.39, 'Africa/Lagos', 9000000, 'لاجوس'],
  ['Lagos', 'PT', 37.1, -8.67, 'Europe/Lisbon', 18831],
  ['Lagos de Moreno', 'MX', 21.36, -101.93, 'America/Mexico_City', 98206],
  ['Ota Lagosa', 'NG', 6.69, 3.23, 'Africa/Lagos', 163783],
  ['Cairo', 'EG', 30.0444, 31.2357, 'Africa/Cairo', 7734614, 'القاهرة'],
  ['Tanta', 'EG', 30.79, 31.0, 'Africa/Cairo', 404901, 'طنطا'],
  ['Makkah', 'SA', 21.4225, 39.8262, 'Asia/Riyadh', 1323624, 'مكة المكرمة', 'Mecca'],
]);

describe('folding', () => {
  const same = [
    ['São Paulo', 'sao paulo'], ['Şanlıurfa', 'sanliurfa'], ['Zürich', 'ZURICH'], ['İstanbul', 'istanbul'],
    ['Port-au-Prince', 'port au prince'], ['Qo‘qon', 'Qoqon'], ['  Dar  es   Salaam ', 'dar es salaam'],
    ['القاهرة', 'القاهره'], ['أبو ظبي', 'ابو ظبى'], ['الإسكندرية', 'الاسكندريه'], ['آمد', 'امد'],
    ['عَمَّان', 'عمان'], ['مكـة', 'مكة'], ['کرمان', 'كرمان'],
  ];
  for (const [a, b] of same) test(`${a} and ${b} fold alike`, () => assert.equal(atlas.fold(a), atlas.fold(b)));
  test('different places stay apart', () => {
    assert.notEqual(atlas.fold('Lagos'), atlas.fold('Lages'));
    assert.notEqual(atlas.fold('بصرة'), atlas.fold('نصرة'));
  });
});

describe('search and nearest place on a fixture', () => {
  const index = atlas.parseIndex(FIXTURE);
  const all = index.entries.map((e) => atlas.placeOf(index, e));
  const byName = (name) => all.find((p) => p.name === name);

  test('the index reads every place with its zone', () => {
    assert.equal(index.entries.length, 7);
    assert.deepEqual(byName('Cairo'),
      { name: 'Cairo', cc: 'EG', lat: 30.0444, lon: 31.2357, tz: 'Africa/Cairo', pop: 7734614, ar: 'القاهرة' });
  });

  test('whole names first, then starts of names, then starts of later words; by population within each', () => {
    const names = (q) => atlas.findIn(index, q).map((p) => `${p.name} ${p.cc}`);
    assert.deepEqual(names('lagos'), ['Lagos NG', 'Lagos PT', 'Lagos de Moreno MX', 'Ota Lagosa NG']);
    assert.deepEqual(names('LAGOS DE'), ['Lagos de Moreno MX']);
    assert.deepEqual(names('mecca'), ['Makkah SA']);
    assert.deepEqual(names('القاهره'), ['Cairo EG']);
    assert.deepEqual(names('ago'), []);
    assert.deepEqual(names(' '), []);
    assert.equal(atlas.findIn(index, 'la', 2).length, 2);
  });

  test('a candidate takes the Arabic name in Arabic only', () => {
    const cairo = byName('Cairo');
    assert.deepEqual(atlas.candidate(cairo, 'ar'),
      { name: 'القاهرة', region: '', cc: 'EG', lat: 30.0444, lon: 31.2357, tz: 'Africa/Cairo' });
    assert.equal(atlas.candidate(cairo, 'fr').name, 'Cairo');
    assert.equal(atlas.candidate(all.find((p) => p.cc === 'PT'), 'ar').name, 'Lagos');
  });

  test('the nearest place within the distance, none beyond', () => {
    assert.equal(atlas.nearestIn(index, 30.75, 31.05, 25).name, 'Tanta');
    assert.equal(atlas.nearestIn(index, 30.3, 31.1, 25), null);  // 31 km from Cairo, 55 from Tanta
    assert.equal(atlas.nearestIn(index, 30.0444, 31.2357, 25).name, 'Cairo');
    assert.equal(atlas.nearestIn(index, 33.5, 18.0, 25), null);  // the middle of the sea
  });
});

describe('a GPS fix without reverse geocoding', () => {
  afterEach(() => {
    delete globalThis.fetch;
    delete globalThis.navigator.geolocation;
  });
  const fix = (lat, lon) => {
    globalThis.navigator.geolocation = { getCurrentPosition: (ok) => ok({ coords: { latitude: lat, longitude: lon } }) };
  };
  const offline = () => {
    globalThis.fetch = fetchStub((url) => {
      if (url === 'world-cities.txt') return { ok: true, status: 200, text: async () => FIXTURE };
      throw new TypeError('Failed to fetch');
    });
  };

  test('is named after the nearest indexed city, in the interface language', async () => {
    process.env.TZ = 'Asia/Riyadh';
    offline();
    fix(30.7865, 31.0004);
    assert.deepEqual(await geo.locateMe('en'), { name: 'Tanta', cc: 'EG', lat: 30.7865, lon: 31.0004, tz: 'Asia/Riyadh', source: 'gps' });
    assert.equal((await geo.locateMe('ar')).name, 'طنطا');
  });

  test('stays unnamed at sea, with the country of the device zone', async () => {
    process.env.TZ = 'Asia/Riyadh';
    offline();
    fix(33.5, 18.0);
    assert.deepEqual(await geo.locateMe('en'), { name: '', cc: 'SA', lat: 33.5, lon: 18.0, tz: 'Asia/Riyadh', source: 'gps' });
  });
});

describe('merging search answers', () => {
  test('one country, under 10 km apart, is one place', () => {
    const cairo = { cc: 'EG', lat: 30.0444, lon: 31.2357 };
    assert.ok(geo.samePlace(cairo, { cc: 'EG', lat: 30.06263, lon: 31.24967 }));
    assert.ok(!geo.samePlace(cairo, { cc: 'EG', lat: 30.03, lon: 31.47 }));  // New Cairo, 22 km
    assert.ok(!geo.samePlace(cairo, { cc: 'SD', lat: 30.0444, lon: 31.2357 }));
  });
});

describe('the built index', { skip: !existsSync(BUILT) && 'index not built' }, () => {
  const text = existsSync(BUILT) ? readFileSync(BUILT, 'utf8') : '';
  const index = atlas.parseIndex(text);
  const places = index.entries.map((e) => atlas.placeOf(index, e));
  // the most populous place of that name and country
  const find = (name, cc) => places.find((p) => p.name === name && p.cc === cc);

  test('its size: some 23,000 places in well under 1.5 MB', () => {
    const bytes = Buffer.byteLength(text);
    assert.ok(places.length > 20000 && places.length < 30000, String(places.length));
    assert.ok(bytes < 1.5e6, `${bytes} bytes`);
    assert.ok(gzipSync(text).length < 0.6e6);
    // small capitals are kept with the towns of 15,000 people and more
    for (const [name, cc] of [['Vaduz', 'LI'], ['Valletta', 'MT'], ['San Marino', 'SM'], ['Funafuti', 'TV']]) {
      assert.ok(find(name, cc), name);
    }
    assert.ok(places.every((p) => /^[A-Z]{2}$/.test(p.cc) && p.tz.includes('/') && p.pop >= 0), 'well-formed rows');
    assert.ok(places.every((p, i) => i === 0 || places[i - 1].pop >= p.pop), 'most populous first');
  });

  test('places near zone borders have the zone in force there today', () => {
    const cases = [
      ['Juárez', 'MX', 'America/Ciudad_Juarez'], ['El Paso', 'US', 'America/Denver'],
      ['Tijuana', 'MX', 'America/Tijuana'], ['Heroica Matamoros', 'MX', 'America/Matamoros'],
      ['Coyhaique', 'CL', 'America/Coyhaique'], ['Tornio', 'FI', 'Europe/Helsinki'],
      ['Jayapura', 'ID', 'Asia/Jayapura'], ['Zaranj', 'AF', 'Asia/Kabul'],
      ['Madhubani', 'IN', 'Asia/Kolkata'], ['Biratnagar', 'NP', 'Asia/Kathmandu'],
      ['Khowai', 'IN', 'Asia/Kolkata'], ['Zhanjiang', 'CN', 'Asia/Shanghai'],
      ['Sevastopol', 'UA', 'Europe/Simferopol'], ['Kaliningrad', 'RU', 'Europe/Kaliningrad'],
      ['Narva', 'EE', 'Europe/Tallinn'], ['Gaza', 'PS', 'Asia/Gaza'], ['Hebron', 'PS', 'Asia/Hebron'],
      ['Aţ Ţafīlah', 'JO', 'Asia/Amman'],
    ];
    for (const [name, cc, tz] of cases) assert.equal(find(name, cc)?.tz, tz, `${name} ${cc}`);
  });

  test('Arab world places carry their Arabic names; presets keep theirs', () => {
    const cases = [
      ['Makkah', 'SA', 'مكة المكرمة'], ['Riyadh', 'SA', 'الرياض'], ['Cairo', 'EG', 'القاهرة'],
      ['Luxor', 'EG', 'الأقصر'], ['Mosul', 'IQ', 'الموصل'], ['Sharjah', 'AE', 'الشارقة'],
      ['Marrakesh', 'MA', 'مراكش'], ['Nouakchott', 'MR', 'نواكشوط'], ['Gaza', 'PS', 'غزة'],
    ];
    for (const [name, cc, ar] of cases) assert.equal(find(name, cc)?.ar, ar, name);
  });

  test('searches find their cities first', () => {
    const cases = [
      ['Kano', 'Kano NG'], ['kano', 'Kano NG'], ['Lahore', 'Lahore PK'], ['Dar es Salaam', 'Dar es Salaam TZ'],
      ['Sao Paulo', 'São Paulo BR'], ['القاهرة', 'Cairo EG'], ['الاسكندريه', 'Alexandria EG'],
      ['makkah', 'Makkah SA'], ['Mecca', 'Makkah SA'], ['Dhaka', 'Dhaka BD'], ['Lagos', 'Lagos NG'],
      ['Fes', 'Fès MA'], ['لندن', 'London GB'], ['Puerto Aysen', 'Puerto Aysén CL'],
    ];
    for (const [q, first] of cases) {
      const hit = atlas.findIn(index, q, 1)[0];
      assert.equal(hit && `${hit.name} ${hit.cc}`, first, q);
    }
    assert.ok(find('Puerto Aysén', 'CL').pop < 20000, 'a town under 20,000 people');
  });

  test('a fix is named after the nearest place within 25 km, in sea and desert after none', () => {
    const cases = [
      [12.05, 8.6, 'Kano'], [30.0, 31.3, 'Cairo'], [21.4225, 39.8262, 'Makkah'], [51.5, -0.12, 'London'],
      [33.5, 18.0, null], [25.0, -40.0, null], [23.5, 12.5, null], [-25.0, 128.0, null],
    ];
    for (const [lat, lon, name] of cases) assert.equal(atlas.nearestIn(index, lat, lon, 25)?.name ?? null, name, `${lat}, ${lon}`);
    assert.equal(atlas.nearestIn(index, 30.7865, 31.0004, 25).ar, 'طنطا');
  });
});
