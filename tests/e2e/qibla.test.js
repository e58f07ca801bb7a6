import { test } from 'node:test';
import assert from 'node:assert/strict';
import { host, browser, useHost, newContext, servePhoneSite } from './harness.js';
import { qibla } from '../../app/src/prayer.js';

useHost();

const LONDON = { name: 'London', cc: 'GB', lat: 51.5074, lon: -0.1278, tz: 'Europe/London', source: 'city' };

// The compass is a phone's: the tab opens as a phone's browser shows it,
// unless `desktop` asks for the desktop host's window.
async function openQibla({ desktop = false, location = LONDON } = {}) {
  const ctx = await newContext(browser, { serviceWorkers: 'block' });
  const base = desktop ? host.url : await servePhoneSite(ctx, host.url);
  await ctx.addInitScript((r) => {
    if (!localStorage.getItem('farsel_v2')) localStorage.setItem('farsel_v2', JSON.stringify(r));
  }, { lang: 'en', onboarded: true, location });
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${base}#qibla`);
  await page.waitForSelector(desktop ? '#app .qmap-line' : '#app .dial');
  return { ctx, page, errors };
}

// A reading of the device's absolute orientation, as Chromium delivers it.
const orient = (page, heading) => page.evaluate((h) => {
  window.dispatchEvent(new DeviceOrientationEvent('deviceorientationabsolute', { alpha: (360 - h) % 360, absolute: true }));
}, heading);

// The rotation written on an element, in degrees.
const turnOf = (page, sel) => page.$eval(sel, (el) => parseFloat(/rotate\(([-\d.]+)deg\)/.exec(el.style.transform)[1]));
const status = (page) => page.textContent('.qibla-status');

test('the dial follows the compass and tells when the Qibla is ahead', async () => {
  const { ctx, page, errors } = await openQibla();
  assert.equal(await page.textContent('.qibla-deg'), '119°');
  assert.equal(await page.textContent('.qibla-km'), 'Distance to the Kaaba: 4,794 km');
  assert.match(await status(page), /^North is at the top of the dial/);
  assert.equal(await turnOf(page, '.dial-needle'), 119);

  await page.click('[data-act="compass"]');
  await orient(page, 0);
  assert.equal(await status(page), 'Turn your phone until the arrow points up.');
  assert.equal(await turnOf(page, '.dial-rose'), 0);

  await orient(page, 117);
  assert.equal(await status(page), 'You are now facing the Qibla.');
  assert.equal(await page.$eval('.qibla-status', (el) => el.classList.contains('on')), true);
  assert.equal(await turnOf(page, '.dial-rose'), -117);
  // The needle's direction on screen is bearing minus heading: nearly straight up.
  const screenDir = (await turnOf(page, '.dial-rose')) + (await turnOf(page, '.dial-needle'));
  assert.ok(Math.abs(screenDir - 2) < 0.5, `needle at ${screenDir}`);

  await orient(page, 124);
  assert.equal(await status(page), 'Turn your phone until the arrow points up.');
  assert.equal(await page.$eval('.qibla-status', (el) => el.classList.contains('on')), false);

  // Relative readings carry no compass heading and are ignored.
  await page.evaluate(() => window.dispatchEvent(new DeviceOrientationEvent('deviceorientation', { alpha: 300, absolute: false })));
  assert.equal(await turnOf(page, '.dial-rose'), -124);

  // Leaving the tab stops listening; coming back starts from the static dial.
  await page.click('.tabs a[data-tab="home"]');
  await orient(page, 117);
  await page.click('.tabs a[data-tab="qibla"]');
  await page.waitForSelector('.dial');
  await orient(page, 117);
  assert.match(await status(page), /^North is at the top of the dial/);
  assert.equal(await turnOf(page, '.dial-rose'), 0);
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('a device without a compass reading is told so after the button', async () => {
  const { ctx, page } = await openQibla();
  await page.click('[data-act="compass"]');
  await page.waitForFunction(() => document.getElementById('toast')?.classList.contains('on'), null, { timeout: 4000 });
  assert.equal(await page.textContent('#toast'), 'This device has no compass sensor. Use the bearing in degrees.');
  assert.match(await status(page), /^North is at the top of the dial/);
  await ctx.close();
});

test('on the desktop host: no compass, the bearing in degrees and words, and a map whose line points to the Kaaba', async () => {
  const JAKARTA = { name: 'Jakarta', cc: 'ID', lat: -6.2088, lon: 106.8456, tz: 'Asia/Jakarta', source: 'city' };
  for (const [place, deg, word] of [[LONDON, '119°', 'Southeast'], [JAKARTA, '295°', 'Northwest']]) {
    const { ctx, page, errors } = await openQibla({ desktop: true, location: place });
    assert.equal(await page.textContent('.qibla-deg'), deg);
    assert.equal(await page.textContent('.qibla-word'), word);
    assert.equal(await page.locator('.dial, [data-act="compass"], .qibla-tip, .qibla-status').count(), 0);
    const [x1, y1, x2, y2] = await page.$eval('.qmap-line', (l) => ['x1', 'y1', 'x2', 'y2'].map((a) => Number(l.getAttribute(a))));
    const drawn = ((Math.atan2(x2 - x1, y1 - y2) * 180) / Math.PI + 360) % 360;
    const want = qibla(place.lat, place.lon).bearing;
    assert.ok(Math.abs(((drawn - want + 540) % 360) - 180) < 1, `${place.name}: line at ${drawn}°, bearing ${want}°`);
    // The land is drawn, and the map is a square in the page.
    assert.ok((await page.getAttribute('.qmap-land', 'd')).length > 1000);
    const box = await page.locator('.qmap').boundingBox();
    assert.ok(box.width > 200 && Math.abs(box.width - box.height) < 1, JSON.stringify(box));
    assert.deepEqual(errors, []);
    await ctx.close();
  }
});
