import { test, describe, mock, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { install, fetchStub, jsonResponse } from './helpers/browser.js';

install({ timeZone: 'UTC' });
const geo = await import('../../app/src/geo.js');
const { TZ } = await import('../../app/src/data/tz.js');

const deviceZone = process.env.TZ;
afterEach(() => {
  process.env.TZ = deviceZone;
  delete globalThis.fetch;
  delete globalThis.navigator.geolocation;
  mock.timers.reset();
});

// Let pending promise callbacks run (the timer mock leaves setImmediate alone).
const flush = () => new Promise((r) => setImmediate(r));

function geolocation(outcome) {
  const calls = [];
  globalThis.navigator.geolocation = {
    getCurrentPosition(ok, fail, options) {
      calls.push(options);
      if (outcome instanceof Error) throw outcome;
      if (outcome.code) fail({ code: outcome.code, message: 'x' });
      else ok({ coords: outcome });
    },
  };
  return calls;
}

describe('time-zone table', () => {
  test('zone.tab rows plus the aliases, by country', () => {
    assert.equal(Object.keys(TZ).length, 542);
    assert.equal(new Set(Object.values(TZ)).size, 247);
    assert.ok(Object.values(TZ).every((cc) => /^[A-Z]{2}$/.test(cc)));
  });

  const cases = {
    'Europe/Kyiv': 'UA', 'Pacific/Kanton': 'KI', 'America/Ciudad_Juarez': 'MX', 'America/Coyhaique': 'CL',
    'Asia/Kolkata': 'IN', 'Asia/Calcutta': 'IN', 'Europe/Kiev': 'UA', 'Asia/Istanbul': 'TR',
    // aliases name the place's country, not the target zone's
    'US/Samoa': 'AS', 'Pacific/Johnston': 'US', 'Europe/Belfast': 'GB', 'Asia/Chungking': 'CN',
    'Atlantic/Jan_Mayen': 'NO', 'Antarctica/South_Pole': 'AQ', 'Africa/Asmera': 'ER',
    UTC: '', GMT: '', 'Etc/GMT+3': '', CET: '', EST5EDT: '', '': '', 'asia/riyadh': '',
    constructor: '', __proto__: '', hasOwnProperty: '', toString: '',
  };
  for (const [tz, cc] of Object.entries(cases)) {
    test(`ccFromTz(${JSON.stringify(tz)}) is ${JSON.stringify(cc)}`, () => assert.equal(geo.ccFromTz(tz), cc));
  }
  test('ccFromTz of a non-text is empty', () => {
    for (const v of [undefined, null, 42, {}]) assert.equal(geo.ccFromTz(v), '');
  });
});

describe('device zone and first-run guess', () => {
  // device zone -> name, country, zone (null: the device's own, as the
  // platform spells it) and where the place really lies (an atlas's
  // coordinates, not the table's); the guess must be within 0.5°.
  const cases = [
    ['Asia/Riyadh', 'Makkah', 'SA', 'Asia/Riyadh', 21.42, 39.83],
    ['Asia/Dubai', 'Abu Dhabi', 'AE', 'Asia/Dubai', 24.45, 54.38],
    ['Africa/Cairo', 'Cairo', 'EG', 'Africa/Cairo', 30.04, 31.24],
    ['Europe/London', 'London', 'GB', 'Europe/London', 51.51, -0.13],
    ['Asia/Jakarta', 'Jakarta', 'ID', 'Asia/Jakarta', -6.21, 106.85],
    ['Asia/Kuala_Lumpur', 'Kuala Lumpur', 'MY', 'Asia/Kuala_Lumpur', 3.14, 101.69],
    // no preset in the zone: the zone's own place
    ['Asia/Dhaka', 'Dhaka', 'BD', null, 23.81, 90.41],
    ['Africa/Lagos', 'Lagos', 'NG', null, 6.52, 3.38],
    ['America/Chicago', 'Chicago', 'US', null, 41.88, -87.63],
    ['Asia/Kolkata', 'Kolkata', 'IN', null, 22.57, 88.36],
    ['America/Sao_Paulo', 'Sao Paulo', 'BR', null, -23.55, -46.63],
    ['Asia/Tehran', 'Tehran', 'IR', null, 35.69, 51.39],
    ['Africa/Dar_es_Salaam', 'Dar es Salaam', 'TZ', null, -6.79, 39.21],
    ['Europe/Berlin', 'Berlin', 'DE', null, 52.52, 13.40],
    ['America/Argentina/Buenos_Aires', 'Buenos Aires', 'AR', null, -34.60, -58.38],
    // an alias, as browsers still report some zones, is the place of its zone
    ['Asia/Calcutta', 'Kolkata', 'IN', null, 22.57, 88.36],
    // no country at all
    ['UTC', 'Makkah', 'SA', 'Asia/Riyadh', 21.42, 39.83],
  ];
  for (const [device, name, cc, tz, lat, lon] of cases) {
    test(`device in ${device}`, () => {
      process.env.TZ = device;
      const g = geo.guessLocation('en');
      assert.deepEqual(g, { name, cc, lat: g.lat, lon: g.lon, tz: tz || geo.deviceTz(), source: 'guess' });
      assert.ok(Math.abs(g.lat - lat) < 0.5 && Math.abs(g.lon - lon) < 0.5, `${g.lat}, ${g.lon}`);
    });
  }

  test('every zone of the table with a place lies in a plausible spot and names a place', () => {
    for (const tz of Object.keys(TZ)) {
      const p = geo.zonePlace(tz);
      if (!p) continue;
      assert.ok(Math.abs(p.lat) <= 90 && Math.abs(p.lon) <= 180 && p.name && !p.name.includes('_'), tz);
      assert.equal(p.cc, TZ[tz]);
    }
    // only aliases whose zone is another country's lack a place
    const without = Object.keys(TZ).filter((tz) => !geo.zonePlace(tz));
    assert.ok(without.length < 15, without.join(' '));
    assert.ok(without.includes('Africa/Timbuktu'));
    assert.equal(geo.zonePlace('America/Montreal').name, 'Toronto');
    assert.equal(geo.zonePlace('Asia/Dacca').name, 'Dhaka');
    assert.equal(geo.zonePlace('UTC'), null);
  });

  test('the Indian zone, under either name, is India', () => {
    for (const device of ['Asia/Kolkata', 'Asia/Calcutta']) {
      process.env.TZ = device;
      assert.equal(geo.ccFromTz(geo.deviceTz()), 'IN');
    }
  });

  test('the guess is named in Arabic for ar and in English otherwise', () => {
    process.env.TZ = 'Asia/Dubai';
    assert.equal(geo.guessLocation('ar').name, 'أبو ظبي');
    assert.equal(geo.guessLocation('fr').name, 'Abu Dhabi');
    assert.equal(geo.guessLocation().name, 'Abu Dhabi');
  });

  test('a platform that cannot tell its zone: empty zone, Makkah guess', (t) => {
    t.mock.method(Intl, 'DateTimeFormat', () => { throw new RangeError('no ICU'); });
    assert.equal(geo.deviceTz(), '');
    assert.equal(geo.guessLocation('en').name, 'Makkah');
  });
});

describe('preset cities', () => {
  test('in table order, as candidates without a region', () => {
    const en = geo.presetCities('en');
    const ar = geo.presetCities('ar');
    assert.equal(en.length, 31);
    assert.deepEqual(en[0], { name: 'Makkah', cc: 'SA', lat: 21.4225, lon: 39.8262, tz: 'Asia/Riyadh' });
    assert.deepEqual(en.at(-1), { name: 'New York', cc: 'US', lat: 40.7128, lon: -74.006, tz: 'America/New_York' });
    assert.equal(ar[0].name, 'مكة المكرمة');
    assert.equal(ar[7].name, 'عَمَّان');
    assert.deepEqual(geo.presetCities('de').map((c) => c.name), en.map((c) => c.name));
    for (const c of en) assert.equal(geo.ccFromTz(c.tz) !== '', true, c.name);
  });

  test('presetNear finds the first city within the tolerance on both axes', () => {
    assert.equal(geo.presetNear(21.47, 39.87, 0.06).en, 'Makkah');
    assert.equal(geo.presetNear(21.4225, 39.8862, 0.06), null);
    assert.equal(geo.presetNear(51.5, -0.13, 0.01).en, 'London');
    assert.equal(geo.presetNear(51.52, -0.13, 0.01), null);
  });
});

describe('gps', () => {
  test('asks once, low accuracy, 15 s time-out, positions up to 10 minutes old', async () => {
    const calls = geolocation({ latitude: 48.8566, longitude: 2.3522 });
    assert.deepEqual(await geo.gps(), { lat: 48.8566, lon: 2.3522 });
    assert.deepEqual(calls, [{ enableHighAccuracy: false, timeout: 15000, maximumAge: 600000 }]);
  });

  const failures = [
    ['permission refused', { code: 1 }, 'denied'],
    ['position unavailable', { code: 2 }, 'unavailable'],
    ['time-out', { code: 3 }, 'unavailable'],
    ['platform throws', new Error('boom'), 'unavailable'],
    ['a fix without coordinates', { latitude: null, longitude: 3 }, 'unavailable'],
  ];
  for (const [what, outcome, code] of failures) {
    test(`${what} -> ${code}`, async () => {
      geolocation(outcome);
      await assert.rejects(geo.gps(), { message: code });
    });
  }

  test('no geolocation facility -> unsupported', async () => {
    await assert.rejects(geo.gps(), { message: 'unsupported' });
  });
});

describe('reverse geocoding', () => {
  test('request: path and query keys in order, four decimals, encoded language', async () => {
    globalThis.fetch = fetchStub(() => jsonResponse({}));
    await geo.reverse(30.04441234, -0.12780001, 'zh-Hant');
    await geo.reverse(21, 39.5, 'ar');
    const [a, b] = globalThis.fetch.calls.map((c) => c.url);
    assert.equal(a, `${geo.REVERSE_HOST}/data/reverse-geocode-client?latitude=30.0444&longitude=-0.1278&localityLanguage=zh-Hant`);
    assert.equal(b, `${geo.REVERSE_HOST}/data/reverse-geocode-client?latitude=21.0000&longitude=39.5000&localityLanguage=ar`);
    assert.match(geo.REVERSE_HOST, /^https:\/\/[a-z0-9.-]+$/);
    assert.ok(globalThis.fetch.calls[0].init.signal instanceof AbortSignal);
  });

  const answers = [
    [{ city: 'Cairo', locality: 'Zamalek', principalSubdivision: 'Cairo Governorate', countryCode: 'eg' }, 'Cairo', 'EG'],
    [{ city: '', locality: 'Zamalek', principalSubdivision: 'Cairo Governorate', countryCode: 'EG' }, 'Zamalek', 'EG'],
    [{ city: '', locality: '', principalSubdivision: 'Cairo Governorate', countryCode: 'EG' }, 'Cairo Governorate', 'EG'],
    [{ city: '  ', locality: null, countryCode: '' }, '', ''],
    [{ city: 7, countryCode: 12 }, '', ''],
    [{}, '', ''],
    [null, '', ''],
  ];
  for (const [body, name, cc] of answers) {
    test(`answer ${JSON.stringify(body)} -> ${JSON.stringify({ name, cc })}`, async () => {
      globalThis.fetch = fetchStub(() => jsonResponse(body));
      assert.deepEqual(await geo.reverse(1, 2, 'en'), { name, cc });
    });
  }

  test('a failed status rejects with "reverse", a network failure as it is', async () => {
    globalThis.fetch = fetchStub(() => jsonResponse({ city: 'X' }, 503));
    await assert.rejects(geo.reverse(1, 2, 'en'), { message: 'reverse' });
    globalThis.fetch = fetchStub(() => { throw new TypeError('Failed to fetch'); });
    await assert.rejects(geo.reverse(1, 2, 'en'), TypeError);
  });
});

describe('city search', () => {
  test('request: path and query keys in order, text and language encoded', async () => {
    globalThis.fetch = fetchStub(() => jsonResponse({}));
    await geo.searchCity('São Paulo & co/#1', 'pt');
    const url = globalThis.fetch.calls[0].url;
    assert.equal(url, `${geo.SEARCH_HOST}/v1/search?count=8&format=json&name=S%C3%A3o%20Paulo%20%26%20co%2F%231&language=pt`);
    const u = new URL(url);
    assert.deepEqual([...u.searchParams.keys()], ['count', 'format', 'name', 'language']);
    assert.equal(u.searchParams.get('name'), 'São Paulo & co/#1');
    assert.match(geo.SEARCH_HOST, /^https:\/\/[a-z0-9.-]+$/);
  });

  test('answer mapping: service order kept, bad coordinates dropped, missing texts empty', async () => {
    globalThis.fetch = fetchStub(() => jsonResponse({
      results: [
        { name: 'Paris', admin1: 'Île-de-France', country_code: 'fr', latitude: 48.85341, longitude: 2.3488, timezone: 'Europe/Paris' },
        { name: 'Nowhere', latitude: '12.5', longitude: 5 },
        { name: 'Null Island', latitude: 0, longitude: null },
        { name: 'Paris', country_code: 'US', latitude: 33.66094, longitude: -95.55551 },
        null,
      ],
    }));
    assert.deepEqual(await geo.searchCity('Paris', 'en'), [
      { name: 'Paris', region: 'Île-de-France', cc: 'FR', lat: 48.85341, lon: 2.3488, tz: 'Europe/Paris' },
      { name: 'Paris', region: '', cc: 'US', lat: 33.66094, lon: -95.55551, tz: '' },
    ]);
  });

  test('no results array means no results; never more than 8', async () => {
    globalThis.fetch = fetchStub(() => jsonResponse({ generationtime_ms: 0.3 }));
    assert.deepEqual(await geo.searchCity('zzzz', 'en'), []);
    const many = Array.from({ length: 12 }, (_, i) => ({ name: `C${i}`, latitude: i, longitude: i }));
    globalThis.fetch = fetchStub(() => jsonResponse({ results: many }));
    assert.deepEqual((await geo.searchCity('c', 'en')).map((c) => c.name), many.slice(0, 8).map((c) => c.name));
  });

  test('a failed status rejects with "search"', async () => {
    globalThis.fetch = fetchStub(() => jsonResponse({ reason: 'bad' }, 400));
    await assert.rejects(geo.searchCity('Paris', 'en'), { message: 'search' });
  });
});

describe('the 7 s limit', () => {
  // A server that never answers: only the abort ends the request.
  const hang = () => fetchStub((url, init) => new Promise((_, reject) => {
    init.signal.addEventListener('abort', () => reject(init.signal.reason));
  }));

  for (const [name, call] of [['reverse', () => geo.reverse(1, 2, 'en')], ['searchCity', () => geo.searchCity('Paris', 'en')]]) {
    test(`${name} is aborted after 7000 ms, not before`, async () => {
      mock.timers.enable({ apis: ['setTimeout'] });
      globalThis.fetch = hang();
      let outcome = null;
      call().catch((e) => { outcome = e; });
      await flush();
      mock.timers.tick(6999);
      await flush();
      assert.equal(outcome, null);
      mock.timers.tick(1);
      await flush();
      assert.equal(outcome?.name, 'AbortError');
    });
  }

  test('the timer is cleared once the request settles', async () => {
    mock.timers.enable({ apis: ['setTimeout'] });
    globalThis.fetch = fetchStub(() => jsonResponse({ city: 'Cairo' }));
    await geo.reverse(1, 2, 'en');
    globalThis.fetch = fetchStub(() => jsonResponse({}, 500));
    await geo.searchCity('x', 'en').catch(() => {});
    mock.timers.tick(10000);
    assert.equal(globalThis.fetch.calls[0].init.signal.aborted, false);
  });
});

describe('locateMe', () => {
  const paris = { latitude: 48.8566, longitude: 2.3522 };

  test('a fix abroad keeps the device zone and takes place and country from the service', async () => {
    process.env.TZ = 'Asia/Riyadh';
    geolocation(paris);
    globalThis.fetch = fetchStub(() => jsonResponse({ city: 'Paris', countryCode: 'FR' }));
    assert.deepEqual(await geo.locateMe('fr'), {
      name: 'Paris', cc: 'FR', lat: 48.8566, lon: 2.3522, tz: 'Asia/Riyadh', source: 'gps',
    });
    assert.match(globalThis.fetch.calls[0].url, /localityLanguage=fr$/);
  });

  test('offline: no name, the country of the device zone', async () => {
    process.env.TZ = 'Asia/Riyadh';
    geolocation(paris);
    globalThis.fetch = fetchStub(() => { throw new TypeError('Failed to fetch'); });
    assert.deepEqual(await geo.locateMe('ar'), {
      name: '', cc: 'SA', lat: 48.8566, lon: 2.3522, tz: 'Asia/Riyadh', source: 'gps',
    });
  });

  test('an answer without a country falls back to the zone; an unknown zone leaves it empty', async () => {
    process.env.TZ = 'Europe/Paris';
    geolocation(paris);
    globalThis.fetch = fetchStub(() => jsonResponse({ principalSubdivision: 'Île-de-France' }));
    const a = await geo.locateMe('en');
    assert.deepEqual([a.name, a.cc], ['Île-de-France', 'FR']);
    process.env.TZ = 'UTC';
    globalThis.fetch = fetchStub(() => jsonResponse({}, 500));
    const b = await geo.locateMe('en');
    assert.deepEqual([b.name, b.cc, b.tz], ['', '', 'UTC']);
  });

  test('a GPS failure propagates and nothing is asked of the network', async () => {
    geolocation({ code: 1 });
    globalThis.fetch = fetchStub(() => jsonResponse({}));
    await assert.rejects(geo.locateMe('en'), { message: 'denied' });
    await assert.rejects((delete globalThis.navigator.geolocation, geo.locateMe('en')), { message: 'unsupported' });
    assert.equal(globalThis.fetch.calls.length, 0);
  });
});
