// The currency converter and the home view's rates card in a real browser,
// with the publisher's rates service and the daily feed answered by routes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { host, browser, useHost, newContext } from './harness.js';
import { EN, AR, json, stored, toastText } from './shell-helpers.js';
import { axeFindings } from './axe.js';

useHost();

// 2026-03-07 09:15 UTC, 12:15 in Riyadh.
const T = Date.parse('2026-03-07T09:15:00Z');
const MIN = 60 * 1000;
const CAIRO = { name: 'Cairo', cc: 'EG', lat: 30.0444, lon: 31.2357, tz: 'Africa/Cairo', source: 'city' };

const PUB = /^https:\/\/farsel\.example\/rates\.php\?_=\d+$/;
const FEED = /^https:\/\/cdn\.jsdelivr\.net\/npm\/@fawazahmed0\/currency-api@latest\/v1\/currencies\/usd\.min\.json$/;
const RATES = {
  USD: 1, EUR: 0.92, SAR: 3.75, KWD: 0.307, AED: 3.6725, QAR: 3.64, GBP: 0.79, JOD: 0.709, OMR: 0.385,
  BHD: 0.376, EGP: 50, TRY: 32.1, CNY: 7.19, CHF: 0.88, JPY: 149.5, CAD: 1.35, MAD: 10.05, LYD: 4.82,
  TND: 3.11, DZD: 134.6, IQD: 1310, SDG: 601, INR: 82.9, PKR: 279, MYR: 4.72, IDR: 15720,
  BAM: 1.8, XAU: 0.00043, XBT: 0.000015,
};
// Rates fetched a minute before the test's instant, published an hour before.
const CACHED = { rates: RATES, updated: T - 60 * MIN, got: T - MIN };
const publisher = (route) => json(route, { rates: RATES, updated: Math.floor(T / 1000) - 3600 });
const feed = (route) => json(route, {
  date: '2026-03-06',
  usd: Object.fromEntries(Object.entries(RATES).map(([k, v]) => [k.toLowerCase(), v])),
});

// A page under a clock started at T (running, so the app's own short timers
// fire), with the settings record and optionally cached rates stored first.
// Requests to either source are recorded, answered or not.
async function open({ lang = 'en', rates = CACHED, hash = '', routes = [], context = {}, fx } = {}) {
  const ctx = await newContext(browser, { serviceWorkers: 'block', timezoneId: 'Asia/Riyadh', routes, ...context });
  const rec = { lang, onboarded: true, location: CAIRO, ...(fx ? { fx } : {}) };
  await ctx.addInitScript(([r, fx]) => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    localStorage.setItem('farsel_v2', JSON.stringify(r));
    if (fx) localStorage.setItem('farsel_rates', JSON.stringify(fx));
  }, [rec, rates]);
  const page = await ctx.newPage();
  await online(ctx, page);
  const asked = [];
  page.on('request', (req) => {
    if (PUB.test(req.url())) asked.push('publisher');
    else if (FEED.test(req.url())) asked.push('feed');
  });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.clock.install({ time: T });
  await page.goto(host.url + hash);
  await page.waitForSelector('#app[data-ready] #view > *');
  return { ctx, page, asked, errors };
}

// The test machine has no network but loopback, so the browser reports itself
// offline; tell it that it is connected, as a user's browser would be. The
// outside hosts stay unreachable unless a route answers them.
async function online(ctx, page) {
  // (The session stays open: closing it would end the emulation.)
  const cdp = await ctx.newCDPSession(page);
  await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: 1e9, uploadThroughput: 1e9 });
}

const text = (page, sel) => page.locator(sel).first().textContent();
const quickLine = (page) => text(page, '.fx-quick small');
const listCodes = (page) => page.$$eval('.fx-row .fx-code', (els) => els.map((e) => e.textContent));
const result = async (page) => [await text(page, '#fxOut'), await text(page, '#fxOutCode'), await text(page, '#fxUnit')];

test('from the home card to the converter and back: typing, choosing and swapping', async () => {
  const { ctx, page, asked, errors } = await open();
  try {
    assert.equal(await quickLine(page), 'USD 50.00 · SAR 13.33 EGP');
    assert.equal(await page.locator('.fx-asof').count(), 0, 'current rates need no date');
    await page.click('.fx-quick');
    await page.waitForSelector('.fx-page');
    assert.equal(await page.evaluate(() => location.hash), '#currency');
    assert.equal(await text(page, '.fx-hd h1'), EN['fx.title']);
    assert.equal(await page.getAttribute('#tabs [data-tab="home"]', 'aria-current'), 'page');
    assert.equal(await page.locator('.fx-none').count(), 0);
    assert.deepEqual(await result(page), ['5,000.00', 'EGP', '1 USD = 50.00 EGP']);

    // Each keystroke rewrites two text nodes and nothing else.
    await page.evaluate(() => {
      window.__muts = [];
      new MutationObserver((list) => window.__muts.push(...list.map((m) => `${m.type}:${m.target.parentNode?.id}`)))
        .observe(document.getElementById('view'), { subtree: true, childList: true, characterData: true, attributes: true });
    });
    await page.click('#fxAmount');
    await page.keyboard.press('ControlOrMeta+A');
    await page.keyboard.type('12,5');
    const muts = await page.evaluate(() => window.__muts);
    assert.equal(muts.length, 8);
    assert.deepEqual([...new Set(muts)].sort(), ['characterData:fxOut', 'characterData:fxUnit']);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'fxAmount');
    assert.deepEqual(await result(page), ['625.00', 'EGP', '1 USD = 50.00 EGP']);
    assert.equal((await stored(page, (r) => r.fx?.amount === 12.5)).fx.amount, 12.5);

    await page.selectOption('#fxFrom', 'SAR');
    assert.deepEqual(await result(page), ['166.67', 'EGP', '1 SAR = 13.33 EGP']);
    await page.click('[data-act="swap"]');
    assert.deepEqual(await result(page), ['0.9375', 'SAR', '1 EGP = 0.075 SAR']);
    assert.equal(await page.inputValue('#fxFrom'), 'EGP');
    assert.equal(await page.inputValue('#fxAmount'), '12.5');
    const fx = (await stored(page, (r) => r.fx?.from === 'EGP')).fx;
    assert.deepEqual([fx.base, fx.from, fx.to, fx.amount], ['EGP', 'EGP', 'SAR', 12.5]);

    await page.click('.fx-hd [data-act="back"]');
    await page.waitForSelector('.fx-quick');
    assert.equal(await page.evaluate(() => location.hash), '');
    assert.deepEqual(asked, [], 'fresh rates are not fetched again');
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});

test('the base and list sheets', async () => {
  const { ctx, page, errors } = await open({ hash: '#currency' });
  try {
    assert.equal(await text(page, '.fx-list h2'), 'Rates in Egyptian Pound');
    assert.deepEqual(await listCodes(page), ['USD', 'EUR', 'SAR', 'KWD', 'AED', 'QAR', 'GBP', 'JOD', 'OMR', 'BHD', 'TRY', 'CNY']);
    assert.equal(await text(page, '.fx-row .row-main small'), '1 EGP = 0.02 USD');
    assert.equal(await text(page, '.fx-row .fx-val'), '50.00EGP');
    assert.match(await text(page, '.fx-note'), /^Last update: Mar 7, 2026, 11:15\sAM\. Indicative/);

    await page.click('[data-act="base"]');
    assert.equal(await text(page, '.sheet-hd h2'), EN['fx.change_base']);
    assert.equal(await page.inputValue('#fxBase'), 'EGP');
    await page.selectOption('#fxBase', 'SAR');
    await page.click('.sheet [data-act="save"]');
    await page.waitForSelector('.sheet-wrap', { state: 'detached' });
    assert.equal(await text(page, '.fx-list h2'), 'Rates in Saudi Riyal');
    assert.equal(await page.inputValue('#fxTo'), 'SAR');
    assert.deepEqual((await listCodes(page)).slice(0, 3), ['USD', 'EUR', 'KWD']);
    assert.equal(await page.evaluate(() => document.activeElement.dataset.act), 'base');

    await page.click('[data-act="edit"]');
    assert.equal(await text(page, '.sheet-hd h2'), EN['fx.edit_list']);
    const offered = await page.$$eval('.fx-pick input', (els) => els.map((e) => e.value));
    assert.ok(!offered.includes('SAR') && !offered.includes('XAU') && !offered.includes('XBT'));
    assert.ok(offered.includes('BAM'));
    await page.fill('#fxQ', '  POUND ');
    const shown = await page.$$eval('.fx-pick .opt:not([hidden]) input', (els) => els.map((e) => e.value));
    assert.deepEqual(shown, ['GBP', 'EGP', 'SDG']);
    await page.$$eval('.fx-pick input', (els) => els.forEach((e) => { e.checked = false; }));
    await page.check('.fx-pick input[value="EGP"]');
    await page.check('.fx-pick input[value="GBP"]');
    await page.click('.sheet [data-act="save"]');
    assert.deepEqual(await listCodes(page), ['GBP', 'EGP']);
    assert.deepEqual((await stored(page, (r) => r.fx?.list)).fx.list, ['GBP', 'EGP']);

    // Nothing ticked: the default list returns.
    await page.click('[data-act="edit"]');
    await page.$$eval('.fx-pick input', (els) => els.forEach((e) => { e.checked = false; }));
    await page.click('.sheet [data-act="save"]');
    assert.equal((await listCodes(page)).length, 12);
    assert.equal((await stored(page, (r) => r.fx?.list === null)).fx.list, null);
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});

test('no rates and the sources unreachable: one refresh per showing, then only on retry', async () => {
  const { ctx, page, asked, errors } = await open({ rates: null });
  try {
    assert.equal(await quickLine(page), EN['fx.tap']);
    // The shell's background load, 2.5 s after the start.
    await page.clock.runFor(2500);
    await waitFor(() => asked.length === 2);
    assert.deepEqual(asked, ['publisher', 'feed']);

    await page.click('.fx-quick');
    await page.waitForSelector('.fx-none [data-act="retry"]');
    await waitFor(() => asked.length === 4);
    assert.equal(await text(page, '.fx-none p'), EN['fx.none']);
    assert.deepEqual(await result(page), ['—', 'EGP', '1 USD = — EGP']);
    await page.clock.runFor(10 * MIN);
    assert.equal(asked.length, 4, 'no request until the user acts');

    await page.click('[data-act="retry"]');
    await waitFor(() => asked.length === 6);
    assert.equal(await toastText(page), EN['fx.none']);
    assert.equal(await page.locator('.fx-none [data-act="retry"]').count(), 1);

    // The publisher answers without EGP, the feed answers: rates arrive.
    await ctx.route(PUB, (route) => json(route, { rates: { USD: 1, SAR: 3.75 }, updated: 1 }));
    await ctx.route(FEED, feed);
    await page.click('[data-act="retry"]');
    await page.waitForSelector('.fx-none', { state: 'detached' });
    assert.equal(await toastText(page), EN['fx.done']);
    assert.deepEqual(await result(page), ['5,000.00', 'EGP', '1 USD = 50.00 EGP']);
    assert.match(await text(page, '.fx-note'), /^Last update: Mar 6, 2026, 3:00\sAM\./);
    const rec = await page.evaluate(() => JSON.parse(localStorage.getItem('farsel_rates')));
    assert.equal(rec.updated, Date.UTC(2026, 2, 6));
    assert.equal(rec.rates.EGP, 50);
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});

test('offline without rates: the retry card and no request until the user acts', async () => {
  const { ctx, page, asked } = await open({ rates: null });
  try {
    // The shell's background load finds nothing, then the connection drops.
    await page.clock.runFor(2500);
    await waitFor(() => asked.length === 2);
    await ctx.setOffline(true);
    await page.click('.fx-quick');
    await page.waitForSelector('.fx-none [data-act="retry"]');
    await page.clock.runFor(MIN);
    assert.equal(asked.length, 2);
    await page.click('[data-act="retry"]');
    await page.waitForSelector('#toast.on');
    assert.equal(await toastText(page), EN['fx.none']);
    await ctx.setOffline(false);
    await online(ctx, page);
    await ctx.route(PUB, publisher);
    await page.click('[data-act="retry"]');
    await page.waitForSelector('.fx-none', { state: 'detached' });
    assert.equal(await text(page, '#fxOut'), '5,000.00');
  } finally {
    await ctx.close();
  }
});

test('offline with older cached rates: the converter works and the card shows them', async () => {
  const { ctx, page, asked } = await open({ rates: { ...CACHED, got: T - 20 * MIN } });
  try {
    // Fresh at the start; 35 minutes old, and offline, when the converter opens.
    await page.clock.runFor(2500);
    await ctx.setOffline(true);
    await page.clock.fastForward(15 * MIN);
    assert.equal(await quickLine(page), 'USD 50.00 · SAR 13.33 EGP');
    await page.click('.fx-quick');
    await page.waitForSelector('.fx-page');
    assert.equal(await page.locator('.fx-none').count(), 0);
    await page.fill('#fxAmount', '2');
    assert.deepEqual(await result(page), ['100.00', 'EGP', '1 USD = 50.00 EGP']);
    await page.clock.runFor(MIN);
    assert.deepEqual(asked, []);
  } finally {
    await ctx.close();
  }
});

test('old rates kept because no new ones came: the card and the converter say what day they are from', async () => {
  const old = { rates: RATES, updated: Date.parse('2026-03-01T08:00:00Z'), got: T - 2 * 24 * 60 * MIN };
  const { ctx, page, asked } = await open({ rates: old });
  try {
    assert.equal(await page.locator('.fx-asof').count(), 0, 'not before a load has had its chance');
    await page.clock.runFor(2500);
    await waitFor(() => asked.length === 2);
    await page.waitForSelector('.fx-quick .fx-asof');
    const want = EN['fx.as_of'].replace('{date}', 'Mar 1, 2026');
    assert.equal(await text(page, '.fx-quick .fx-asof'), want);
    assert.equal(await quickLine(page), 'USD 50.00 · SAR 13.33 EGP');
    await page.click('.fx-quick');
    await page.waitForSelector('.fx-page');
    assert.equal(await text(page, '.fx-conv .fx-asof'), want);
  } finally {
    await ctx.close();
  }
});

test('the shell loads the rates 2.5 s after the start and redraws the home card', async () => {
  const { ctx, page, asked } = await open({ rates: null, routes: [[PUB, publisher], [FEED, feed]] });
  try {
    assert.equal(await quickLine(page), EN['fx.tap']);
    await page.clock.runFor(2500);
    await page.waitForFunction(() => document.querySelector('.fx-quick small')?.textContent.includes('USD'));
    assert.equal(await quickLine(page), 'USD 50.00 · SAR 13.33 EGP');
    assert.deepEqual(asked, ['publisher']);
  } finally {
    await ctx.close();
  }
});

async function audit(page, what) {
  assert.deepEqual(await axeFindings(page, what), []);
}

for (const [lang, scheme] of [['en', 'light'], ['ar', 'dark']]) {
  test(`accessibility of the converter and its sheets, ${lang}, ${scheme}`, async () => {
    const { ctx, page } = await open({ lang, hash: '#currency', context: { colorScheme: scheme, viewport: { width: 390, height: 844 } } });
    try {
      const D = lang === 'ar' ? AR : EN;
      assert.equal(await text(page, '.fx-hd h1'), D['fx.title']);
      await audit(page, 'converter');
      for (const act of ['base', 'edit']) {
        await page.click(`[data-act="${act}"]`);
        await page.waitForSelector('.sheet-wrap.on');
        await audit(page, act);
        await page.keyboard.press('Escape');
      }
    } finally {
      await ctx.close();
    }
  });
}

async function waitFor(fn, ms = 5000) {
  const end = Date.now() + ms;
  while (!fn()) {
    if (Date.now() > end) throw new Error('timed out: ' + fn);
    await new Promise((r) => setTimeout(r, 20));
  }
}
