// Pieces shared by the home and alert tests: a page booted at a chosen
// instant under Playwright's clock, with notifications, audio starts and the
// Android bridge recorded, and the day's times read from the page's own
// prayer module.
import { newContext, pauseClock } from './harness.js';

export const MIN = 60 * 1000;
// Page time that passes during bootAt(): the first alert step runs at at + BOOT_MS.
export const BOOT_MS = 100;
export const RIYADH = { name: 'Riyadh', cc: 'SA', lat: 24.7136, lon: 46.6753, tz: 'Asia/Riyadh', source: 'city' };

// Runs in the page before any module: records what the app does.
function spies({ android, refusePlay }) {
  window.__notes = [];
  window.__plays = [];
  const N = window.Notification;
  if (N) {
    window.Notification = class extends N {
      constructor(title, opts) {
        super(title, opts);
        window.__notes.push([title, opts?.body]);
      }
    };
  }
  HTMLMediaElement.prototype.play = function () {
    window.__player = this;
    // true: the platform refuses; a name: that error (NotSupportedError is
    // what a file that cannot be fetched gives).
    if (window.__refusePlay) {
      return Promise.reject(new DOMException('refused', typeof window.__refusePlay === 'string' ? window.__refusePlay : 'NotAllowedError'));
    }
    window.__plays.push(this.src.replace(location.origin + '/', ''));
    // No real decoding: these tests are about what starts and stops.
    Object.defineProperty(this, 'paused', { configurable: true, get: () => !!this.__paused });
    this.__paused = false;
    return Promise.resolve();
  };
  HTMLMediaElement.prototype.pause = function () { this.__paused = true; };
  window.__refusePlay = refusePlay;
  // Online as far as the page can tell, whatever this machine's network
  // (Chromium reports offline where loopback is the only interface).
  Object.defineProperty(Navigator.prototype, 'onLine', { configurable: true, get: () => true });
  // Paths of the page's own fetches, once answered.
  window.__fetched = [];
  const fetch0 = window.fetch;
  window.fetch = async (...args) => {
    const res = await fetch0(...args);
    window.__fetched.push(new URL(res.url || String(args[0]), location.href).pathname);
    return res;
  };
  if (android) {
    window.__sched = [];
    window.Android = {
      scheduleAdhan: (s) => window.__sched.push(s),
      setLoc: () => {},
    };
  }
}

// A page booted at `at` (a Date) with `settings` stored first.
export async function bootAt(browser, host, at, {
  settings = {}, lang = 'en', notifications = false, android = false, refusePlay = false, hash = '',
} = {}) {
  const ctx = await newContext(browser, { serviceWorkers: 'block', clock: null });
  if (notifications) await ctx.grantPermissions(['notifications']);
  const rec = { lang, onboarded: true, location: RIYADH, ...settings };
  await ctx.addInitScript((r) => {
    if (!sessionStorage.getItem('seeded')) {
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem('farsel_v2', JSON.stringify(r));
    }
  }, rec);
  await ctx.addInitScript(spies, { android, refusePlay });
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  // The clock stands still at `at` while the page loads, however long that
  // takes; after the first drawing it moves on by BOOT_MS only, to let the
  // start-up past its wait for the paint.
  await pauseClock(page, at);
  await page.goto(host.url + hash);
  await page.waitForSelector('#app #view > *');
  await page.clock.runFor(BOOT_MS);
  // Wait for the whole start-up, not just the first drawing: the first
  // alert step and the native schedule run after the paint.
  await page.waitForSelector('#app[data-ready] #view > *');
  return { ctx, page, errors };
}

// The app's own modules, by their path below src/.
export async function appModule(page, path, fn, arg) {
  return page.evaluate(async ([p, body, a]) => {
    const base = document.querySelector('link[rel="modulepreload"]').href;
    const m = await import(new URL(p, base).href);
    // eslint-disable-next-line no-new-func
    return new Function('m', 'a', `return (${body})(m, a)`)(m, a);
  }, [path, fn.toString(), arg]);
}

// Today's six times (ms) as the page computes them at instant `at`.
export function timesAt(page, at) {
  return appModule(page, 'prayer.js', async (m, ms) => {
    const base = document.querySelector('link[rel="modulepreload"]').href;
    const { state } = await import(new URL('store.js', base).href);
    const r = m.compute(state, new Date(ms));
    return Object.fromEntries(Object.entries(r.times).map(([k, v]) => [k, v.getTime()]));
  }, at.getTime());
}

export const record = (page) => page.evaluate(() => ({
  notes: window.__notes, plays: window.__plays, sched: window.__sched,
  fired: JSON.parse(localStorage.getItem('farsel_v2') || '{}').fired || {},
  toast: document.querySelector('#toast')?.textContent || '', // the last one shown
}));

export async function stored(page) {
  await page.clock.runFor(200); // past the store's write delay
  return page.evaluate(() => JSON.parse(localStorage.getItem('farsel_v2') || 'null'));
}
