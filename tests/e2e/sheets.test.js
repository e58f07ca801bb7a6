// The shared sheets in a real browser: location (search, presets, GPS),
// calculation and language. The two geocoding services are faked by routes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { host, browser, useHost } from './harness.js';
import { EN, AR, REVERSE, SEARCH, json, openApp, stored, sheetTitle, toastText, titleIn } from './shell-helpers.js';

useHost();

const CAIRO = { name: 'Cairo', admin1: 'Cairo Governorate', country_code: 'eg', latitude: 30.06263, longitude: 31.24967, timezone: 'Africa/Cairo' };
const CASA = { name: 'Casablanca', admin1: 'Casablanca-Settat', country_code: 'MA', latitude: 33.58831, longitude: -7.61138, timezone: 'Africa/Casablanca' };

const rows = (page) => page.locator('#locResults .row').allTextContents();

test('city search: debounced, only the newest answer shows, failures and empty answers', async () => {
  const asked = [];
  const search = async (route) => {
    const q = new URL(route.request().url()).searchParams.get('name');
    asked.push(q);
    if (q === 'Ca') {
      await new Promise((r) => setTimeout(r, 1200)); // slower than the search that follows
      return json(route, { results: [CASA] });
    }
    if (q === 'Cai') return json(route, { results: [CAIRO, { name: 'broken', latitude: 'x', longitude: 1 }] });
    if (q === 'Qqq') return json(route, {});
    return route.abort('internetdisconnected');
  };
  const { ctx, page } = await openApp(browser, host, { routes: [[SEARCH, search]] });
  try {
    await page.click('#view [data-act="loc"]');
    const input = page.locator('#locQ');

    // One character: nothing asked, nothing shown.
    await input.pressSequentially('C');
    await page.waitForTimeout(500);
    assert.deepEqual(asked, []);
    assert.equal(await page.locator('#locResults .row').count(), 0);

    // "Ca" starts a slow search; "Cai" typed before it answers wins.
    await input.pressSequentially('a');
    const firstRow = await page.waitForFunction(() => document.querySelector('#locResults .row')?.textContent);
    assert.equal(await firstRow.jsonValue(), EN['common.loading']);
    await input.pressSequentially('i');
    await page.waitForFunction(() => document.querySelector('#locResults .row b')?.textContent === 'Cairo');
    await page.waitForTimeout(1200); // the "Ca" answer has arrived by now
    assert.deepEqual(asked, ['Ca', 'Cai']);
    // The service's answer first; the offline index adds its own places
    // below it, without a second Cairo.
    const found = await rows(page);
    assert.equal(found[0], 'CairoCairo Governorate, Egypt');
    assert.ok(found.length > 1 && !found.includes('CairoEgypt') && !found.some((r) => /Casablanca/.test(r)), found.join(' | '));

    // Fast typing makes one request, 350 ms after the last key.
    asked.length = 0;
    await input.fill('');
    await input.pressSequentially('Qqq', { delay: 60 });
    await page.waitForFunction((t) => document.querySelector('#locResults .row')?.textContent === t, EN['loc.no_results']);
    assert.deepEqual(asked, ['Qqq']);
    assert.deepEqual(await rows(page), [EN['loc.no_results']]);

    // A failing search that the offline index cannot answer either says so
    // and leaves the presets usable.
    await input.fill('Xqzt');
    await page.waitForFunction((t) => document.querySelector('#locResults .row')?.textContent === t, EN['loc.search_offline']);

    // Deleting back below two characters empties the list, and an answer
    // still on its way for the longer query does not fill it again.
    await input.fill('Ca');
    await page.waitForFunction((t) => document.querySelector('#locResults .row')?.textContent === t, EN['common.loading']);
    await input.fill('C');
    assert.equal(await page.locator('#locResults .row').count(), 0);
    await page.waitForTimeout(1300);
    assert.equal(await page.locator('#locResults .row').count(), 0);

    // Pick a search result: stored with its zone and source "city".
    await input.fill('Cai');
    await page.click('#locResults [data-result="0"]');
    assert.equal(await page.locator('.sheet-wrap').count(), 0);
    const rec = await stored(page, (r) => r.location.name === 'Cairo');
    assert.deepEqual(rec.location, { name: 'Cairo', cc: 'EG', lat: 30.06263, lon: 31.24967, tz: 'Africa/Cairo', source: 'city' });
    assert.match(await page.locator('#view [data-act="loc"]').textContent(), /Cairo, Egypt/);
  } finally {
    await ctx.close();
  }
});

test('offline: the city index answers the search, read only once the location sheet opens', async () => {
  const fetched = [];
  const { ctx, page } = await openApp(browser, host, { routes: [[SEARCH, (route) => route.abort('internetdisconnected')]] });
  page.on('request', (r) => fetched.push(new URL(r.url()).pathname));
  try {
    await page.waitForTimeout(300);
    assert.ok(!fetched.some((p) => p.endsWith('world-cities.txt')), 'not read at start');
    await page.click('#view [data-act="loc"]');
    const input = page.locator('#locQ');
    // query -> the first row's name: any case, no diacritics, Arabic letter
    // forms, a town of under 20,000 people typed in full
    const cases = [
      ['Kano', 'Kano'], ['kano', 'Kano'], ['Lahore', 'Lahore'], ['Dar es Salaam', 'Dar es Salaam'],
      ['Sao Paulo', 'São Paulo'], ['القاهرة', 'Cairo'], ['الاسكندريه', 'Alexandria'], ['Puerto Aysen', 'Puerto Aysén'],
    ];
    for (const [q, first] of cases) {
      await input.fill(q);
      await page.waitForFunction(([name, q]) => document.querySelector('#locQ').value === q &&
        document.querySelector('#locResults .row b')?.textContent === name, [first, q]);
    }
    assert.equal(fetched.filter((p) => p.endsWith('world-cities.txt')).length, 1);
    // Choosing an offline place stores it with the index's zone.
    await input.fill('Kano');
    await page.waitForFunction(() => document.querySelector('#locResults .row b')?.textContent === 'Kano');
    await page.click('#locResults [data-result="0"]');
    const rec = await stored(page, (r) => r.location.name === 'Kano');
    assert.deepEqual(rec.location, { name: 'Kano', cc: 'NG', lat: 12, lon: 8.52, tz: 'Africa/Lagos', source: 'city' });
  } finally {
    await ctx.close();
  }
});

test('presets: listed in the interface language, current one marked, choosing stores it', async () => {
  const { ctx, page } = await openApp(browser, host, { settings: { onboarded: true, lang: 'ar' } });
  try {
    await page.click('#view [data-act="loc"]');
    assert.equal(await sheetTitle(page), AR['loc.title']);
    const presets = page.locator('.sheet [data-preset]');
    assert.equal(await presets.count(), 31);
    // Arabic names; Makkah, the current place, is marked.
    assert.equal(await presets.nth(0).locator('b').textContent(), 'مكة المكرمة');
    assert.equal(await presets.nth(0).getAttribute('aria-current'), 'true');
    await presets.nth(29).click(); // Paris
    const rec = await stored(page, (r) => r.location.cc === 'FR');
    assert.deepEqual(rec.location, { name: 'باريس', cc: 'FR', lat: 48.8566, lon: 2.3522, tz: 'Europe/Paris', source: 'city' });
    // The home view shows the new place at once, Arabic comma before the country.
    assert.match(await page.locator('#view [data-act="loc"]').textContent(), /^باريس، /);
  } finally {
    await ctx.close();
  }
});

test('GPS granted: named by reverse geocoding, device zone kept, sheet closed', async () => {
  const asked = [];
  const { ctx, page } = await openApp(browser, host, {
    context: { permissions: ['geolocation'], geolocation: { latitude: 30.7865, longitude: 31.0004 } },
    routes: [[REVERSE, (route) => {
      asked.push(route.request().url());
      return json(route, { city: '', locality: 'Tanta', principalSubdivision: 'Gharbia', countryCode: 'eg' });
    }]],
  });
  try {
    await page.click('#view [data-act="loc"]');
    await page.click('.sheet [data-act="gps"]');
    await page.waitForFunction((t) => document.querySelector('#toast.on')?.textContent === t, EN['loc.found'].replace('{city}', 'Tanta'));
    assert.equal(await page.locator('.sheet-wrap').count(), 0);
    assert.match(asked[0], /latitude=30\.7865&longitude=31\.0004&localityLanguage=en$/);
    const rec = await stored(page, (r) => r.location.source === 'gps');
    assert.deepEqual(rec.location, { name: 'Tanta', cc: 'EG', lat: 30.7865, lon: 31.0004, tz: 'Asia/Riyadh', source: 'gps' });
    // No longer approximate: the banner inviting GPS is gone.
    assert.equal(await page.locator('#view [data-act="gps"]').count(), 0);
  } finally {
    await ctx.close();
  }
});

test('GPS offline: named after the nearest indexed city within 25 km, unnamed at sea', async () => {
  // fix -> toast, stored record and the home chip (the device zone stays;
  // with no city near, the country comes from it)
  const cases = [
    [12.05, 8.56, EN['loc.found'].replace('{city}', 'Kano'), { name: 'Kano', cc: 'NG' }, 'Kano, Nigeria'],
    [33.5, 18.0, EN['loc.found_plain'], { name: '', cc: 'SA' }, `${EN['loc.current']}, Saudi Arabia`],
  ];
  for (const [latitude, longitude, toast, place, chip] of cases) {
    const { ctx, page } = await openApp(browser, host, {
      context: { permissions: ['geolocation'], geolocation: { latitude, longitude } },
      routes: [[REVERSE, (route) => route.abort('internetdisconnected')]],
    });
    try {
      await page.click('#view [data-act="gps"]');
      await page.waitForFunction((t) => document.querySelector('#toast.on')?.textContent === t, toast);
      const rec = await stored(page, (r) => r.location.source === 'gps');
      assert.deepEqual(rec.location, { ...place, lat: latitude, lon: longitude, tz: 'Asia/Riyadh', source: 'gps' });
      assert.equal(await page.locator('#view [data-act="loc"]').textContent(), chip);
    } finally {
      await ctx.close();
    }
  }
});

test('GPS denied: the toast says so, the location stays, the sheet stays open', async () => {
  const { ctx, page } = await openApp(browser, host, { context: { permissions: [] } });
  try {
    const before = await stored(page, (r) => r.location);
    await page.click('#view [data-act="gps"]'); // the home banner runs the same flow
    await page.waitForFunction((t) => document.querySelector('#toast.on')?.textContent === t, EN['loc.denied']);
    await page.click('#view [data-act="loc"]');
    await page.click('.sheet [data-act="gps"]');
    await page.waitForFunction((t) => document.querySelector('#toast.on')?.textContent === t, EN['loc.denied']);
    assert.equal(await page.locator('.sheet-wrap').count(), 1);
    assert.deepEqual((await stored(page)).location, before.location);
  } finally {
    await ctx.close();
  }
});

test('calculation sheet: Hijri adjustment and imsak clamp, the maghrib switch, the month timetable', async () => {
  const { ctx, page } = await openApp(browser, host, { settings: { onboarded: true, hijriAdjust: 1, imsak: 19 } });
  const shown = () => page.locator('.sheet .hijri-set .stepper b').allTextContents();
  try {
    await page.click('#view [data-act="calc"]');
    assert.deepEqual(await shown(), ['+1', '19']);
    for (let i = 0; i < 3; i++) await page.click('.sheet [data-k="hijriAdjust"][data-step="1"]');
    for (let i = 0; i < 2; i++) await page.click('.sheet [data-k="imsak"][data-step="1"]');
    await page.check('#calcMaghrib');
    assert.deepEqual(await shown(), ['+2', '20']);
    const rec = await stored(page, (r) => r.hijriMaghrib === true);
    assert.deepEqual([rec.hijriAdjust, rec.imsak], [2, 20]);
    await page.click('.sheet [data-act="month"]');
    await page.waitForSelector('#view .month-table');
    assert.equal(await page.isVisible('.sheet-wrap'), false);
  } finally {
    await ctx.close();
  }
});

test('calculation sheet: method, school, time format and clamped offsets', async () => {
  const { ctx, page } = await openApp(browser, host, {
    settings: { onboarded: true, offsets: { fajr: 60, sunrise: 0, dhuhr: 0, asr: 5, maghrib: 0, isha: -60 } },
  });
  const shown = () => page.locator('.sheet .offsets .stepper b').allTextContents();
  const asrTime = () => page.locator('#view .trow').nth(3).locator('.ttime').textContent();
  try {
    await page.click('#view [data-act="calc"]');
    assert.equal(await sheetTitle(page), EN['calc.title']);
    // Makkah: automatic method is Umm al-Qura, named in the first option and the hint.
    const autoName = EN['method.UmmAlQura'];
    assert.equal(await page.locator('#calcMethod option').first().textContent(), EN['calc.auto'].replace('{method}', autoName));
    assert.equal(await page.locator('#calcMethod option').count(), 22);
    assert.match(await page.locator('.sheet .hint').first().textContent(), new RegExp(autoName.replace(/[()]/g, '.')));
    assert.deepEqual(await shown(), ['+60', '0', '0', '+5', '0', '-60']);

    // Clamps at both ends; an ordinary step moves by one and keeps the focus.
    await page.click('.sheet [data-p="fajr"][data-step="1"]');
    await page.click('.sheet [data-p="isha"][data-step="-1"]');
    await page.click('.sheet [data-p="asr"][data-step="-1"]');
    await page.click('.sheet [data-p="dhuhr"][data-step="-1"]');
    assert.deepEqual(await shown(), ['+60', '0', '-1', '+4', '0', '-60']);
    assert.equal(await page.evaluate(() => document.activeElement.dataset.p), 'dhuhr');
    // The last of the four steps is dhuhr's: wait for the record that holds it.
    let rec = await stored(page, (r) => r.offsets.dhuhr === -1);
    assert.deepEqual(rec.offsets, { fajr: 60, sunrise: 0, dhuhr: -1, asr: 4, maghrib: 0, isha: -60 });

    // School: Hanafi moves Asr later, and the automatic label names it.
    const asrShafi = await asrTime();
    await page.check('.sheet input[name="madhab"][value="hanafi"]');
    await page.waitForFunction((t) => document.querySelector('.sheet input[name="madhab"][value="auto"] + span')?.textContent === t,
      EN['calc.madhab_auto'].replace('{name}', EN['calc.hanafi']));
    assert.notEqual(await asrTime(), asrShafi);
    rec = await stored(page, (r) => r.madhab === 'hanafi');

    // Method: stored, and the view beneath names it at once.
    await page.selectOption('#calcMethod', 'Karachi');
    rec = await stored(page, (r) => r.method === 'Karachi');
    assert.match(await page.locator('#view .method').textContent(), /Karachi/);
    assert.equal(await page.inputValue('#calcMethod'), 'Karachi');

    // 24-hour clock.
    await page.check('.sheet input[name="hour12"][value="24"]');
    await stored(page, (r) => r.hour12 === '24');
    assert.match(await page.locator('#view .trow').nth(4).locator('.ttime').textContent(), /^1\d:\d\d$/);
  } finally {
    await ctx.close();
  }
});

test('language sheet: every language in its own script and direction, choosing switches', async () => {
  const { ctx, page } = await openApp(browser, host);
  try {
    await page.click('#view [data-act="lang"]');
    const opts = page.locator('.sheet .opt');
    // The sheets load on first use: wait for the sheet before counting.
    await opts.first().waitFor();
    assert.equal(await opts.count(), 20);
    assert.equal(await opts.nth(0).getAttribute('dir'), 'rtl');
    assert.equal(await opts.nth(0).textContent(), 'العربية');
    assert.equal(await opts.nth(1).getAttribute('dir'), 'ltr');
    assert.equal(await page.locator('.sheet input[name="lang"]:checked').getAttribute('value'), 'en');
    await opts.nth(0).click();
    await page.waitForFunction(() => document.documentElement.lang === 'ar' && document.dir === 'rtl');
    assert.equal(await page.locator('.sheet-wrap').count(), 0);
    assert.ok(titleIn(await page.title(), AR), await page.title());
    await stored(page, (r) => r.lang === 'ar' && r.location.name === 'مكة المكرمة');
    await page.click('#view [data-act="lang"]');
    assert.equal(await page.locator('.sheet input[name="lang"]:checked').getAttribute('value'), 'ar');
  } finally {
    await ctx.close();
  }
});
