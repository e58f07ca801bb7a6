import { test, describe, mock, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { install, fetchStub, jsonResponse } from './helpers/browser.js';

install();
// The page names the publisher's site, as the build writes it.
globalThis.document = { querySelector: (sel) => (sel === 'meta[name="app-site"]' ? { getAttribute: () => 'https://farsel.example' } : null) };
// Count the currency-name formatters the module builds.
const RealNames = Intl.DisplayNames;
let namesBuilt = 0;
Intl.DisplayNames = class extends RealNames {
  constructor(...args) { super(...args); namesBuilt++; }
};

const { state } = await import('../../app/src/store.js');

// 2026-03-07 09:15:00 UTC, a Saturday.
const NOW = Date.UTC(2026, 2, 7, 9, 15);
const MIN = 60 * 1000;
const PUB_URL = 'https://farsel.example/rates.php';

const flush = () => new Promise((r) => setImmediate(r));
const path = (u) => u.replace(/\?.*/, '');

let seq = 0;
// A fresh rates module (its own cache, running load and formatters) on a page
// at `host`, with `stored` under "farsel_rates" and fetch answered by `routes`.
async function fresh({ host = '127.0.0.1', stored, routes = () => { throw new Error('offline'); } } = {}) {
  globalThis.location = { hostname: host };
  localStorage.clear();
  if (stored !== undefined) localStorage.setItem('farsel_rates', typeof stored === 'string' ? stored : JSON.stringify(stored));
  globalThis.fetch = fetchStub(routes);
  return import(`../../app/src/fx.js?i=${++seq}`);
}

// Answers both sources by path; a value that is a function is called with the
// request's init (so it can watch the abort signal).
function sources(pub, feed) {
  const answer = (a, init) => (typeof a === 'function' ? a(init) : a instanceof Error ? Promise.reject(a) : a);
  return (u, init) => (path(u).endsWith('/rates.php') ? answer(pub, init) : answer(feed, init));
}

const PUB = { rates: { USD: 1, EGP: 50, SAR: 3.75, EUR: 0.92, XAU: 0.0004 }, updated: 1772874000 };
const FEED = { date: '2026-03-06', usd: { egp: 49.5, sar: 3.75, eur: 0.9, '1inch': 4, Usd: 1, xyz: 0, btc: 0.00001 } };

beforeEach(() => {
  // Subtests run this too: start each from the same instant.
  mock.timers.reset();
  mock.timers.enable({ apis: ['Date', 'setTimeout'], now: NOW });
  state.location = null;
  delete state.fx;
  state.lang = 'en';
});
afterEach(() => {
  // Let the settings write fire under this clock: a timer left for the next
  // clock would upset its queue.
  // (Subtests end their parent's clock first.)
  try { mock.timers.runAll(); } catch { /* already reset */ }
  mock.timers.reset();
  delete globalThis.fetch;
});

describe('currency settings', () => {
  test('home currency by country: listed, euro area, unlisted, none', async () => {
    const fx = await fresh();
    const cases = [['DE', 'EUR'], ['SN', 'XOF'], ['BR', 'BRL'], ['EG', 'EGP'], ['NP', 'USD'], ['', 'USD'], [null, 'USD']];
    for (const [cc, want] of cases) {
      state.location = cc === null ? null : { name: 'x', cc, lat: 0, lon: 0, tz: '', source: 'city' };
      assert.equal(fx.homeCurrency(), want, String(cc));
    }
    assert.equal(Object.keys(fx.CC).length, 48);
    assert.equal(fx.EURO.length, 20);
    assert.equal(fx.POPULAR.length, 26);
  });

  test('first completion takes the base from the location and keeps it afterwards', async () => {
    const fx = await fresh();
    const cases = [
      ['US', { base: 'USD', list: null, from: 'EUR', to: 'USD', amount: 100 }],
      ['EG', { base: 'EGP', list: null, from: 'USD', to: 'EGP', amount: 100 }],
    ];
    for (const [cc, want] of cases) {
      delete state.fx;
      state.location = { name: 'x', cc, lat: 0, lon: 0, tz: '', source: 'city' };
      assert.deepEqual(fx.cfg(), want, cc);
      assert.equal(state.fx, fx.cfg(), 'completed in place');
    }
    state.location.cc = 'DE';
    assert.equal(fx.cfg().base, 'EGP', 'a later move does not change the base');
  });

  test('broken stored members are completed, good ones kept', async () => {
    const fx = await fresh();
    state.fx = { base: 'sar', list: ['EUR', 7, 'GBP'], from: 'KWD', amount: -3 };
    assert.deepEqual(fx.cfg(), { base: 'USD', list: ['EUR', 'GBP'], from: 'KWD', to: 'USD', amount: 100 });
  });

  test('the list: chosen codes without the base, else the first 12 popular without it', async () => {
    const fx = await fresh();
    const popular12 = (base) => fx.POPULAR.filter((c) => c !== base).slice(0, 12);
    const cases = [
      [null, 'SAR', popular12('SAR')],
      [[], 'SAR', popular12('SAR')],
      [null, 'MYR', fx.POPULAR.slice(0, 12)],
      [['GBP', 'SAR', 'TRY'], 'SAR', ['GBP', 'TRY']],
    ];
    for (const [list, base, want] of cases) {
      fx.setCfg({ base, list });
      assert.deepEqual(fx.listFor(base), want, JSON.stringify(list));
    }
    assert.ok(!popular12('SAR').includes('SAR'));
    assert.equal(popular12('SAR').length, 12);
  });

  test('setCfg saves the settings record', async () => {
    const fx = await fresh();
    fx.setCfg({ amount: 12.5 });
    mock.timers.tick(200);
    assert.equal(JSON.parse(localStorage.getItem('farsel_v2')).fx.amount, 12.5);
  });
});

describe('rates, codes and numbers', () => {
  const REC = { rates: { EGP: 50, SAR: 3.75, EUR: 0.92, KWD: 0, XAU: 0.0004, XBT: 0.00001, XDR: 0.7, usd: 1, ZZZ: 2 }, updated: 0, got: NOW };

  test('cross rates, with the dollar at 1 and missing or zero rates as NaN', async () => {
    const fx = await fresh({ stored: REC });
    const cases = [
      ['USD', 'EGP', 50, '50.00'],
      ['EGP', 'USD', 0.02, '0.02'],
      ['SAR', 'EGP', 50 / 3.75, '13.33'],
      ['USD', 'USD', 1, '1.00'],
      ['USD', 'KWD', NaN, '—'],
      ['GBP', 'EGP', NaN, '—'],
    ];
    for (const [a, b, want, shown] of cases) {
      const r = fx.rate(a, b);
      if (Number.isNaN(want)) assert.ok(Number.isNaN(r), `${a}→${b}`);
      else assert.ok(Math.abs(r - want) < 1e-12, `${a}→${b}: ${r}`);
      assert.equal(fx.fmt(r), shown, `${a}→${b}`);
    }
    assert.ok(Number.isNaN(fx.rate('USD', 'EGP', null)), 'no record');
  });

  test('selectable codes: popular first, then the record, without metals, bitcoin or missing rates', async () => {
    const fx = await fresh();
    assert.deepEqual(fx.codes(), fx.POPULAR, 'no record');
    const list = fx.codes(REC);
    assert.deepEqual(list, ['USD', 'EUR', 'SAR', 'EGP', 'ZZZ']);
    for (const c of ['XAU', 'XBT', 'XDR', 'KWD', 'usd']) assert.ok(!list.includes(c), c);
  });

  test('fmt: two decimals from 1, four significant digits below, grouping by language, Latin digits', async () => {
    const fx = await fresh();
    const cases = [
      ['en', 0.000123456, '0.0001235'],
      ['en', 1234.5, '1,234.50'],
      ['en', -0.5, '-0.5'],
      ['en', 0, '0'],
      ['de', 1234.5, '1.234,50'],
      ['ar', 1234.5, '1,234.50'],
      ['ar', 0.000123456, '0.0001235'],
      ['en', Infinity, '—'],
      ['en', '12', '—'],
    ];
    for (const [code, n, want] of cases) {
      state.lang = code;
      assert.equal(fx.fmt(n), want, `${code} ${n}`);
    }
  });

  test('currency names in the active language, English or the code as fallbacks, one formatter per language', async () => {
    const fx = await fresh();
    const before = namesBuilt;
    for (let i = 0; i < 3; i++) {
      state.lang = 'en';
      assert.equal(fx.curName('EGP'), 'Egyptian Pound');
      assert.equal(fx.curName('QQQ'), 'QQQ');
      state.lang = 'ar';
      assert.equal(fx.curName('EGP'), 'جنيه مصري');
    }
    assert.equal(namesBuilt - before, 2);
  });

  test('typed amounts: first comma as decimal point, leading number, else 0', async () => {
    const fx = await fresh();
    const cases = [['12,5', 12.5], ['12.5', 12.5], ['1,5,3', 1.5], ['7 SAR', 7], ['', 0], ['abc', 0], ['-4', 0], [',5', 0.5]];
    for (const [text, want] of cases) assert.equal(fx.parseAmount(text), want, text);
  });
});

describe('loading', () => {
  test('the publisher first: its address, the record and the cache', async () => {
    const fx = await fresh({ routes: sources(jsonResponse(PUB), new Error('not asked')) });
    const rec = await fx.load();
    assert.deepEqual(rec, { rates: { USD: 1, EGP: 50, SAR: 3.75, EUR: 0.92, XAU: 0.0004 }, updated: 1772874000 * 1000, got: NOW });
    assert.equal(fx.loadedNew(), true);
    assert.deepEqual(JSON.parse(localStorage.getItem('farsel_rates')), rec);
    assert.equal(fx.cached(), rec);
    const [call] = fetch.calls;
    assert.equal(fetch.calls.length, 1);
    assert.equal(call.url, `${PUB_URL}?_=${Math.floor(NOW / 600000)}`);
    assert.equal(call.init.cache, 'no-store');
  });

  test('on the publisher\'s site or a subdomain the service is asked on the same origin', async (t) => {
    for (const [host, want] of [['farsel.example', '/rates.php'], ['www.farsel.example', '/rates.php'], ['farsel.example.org', PUB_URL], ['notfarsel.example', PUB_URL]]) {
      await t.test(host, async () => {
        const fx = await fresh({ host, routes: sources(jsonResponse(PUB)) });
        await fx.load(true);
        assert.equal(path(fetch.calls[0].url), want);
      });
    }
  });

  test('an unusable publisher answer falls through to the feed', async (t) => {
    const cases = [
      ['rates without EGP', jsonResponse({ rates: { USD: 1, SAR: 3.75 }, updated: 1 })],
      ['EGP of zero', jsonResponse({ rates: { EGP: 0, SAR: 3.75 } })],
      ['error status', jsonResponse(PUB, 503)],
      ['not JSON', jsonResponse('<html>')],
      ['network failure', new Error('offline')],
    ];
    for (const [name, pub] of cases) {
      await t.test(name, async () => {
        const fx = await fresh({ routes: sources(pub, jsonResponse(FEED)) });
        const rec = await fx.load();
        assert.deepEqual(rec, {
          rates: { EGP: 49.5, SAR: 3.75, EUR: 0.9, BTC: 0.00001 },
          updated: Date.UTC(2026, 2, 6),
          got: NOW,
        });
        assert.deepEqual(fetch.calls.map((c) => path(c.url)), [PUB_URL, fx.FEED_URL]);
        assert.equal(fetch.calls[1].init.cache, 'no-store');
      });
    }
  });

  test('the feed: a missing date means the fetch time; no usd table is a failure', async () => {
    let fx = await fresh({ routes: sources(new Error('offline'), jsonResponse({ usd: { egp: 50 } })) });
    assert.equal((await fx.load()).updated, NOW);
    for (const body of [{ date: '2026-03-06' }, { date: '2026-03-06', usd: { '1inch': 2 } }]) {
      fx = await fresh({ routes: sources(new Error('offline'), jsonResponse(body)) });
      assert.equal(await fx.load(), null, JSON.stringify(body));
      assert.equal(fx.loadedNew(), false);
    }
  });

  test('fresh rates are kept for 30 minutes unless forced; stale ones are fetched again', async () => {
    const old = { rates: { EGP: 48 }, updated: 0, got: NOW - 29 * MIN };
    const cases = [
      ['29 minutes old', old, false, 0],
      ['29 minutes old, forced', old, true, 1],
      ['31 minutes old', { ...old, got: NOW - 31 * MIN }, false, 1],
      ['fetched in the future', { ...old, got: NOW + 5 * MIN }, false, 1],
      ['unreadable cache', '{oops', false, 1],
      ['cache without rates', { got: NOW }, false, 1],
    ];
    for (const [name, stored, force, fetches] of cases) {
      const fx = await fresh({ stored, routes: sources(jsonResponse(PUB)) });
      const rec = await fx.load(force);
      assert.equal(fetch.calls.length, fetches, name);
      assert.equal(rec.rates.EGP, fetches ? 50 : 48, name);
    }
  });

  test('loads at once share one flight: each source is asked at most once', async () => {
    let release;
    const gate = new Promise((r) => { release = r; });
    const fx = await fresh({ routes: sources(() => gate.then(() => jsonResponse({ rates: { SAR: 3.75 } })), jsonResponse(FEED)) });
    const a = fx.load(true);
    const b = fx.load(true);
    const c = fx.load();
    assert.equal(a, b);
    assert.equal(a, c);
    assert.equal(fx.loading(), true);
    release();
    const [ra, rb] = await Promise.all([a, b]);
    assert.equal(ra, rb);
    assert.deepEqual(fetch.calls.map((x) => path(x.url)), [PUB_URL, fx.FEED_URL]);
    assert.equal(fx.loading(), false);
    await fx.load(true);
    assert.equal(fetch.calls.length, 4, 'a later load runs anew');
  });

  test('a source slower than 12 seconds is abandoned and aborted', async () => {
    let signal;
    // Like a real request: the answer comes after 13 s, unless aborted first.
    const slow = (init) => new Promise((resolve, reject) => {
      signal = init.signal;
      const timer = setTimeout(() => resolve(jsonResponse(PUB)), 13000);
      init.signal.addEventListener('abort', () => {
        clearTimeout(timer);
        reject(new DOMException('aborted', 'AbortError'));
      });
    });
    const fx = await fresh({ routes: sources(slow, jsonResponse(FEED)) });
    let done = null;
    fx.load().then((r) => { done = r; });
    await flush();
    mock.timers.tick(11999);
    await flush();
    assert.equal(done, null);
    assert.equal(fetch.calls.length, 1);
    mock.timers.tick(1);
    await flush();
    assert.equal(signal.aborted, true);
    assert.equal(fetch.calls.length, 2);
    assert.equal(done?.rates.EGP, 49.5, 'the feed answered');
  });

  test('a source that ignores the abort is still abandoned after 12 seconds', async () => {
    const fx = await fresh({ routes: sources(() => new Promise(() => {}), () => new Promise(() => {})) });
    let done;
    fx.load().then((r) => { done = r; });
    for (let i = 0; i < 2; i++) {
      await flush();
      mock.timers.tick(12000);
    }
    await flush();
    assert.equal(done, null);
    assert.equal(fetch.calls.length, 2);
  });

  test('both failing keeps the old rates and says nothing new came', async () => {
    const old = { rates: { EGP: 48 }, updated: 5, got: NOW - 60 * MIN };
    const fx = await fresh({ stored: old, routes: sources(jsonResponse({}, 500), new Error('offline')) });
    assert.deepEqual(await fx.load(true), old);
    assert.equal(fx.loadedNew(), false);
    assert.deepEqual(JSON.parse(localStorage.getItem('farsel_rates')), old);
    const none = await fresh({ routes: sources(new Error('offline'), new Error('offline')) });
    assert.equal(await none.load(), null);
  });

  test('old rates kept for want of new ones carry their date; current ones do not', async () => {
    const old = { rates: { EGP: 48 }, updated: Date.UTC(2026, 2, 1), got: NOW - 60 * MIN };
    const recent = { ...old, got: NOW - MIN };
    const fails = sources(new Error('offline'), new Error('offline'));
    const cases = [
      ['current rates, offline', recent, false, null, false],
      ['old rates, online, before any load', old, true, null, false],
      ['old rates, offline', old, false, null, true],
      ['old rates, the load failed', old, true, fails, true],
      ['old rates replaced by a load', old, true, sources(jsonResponse(PUB)), false],
      ['no rates, offline', undefined, false, null, false],
    ];
    try {
      for (const [what, stored, onLine, routes, want] of cases) {
        navigator.onLine = onLine;
        const fx = await fresh({ stored, ...(routes ? { routes } : {}) });
        if (routes) await fx.load();
        assert.equal(fx.kept(), want, what);
        assert.equal(fx.asOf() !== '', want, what);
        assert.equal(fx.quickCard().includes('fx-asof'), want, what);
      }
    } finally {
      navigator.onLine = true;
    }
  });

  test('a full storage keeps the new rates for this page', async () => {
    const fx = await fresh({ routes: sources(jsonResponse(PUB)) });
    const setItem = localStorage.setItem;
    localStorage.setItem = () => { throw new Error('QuotaExceededError'); };
    try {
      const rec = await fx.load();
      assert.equal(rec.rates.EGP, 50);
      assert.equal(fx.cached(), rec);
      assert.equal(fx.loadedNew(), true);
    } finally {
      localStorage.setItem = setItem;
    }
  });
});
