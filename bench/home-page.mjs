// The home page of the real host with a place stored (Riyadh, English), for
// the benchmarks that time the app's own modules inside it.
import { newContext } from '../tests/e2e/harness.js';

export const RIYADH = { name: 'Riyadh', cc: 'SA', lat: 24.7136, lon: 46.6753, tz: 'Asia/Riyadh', source: 'city' };

// `options` go to the browser context; `ready` is what the page shows once drawn.
export async function openHome(browser, url, options = {}, ready = '.countdown') {
  const ctx = await newContext(browser, { serviceWorkers: 'block', ...options });
  await ctx.addInitScript((loc) => {
    localStorage.setItem('farsel_v2', JSON.stringify({ lang: 'en', onboarded: true, location: loc }));
  }, RIYADH);
  const page = await ctx.newPage();
  await page.goto(url);
  await page.waitForSelector(ready);
  return { ctx, page };
}
