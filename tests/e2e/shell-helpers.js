// Helpers shared by the shell's end-to-end tests: dictionaries, a booted
// page, the stored settings record and fakes of the two geocoding services.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT, newContext, servePhoneSite } from './harness.js';

export const EN = JSON.parse(readFileSync(join(ROOT, 'app/i18n/en.json'), 'utf8'));
export const AR = JSON.parse(readFileSync(join(ROOT, 'app/i18n/ar.json'), 'utf8'));

export const REVERSE = /^https:\/\/api\.bigdatacloud\.net\/data\/reverse-geocode-client/;
export const SEARCH = /^https:\/\/geocoding-api\.open-meteo\.com\/v1\/search/;

export const json = (route, body, status = 200) =>
  route.fulfill({ status, contentType: 'application/json', headers: { 'access-control-allow-origin': '*' }, body: JSON.stringify(body) });

// A fresh context (service workers blocked: these tests are about the page,
// not the cache) with an optional stored settings record, and a page booted
// at `hash`. `settings` is written before the first load only. `phone` opens
// the page as a phone's browser would, not in the desktop host's window.
// `watch(ctx)` runs before the page opens, to observe it from its first request.
export async function openApp(browser, host, { hash = '', settings, routes = [], context = {}, onboarded = true, phone = false, watch } = {}) {
  const ctx = await newContext(browser, { serviceWorkers: 'block', routes, ...context });
  watch?.(ctx);
  const base = phone ? await servePhoneSite(ctx, host.url) : host.url;
  const seed = settings === undefined && onboarded ? { onboarded: true } : settings;
  if (seed) {
    await ctx.addInitScript((rec) => {
      if (!sessionStorage.getItem('seeded')) {
        sessionStorage.setItem('seeded', '1');
        localStorage.setItem('farsel_v2', JSON.stringify(rec));
      }
    }, seed);
  }
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(base + hash);
  await page.waitForSelector('#app #view > *');
  return { ctx, page, errors };
}

// The settings record as last written (the store writes 120 ms after a change).
export async function stored(page, test = () => true) {
  let rec = null;
  const deadline = Date.now() + 3000;
  while (Date.now() < deadline) {
    rec = await page.evaluate(() => JSON.parse(localStorage.getItem('farsel_v2') || 'null'));
    if (rec && test(rec)) return rec;
    await page.waitForTimeout(50);
  }
  return rec;
}

export const sheetTitle = (page) => page.locator('.sheet-hd h2').textContent();
export const toastText = (page) => page.locator('#toast.on').textContent();

// The window's title while a place is set: the next prayer first, the app's
// name last, both in the dictionary's language.
export function titleIn(title, dict, prayer = 'dhuhr') {
  return title.startsWith(dict[`prayer.${prayer}`] + ' ') && title.endsWith(` — ${dict['app.name']}`);
}
