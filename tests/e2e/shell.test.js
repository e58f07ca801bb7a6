// The booted shell in a real browser: first start, language switch, hash
// routing, theme, keyboard use.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { host, browser, useHost } from './harness.js';
import { EN, AR, openApp, stored, sheetTitle, titleIn } from './shell-helpers.js';

useHost();

test('first start: welcome once, guessed location, switch to Arabic and back', async () => {
  const { ctx, page, errors } = await openApp(browser, host, { onboarded: false });
  try {
    // Device zone Asia/Riyadh, browser language English: Makkah, in English.
    assert.equal(await sheetTitle(page), EN['welcome.title']);
    let rec = await stored(page, (r) => r.onboarded && r.location);
    assert.equal(rec.lang, 'en');
    assert.deepEqual(rec.location, { name: 'Makkah', cc: 'SA', lat: 21.4225, lon: 39.8262, tz: 'Asia/Riyadh', source: 'guess' });
    assert.equal(await page.locator('.sheet .guess h3').textContent(), EN['loc.is_this']);
    assert.equal(await page.locator('.sheet .guess-place').textContent(), 'Makkah, Saudi Arabia');
    assert.equal(await page.getAttribute('html', 'dir'), 'ltr');
    assert.ok(titleIn(await page.title(), EN), await page.title());

    // Choosing Arabic in the welcome sheet re-opens it in Arabic, renames the city.
    await page.selectOption('#welcomeLang', 'ar');
    await page.waitForFunction((t) => document.querySelector('.sheet-hd h2')?.textContent === t, AR['welcome.title']);
    assert.equal(await page.getAttribute('html', 'dir'), 'rtl');
    assert.equal(await page.getAttribute('html', 'lang'), 'ar');
    assert.ok(titleIn(await page.title(), AR), await page.title());
    assert.equal(await sheetTitle(page), AR['welcome.title']);
    assert.equal(await page.locator('.sheet-wrap').count(), 1);
    assert.equal(await page.inputValue('#welcomeLang'), 'ar');
    rec = await stored(page, (r) => r.lang === 'ar' && r.location.name !== 'Makkah');
    assert.equal(rec.location.name, 'مكة المكرمة');
    assert.match(await page.locator('#tabs [data-tab="home"]').textContent(), new RegExp(AR['nav.home']));

    await page.selectOption('#welcomeLang', 'en');
    await page.waitForFunction((t) => document.querySelector('.sheet-hd h2')?.textContent === t, EN['welcome.title']);
    assert.equal(await page.getAttribute('html', 'dir'), 'ltr');
    assert.ok(titleIn(await page.title(), EN), await page.title());
    rec = await stored(page, (r) => r.lang === 'en' && r.location.name === 'Makkah');
    assert.equal(rec.location.source, 'guess');

    // Shown once: a reload boots straight to the home view.
    await page.reload();
    await page.waitForSelector('#app #view > *');
    await page.waitForTimeout(200);
    assert.equal(await page.locator('.sheet-wrap').count(), 0);
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});

test('welcome buttons lead to the location sheet and the GPS flow; a denied GPS opens the city list', async () => {
  const { ctx, page } = await openApp(browser, host, { onboarded: false });
  try {
    await page.click('.sheet [data-act="city"]');
    assert.equal(await sheetTitle(page), EN['loc.title']);
    assert.equal(await page.locator('.sheet-wrap').count(), 1);
  } finally {
    await ctx.close();
  }
  const gps = await openApp(browser, host, { onboarded: false, context: { permissions: [] } });
  try {
    await gps.page.click('.sheet [data-act="gps"]');
    await gps.page.waitForFunction((t) => document.querySelector('#toast.on')?.textContent === t, EN['loc.denied']);
    await gps.page.waitForFunction((t) => document.querySelector('.sheet-hd h2')?.textContent === t, EN['loc.title']);
    assert.equal(await gps.page.locator('.sheet [data-preset]').count(), 31);
    assert.equal((await stored(gps.page)).location.source, 'guess');
  } finally {
    await gps.ctx.close();
  }
});

test('first start away from the presets: the place of the device zone, confirmed in the welcome sheet', async () => {
  // device zone and browser language -> the interface language and the
  // place line the welcome sheet shows
  const cases = [
    ['Asia/Dhaka', 'en-US', 'en', 'Dhaka, Bangladesh'],
    ['Africa/Lagos', 'ha-NG', 'ha', 'Lagos, Nigeria'],
    ['America/Chicago', 'en-US', 'en', 'Chicago, United States'],
  ];
  for (const [timezoneId, locale, lang, line] of cases) {
    const { ctx, page } = await openApp(browser, host, { onboarded: false, context: { timezoneId, locale } });
    try {
      await page.waitForSelector('.sheet .guess-place');
      assert.equal(await page.getAttribute('html', 'lang'), lang);
      assert.equal(await page.locator('.sheet .guess-place').textContent(), line, timezoneId);
      // The home banner stays until the place is confirmed.
      assert.equal(await page.locator('#view .banner').count(), 1);
    } finally {
      await ctx.close();
    }
  }

  const { ctx, page } = await openApp(browser, host, { onboarded: false, context: { timezoneId: 'Asia/Dhaka' } });
  try {
    await page.click('.sheet [data-act="yes"]');
    assert.equal(await page.locator('.sheet-wrap').count(), 0);
    const rec = await stored(page, (r) => r.location.source === 'city');
    assert.equal(rec.location.name, 'Dhaka');
    assert.equal(rec.location.cc, 'BD');
    assert.ok(Math.abs(rec.location.lat - 23.81) < 0.5 && Math.abs(rec.location.lon - 90.41) < 0.5);
    assert.equal(await page.locator('#view .banner').count(), 0);
    assert.match(await page.locator('#view [data-act="loc"]').textContent(), /^Dhaka, Bangladesh$/);
  } finally {
    await ctx.close();
  }
});

test('location repair: a record without a country takes the nearby preset or the device zone', async () => {
  const cases = [
    [{ name: 'Old', cc: '', lat: 21.45, lon: 39.87, tz: '', source: 'old' }, { cc: 'SA', tz: 'Asia/Riyadh', name: 'Old' }],
    [{ name: 'Far', cc: '', lat: 48.2, lon: 16.37, tz: '', source: 'old' }, { cc: 'SA', tz: 'Asia/Riyadh' }],
    [{ name: 'Far', cc: '', lat: 48.2, lon: 16.37, tz: 'Europe/Vienna', source: 'old' }, { cc: 'AT', tz: 'Europe/Vienna' }],
    // Unusable coordinates count as no location: the first-run guess replaces it.
    [{ name: 'Broken', cc: '', lat: 'x', lon: null, tz: '', source: 'old' }, { name: 'Makkah', cc: 'SA', source: 'guess' }],
  ];
  for (const [location, want] of cases) {
    const { ctx, page } = await openApp(browser, host, { settings: { onboarded: true, location } });
    try {
      const rec = await stored(page, (r) => r.location?.cc);
      for (const [k, v] of Object.entries(want)) assert.equal(rec.location[k], v, `${JSON.stringify(location)} ${k}`);
    } finally {
      await ctx.close();
    }
  }
});

test('hash routing: views, unknown hashes, currency under the home tab', async () => {
  const { ctx, page, errors } = await openApp(browser, host, { hash: '#qibla' });
  const current = () => page.locator('#tabs a[aria-current="page"]').getAttribute('data-tab');
  const heading = () => page.locator('#view h1').first().textContent();
  try {
    assert.equal(await heading(), EN['qibla.title']);
    assert.equal(await current(), 'qibla');
    assert.equal(await page.locator('#tabs a').count(), 6);
    assert.equal(await page.getAttribute('#tabs', 'aria-label'), EN['nav.label']);

    const table = [
      ['#quran', EN['quran.title'], 'quran'],
      ['#radio', EN['radio.title'], 'radio'],
      ['#adhkar', EN['adhkar.title'], 'adhkar'],
      ['#more', EN['more.title'], 'more'],
      ['#currency', EN['fx.title'], 'home'],
      ['#nothing-here', null, 'home'],
      ['#', null, 'home'],
      ['#__proto__', null, 'home'],
    ];
    for (const [hash, title, tab] of table) {
      await page.evaluate((h) => { location.hash = h; }, hash);
      await page.waitForFunction((t) => document.querySelector('#tabs a[aria-current="page"]')?.dataset.tab === t
        && document.querySelector('#view > *'), tab);
      if (title) assert.equal(await heading(), title, hash);
      else assert.equal(await page.locator('#view .times').count(), 1, `${hash} shows home`);
      assert.equal(await current(), tab, hash);
    }

    // Tab links route too.
    await page.click('#tabs [data-tab="adhkar"]');
    await page.waitForFunction(() => location.hash === '#adhkar');
    assert.equal(await heading(), EN['adhkar.title']);
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});

test('the theme follows the system dark mode unless one is chosen', async () => {
  const { ctx, page } = await openApp(browser, host, { context: { colorScheme: 'light' } });
  const theme = () => page.evaluate(() => [document.documentElement.dataset.theme,
    document.querySelector('meta[name="theme-color"]').content,
    getComputedStyle(document.body).backgroundColor]);
  try {
    assert.deepEqual(await theme(), ['light', '#0B5D4B', 'rgb(242, 245, 241)']);
    await page.emulateMedia({ colorScheme: 'dark' });
    await page.waitForFunction(() => document.documentElement.dataset.theme === 'dark');
    assert.deepEqual(await theme(), ['dark', '#0B1512', 'rgb(10, 20, 17)']);
    await page.emulateMedia({ colorScheme: 'light' });
    await page.waitForFunction(() => document.documentElement.dataset.theme === 'light');
  } finally {
    await ctx.close();
  }
  const fixed = await openApp(browser, host, { settings: { onboarded: true, theme: 'light' }, context: { colorScheme: 'dark' } });
  try {
    await fixed.page.emulateMedia({ colorScheme: 'dark' });
    assert.equal(await fixed.page.evaluate(() => document.documentElement.dataset.theme), 'light');
  } finally {
    await fixed.ctx.close();
  }
});

test('keyboard: sheets open and close by keyboard, focus returns, one sheet at a time', async () => {
  const { ctx, page } = await openApp(browser, host);
  const focused = () => page.evaluate(() => {
    const a = document.activeElement;
    return a?.matches('[data-close]') ? 'close' : a?.dataset.act || a?.dataset.tab || a?.id || a?.tagName;
  });
  try {
    // Tab from the start of the page reaches the location chip first.
    await page.keyboard.press('Tab');
    assert.equal(await focused(), 'loc');
    await page.keyboard.press('Enter');
    await page.waitForSelector('.sheet-wrap.on');
    assert.equal(await focused(), 'close');
    assert.equal(await page.evaluate(() => document.body.classList.contains('no-scroll')), true);
    // The view beneath is redrawn meanwhile (as a rates refresh does): the
    // way back leads to the new copy of the chip.
    const chip = await page.$('#view [data-act="loc"]');
    await page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
    assert.equal(await chip.evaluate((el) => el.isConnected), false);
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('.sheet-wrap').count(), 0);
    assert.equal(await focused(), 'loc');
    assert.equal(await page.evaluate(() => document.body.classList.contains('no-scroll')), false);

    // Open the language sheet, then the location sheet over it: one remains.
    await page.keyboard.press('Tab');
    assert.equal(await focused(), 'lang');
    await page.keyboard.press('Enter');
    assert.equal(await sheetTitle(page), EN['set.language']);
    await page.evaluate(() => document.querySelector('#view [data-act="loc"]').click());
    assert.equal(await page.locator('.sheet-wrap').count(), 1);
    assert.equal(await sheetTitle(page), EN['loc.title']);

    // Choose a preset with the keyboard alone: Tab past the GPS button and
    // the search field to the first city, then Enter.
    for (let i = 0; i < 3; i++) await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.preset), '0');
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    assert.equal(await page.locator('.sheet-wrap').count(), 0);
    const rec = await stored(page, (r) => r.location.name === 'Madinah');
    assert.equal(rec.location.source, 'city');

    // A click on the backdrop closes; the close button too.
    await page.click('#view [data-act="lang"]');
    await page.mouse.click(5, 5);
    assert.equal(await page.locator('.sheet-wrap').count(), 0);
    await page.click('#view [data-act="lang"]');
    await page.click('.sheet [data-close]');
    assert.equal(await page.locator('.sheet-wrap').count(), 0);
    assert.equal(await focused(), 'lang');

    // Tabs by keyboard: the chosen tab keeps the focus after routing.
    await page.focus('#tabs [data-tab="quran"]');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => location.hash === '#quran');
    assert.equal(await focused(), 'quran');
  } finally {
    await ctx.close();
  }
});

test('right-to-left: mirrored layout and flipped icons', async () => {
  const { ctx, page } = await openApp(browser, host, { settings: { onboarded: true, lang: 'ar' }, context: { viewport: { width: 390, height: 844 } } });
  try {
    assert.equal(await page.getAttribute('html', 'dir'), 'rtl');
    // The first tab (home) sits at the right edge, the location chip too.
    const home = await page.locator('#tabs [data-tab="home"]').boundingBox();
    const more = await page.locator('#tabs [data-tab="more"]').boundingBox();
    assert.ok(home.x > more.x);
    const chip = await page.locator('#view [data-act="loc"]').boundingBox();
    assert.ok(chip.x + chip.width > 390 - 40);
    const flip = await page.evaluate(() => getComputedStyle(document.querySelector('.method svg[data-flip]')).transform);
    assert.equal(flip, 'matrix(-1, 0, 0, 1, 0, 0)');
  } finally {
    await ctx.close();
  }
});

// Latin runs inside a right-to-left line reorder around their neighbours, so
// each place where they met is checked in the interface that showed it.
test('right-to-left text: no Latin pieces out of order in times, reader header, address and time field', async () => {
  const RIYADH = { name: 'Riyadh', cc: 'SA', lat: 24.7136, lon: 46.6753, tz: 'Asia/Riyadh', source: 'city' };
  const latin = /[A-Za-z]/;
  const cases = [
    ['ur', '', async (page) => {
      const at = await page.textContent('.sky-at');
      assert.doesNotMatch(at, latin, `the next prayer's time: ${at}`);
    }],
    ['ar', '#quran', async (page) => {
      await page.click('.q-list [data-surah="2"]');
      await page.waitForSelector('.q-title p');
      assert.doesNotMatch(await page.textContent('.q-title p'), latin, 'no transliteration under the Arabic name');
    }],
    ['ar', '#more', async (page) => {
      const address = page.locator('[href$="/quran/"] small bdi');
      assert.equal(await address.getAttribute('dir'), 'ltr');
      assert.equal(await address.textContent(), 'farsel.example/quran/');
      await page.click('[data-act="add"]');
      await page.waitForSelector('.sheet-wrap.on form');
      const time = await page.locator('.sheet [name="time"] option:checked');
      assert.equal(await time.getAttribute('value'), '08:00');
      assert.doesNotMatch(await time.textContent(), latin);
      assert.match(await time.textContent(), /^8:00\s\S+$/);
    }],
  ];
  for (const [lang, hash, check] of cases) {
    const { ctx, page } = await openApp(browser, host, { hash, settings: { onboarded: true, lang, location: RIYADH } });
    try {
      await page.waitForSelector('#app[data-ready] #view > *');
      await check(page);
    } finally {
      await ctx.close();
    }
  }
});

test('a language switch that cannot load its dictionary changes nothing, the city name included', async () => {
  const { ctx, page } = await openApp(browser, host, {
    routes: [[/\/i18n\/ar\.json$/, (route) => route.abort('internetdisconnected')]],
  });
  try {
    await stored(page, (r) => r.location?.name === 'Makkah');
    await page.click('#view [data-act="lang"]');
    await page.locator('.sheet .opt').nth(0).click();
    // It says why, in the language still in force.
    await page.waitForFunction((t) => document.querySelector('#toast.on')?.textContent === t, EN['set.lang_offline']);
    assert.equal(await page.getAttribute('html', 'dir'), 'ltr');
    assert.ok(titleIn(await page.title(), EN), await page.title());
    const rec = await stored(page);
    assert.equal(rec.lang, 'en');
    assert.equal(rec.location.name, 'Makkah');
  } finally {
    await ctx.close();
  }
});
