// Exchange rates: the two sources, the cache on the device, cross rates, the
// user's currency settings, number formatting and the country-to-currency
// table. Every caller shares one running load.
import { state, completeFx, setFx } from './store.js';
import { t, locale } from './i18n.js';
import { esc, ICON } from './ui.js';
import { SITE } from './update.js';

// The publisher's rates service (refreshed hourly): {rates: {CODE: units per
// dollar}, updated: Unix seconds}. On the publisher's own site it is asked on
// the same origin, elsewhere at the site by absolute address.
export const RATES_PATH = '/rates.php';
// The backup: the daily US-dollar file of the npm package
// @fawazahmed0/currency-api on the jsDelivr CDN, {date, usd: {code: units}}.
export const FEED_URL = 'https://cdn.jsdelivr.net/npm/@fawazahmed0/currency-api@latest/v1/currencies/usd.min.json';

const KEY = 'farsel_rates';
const FRESH_MS = 30 * 60 * 1000;
const TIMEOUT_MS = 12 * 1000;
// The publisher's address changes every 10 minutes, so caches between here
// and the service never hold an answer longer than that.
const SLOT_MS = 10 * 60 * 1000;

export const CC = {
  EG: 'EGP', SA: 'SAR', KW: 'KWD', AE: 'AED', QA: 'QAR', BH: 'BHD', OM: 'OMR', JO: 'JOD',
  LB: 'LBP', SY: 'SYP', IQ: 'IQD', YE: 'YER', PS: 'ILS', SD: 'SDG', LY: 'LYD', TN: 'TND',
  DZ: 'DZD', MA: 'MAD', MR: 'MRU', TR: 'TRY', IR: 'IRR', PK: 'PKR', IN: 'INR', BD: 'BDT',
  ID: 'IDR', MY: 'MYR', NG: 'NGN', GB: 'GBP', US: 'USD', CA: 'CAD', AU: 'AUD', CH: 'CHF',
  JP: 'JPY', CN: 'CNY', RU: 'RUB', KR: 'KRW', SE: 'SEK', NO: 'NOK', DK: 'DKK', BR: 'BRL',
  MX: 'MXN', ZA: 'ZAR', AF: 'AFN', SN: 'XOF', ML: 'XOF', NE: 'XOF', TD: 'XAF', SO: 'SOS',
};

export const EURO = [
  'DE', 'FR', 'IT', 'ES', 'NL', 'BE', 'AT', 'PT', 'IE', 'FI',
  'GR', 'SK', 'SI', 'LT', 'LV', 'EE', 'LU', 'MT', 'CY', 'HR',
];

export const POPULAR = [
  'USD', 'EUR', 'SAR', 'KWD', 'AED', 'QAR', 'GBP', 'JOD', 'OMR', 'BHD', 'EGP', 'TRY', 'CNY',
  'CHF', 'JPY', 'CAD', 'MAD', 'LYD', 'TND', 'DZD', 'IQD', 'SDG', 'INR', 'PKR', 'MYR', 'IDR',
];

// Metals, special drawing rights and bitcoin: not money anyone changes here.
const NOT_OFFERED = new Set(['XAG', 'XAU', 'XPD', 'XPT', 'XDR', 'XBT']);

const isObj = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const isCode = (c) => typeof c === 'string' && /^[A-Z]{3}$/.test(c);
const positive = (v) => typeof v === 'number' && Number.isFinite(v) && v > 0;

// ---- settings ------------------------------------------------------------------

export function homeCurrency() {
  const cc = state.location?.cc;
  if (typeof cc === 'string' && Object.hasOwn(CC, cc)) return CC[cc];
  return EURO.includes(cc) ? 'EUR' : 'USD';
}

// The currency settings; the first use completes them, and the base the
// place suggests then stays.
export function cfg() {
  const c = state.fx;
  const whole = isObj(c) && isCode(c.base) && isCode(c.from) && isCode(c.to) &&
    (c.list === null || (Array.isArray(c.list) && c.list.every(isCode))) &&
    Number.isFinite(c.amount) && c.amount >= 0;
  return whole ? c : completeFx(homeCurrency());
}

export function setCfg(patch) {
  cfg();
  setFx(patch);
}

export function listFor(base) {
  const chosen = cfg().list;
  if (chosen && chosen.length) return chosen.filter((c) => c !== base);
  return POPULAR.filter((c) => c !== base).slice(0, 12);
}

// ---- the cache -------------------------------------------------------------------

let mem = null;        // the cached record, once read or loaded
let running = null;    // the promise of the load in flight
let lastNew = false;   // whether the last finished load brought new rates
let finished = false;  // a load has run to its end on this page

function storage() {
  try { return globalThis.localStorage || null; } catch { return null; }
}

export function cached() {
  if (mem) return mem;
  try {
    const rec = JSON.parse(storage()?.getItem(KEY) ?? 'null');
    if (isObj(rec) && isObj(rec.rates)) mem = rec;
  } catch { /* unreadable: no rates */ }
  return mem;
}

// ---- the two sources -----------------------------------------------------------------

function publisherUrl(now) {
  const q = `${RATES_PATH}?_=${Math.floor(now / SLOT_MS)}`;
  let here = '';
  try { here = globalThis.location?.hostname || ''; } catch { /* no page */ }
  const site = new URL(SITE).hostname;
  return here === site || here.endsWith('.' + site) ? q : SITE + q;
}

// The parsed JSON body, or null for any failure, an error status or a source
// slower than the time limit (abandoned even where fetch cannot be aborted).
async function getJSON(url) {
  const ctl = typeof AbortController === 'function' ? new AbortController() : null;
  let timer;
  const late = new Promise((resolve) => {
    timer = setTimeout(() => {
      ctl?.abort();
      resolve(null);
    }, TIMEOUT_MS);
  });
  const get = (async () => {
    const res = await fetch(url, ctl ? { cache: 'no-store', signal: ctl.signal } : { cache: 'no-store' });
    return res.ok ? res.json() : null;
  })().catch(() => null);
  try {
    return await Promise.race([get, late]);
  } finally {
    clearTimeout(timer);
  }
}

function fromPublisher(body) {
  if (!isObj(body) || !isObj(body.rates) || !positive(body.rates.EGP)) return null;
  const rates = {};
  for (const [code, v] of Object.entries(body.rates)) if (isCode(code) && positive(v)) rates[code] = v;
  const updated = typeof body.updated === 'number' && Number.isFinite(body.updated) && body.updated > 0
    ? body.updated * 1000 : 0;
  return { rates, updated };
}

function fromFeed(body, now) {
  if (!isObj(body) || !isObj(body.usd)) return null;
  const rates = {};
  for (const [code, v] of Object.entries(body.usd)) if (/^[a-z]{3}$/.test(code) && positive(v)) rates[code.toUpperCase()] = v;
  if (!Object.keys(rates).length) return null;
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(typeof body.date === 'string' ? body.date : '');
  const day = m ? Date.UTC(+m[1], +m[2] - 1, +m[3]) : NaN;
  return { rates, updated: Number.isFinite(day) ? day : now };
}

async function fetchRates() {
  let got = fromPublisher(await getJSON(publisherUrl(Date.now())));
  if (!got) got = fromFeed(await getJSON(FEED_URL), Date.now());
  if (!got) {
    lastNew = false;
    return cached();
  }
  const rec = { rates: got.rates, updated: got.updated, got: Date.now() };
  mem = rec;
  try { storage()?.setItem(KEY, JSON.stringify(rec)); } catch { /* full: this page only */ }
  lastNew = true;
  return rec;
}

// Resolves to the rates record, or null when there has never been one. Never
// rejects. Rates fetched under 30 minutes ago are kept unless `force`.
export function load(force = false) {
  if (!force) {
    const rec = cached();
    const age = rec ? Date.now() - rec.got : NaN;
    // A fetch time in the future (the clock was put back) counts as stale.
    if (age >= 0 && age < FRESH_MS) return Promise.resolve(rec);
  }
  if (running) return running;
  running = fetchRates()
    .catch(() => {
      lastNew = false;
      return cached();
    })
    .finally(() => {
      running = null;
      finished = true;
    });
  return running;
}

export const loading = () => running !== null;

// Whether the last load that ran to its end brought new rates; false when
// both sources failed and the old rates (if any) were kept.
export const loadedNew = () => lastNew;

export function isStale(rec = cached(), now = Date.now()) {
  const age = rec ? now - rec.got : NaN;
  return !(age >= 0 && age < FRESH_MS);
}

// Old rates kept in use because no newer ones can be had: the browser is
// offline, or the last load on this page brought nothing new. Such rates
// are shown with the day they are from.
export function kept(rec = cached(), now = Date.now()) {
  if (!rec || !isStale(rec, now)) return false;
  return globalThis.navigator?.onLine === false || (finished && !lastNew);
}

let dayFmt = null;   // [locale, formatter] of the "as of" date

// "As of <date>" for kept rates (the day the source published them, else the
// day they were fetched); empty for rates that are current.
export function asOf(rec = cached(), now = Date.now()) {
  if (!kept(rec, now)) return '';
  const ms = rec.updated > 0 ? rec.updated : rec.got;
  if (!Number.isFinite(ms) || ms <= 0) return '';
  const loc = locale();
  let date;
  try {
    if (!dayFmt || dayFmt[0] !== loc) dayFmt = [loc, new Intl.DateTimeFormat(loc, { dateStyle: 'medium' })];
    date = dayFmt[1].format(ms);
  } catch {
    date = new Date(ms).toISOString().slice(0, 10);
  }
  return t('fx.as_of', { date });
}

// ---- rates and codes -----------------------------------------------------------------

const unit = (rates, code) => (code === 'USD' ? 1 : rates[code]);

// The value of one unit of a in b.
export function rate(a, b, rec = cached()) {
  const rates = rec?.rates;
  if (!isObj(rates)) return NaN;
  const ra = unit(rates, a);
  const rb = unit(rates, b);
  return positive(ra) && positive(rb) ? rb / ra : NaN;
}

export function codes(rec = cached()) {
  const rates = isObj(rec?.rates) ? rec.rates : null;
  const out = [];
  const seen = new Set();
  for (const c of rates ? [...POPULAR, ...Object.keys(rates)] : POPULAR) {
    if (!isCode(c) || NOT_OFFERED.has(c) || seen.has(c)) continue;
    seen.add(c);
    if (rates && c !== 'USD' && !positive(rates[c])) continue;
    out.push(c);
  }
  return out;
}

// ---- names and numbers ------------------------------------------------------------------

// Per locale: the currency-name formatter and the names it gave, and the two
// number formatters.
const namers = new Map();
const numbers = new Map();

export function curName(code) {
  const loc = locale();
  let n = namers.get(loc);
  if (!n) {
    let dn = null;
    try { dn = new Intl.DisplayNames([loc, 'en'], { type: 'currency' }); } catch { /* none here */ }
    n = { dn, names: new Map() };
    namers.set(loc, n);
  }
  let name = n.names.get(code);
  if (name === undefined) {
    try { name = (n.dn && n.dn.of(code)) || code; } catch { name = String(code); }
    n.names.set(code, name);
  }
  return name;
}

function numberFormats(loc) {
  let f = numbers.get(loc);
  if (f === undefined) {
    try {
      f = [
        new Intl.NumberFormat(loc, { minimumFractionDigits: 2, maximumFractionDigits: 2 }),
        new Intl.NumberFormat(loc, { maximumSignificantDigits: 4 }),
      ];
    } catch {
      f = null;
    }
    numbers.set(loc, f);
  }
  return f;
}

export function fmt(n) {
  if (typeof n !== 'number' || !Number.isFinite(n)) return '—';
  const big = Math.abs(n) >= 1;
  const f = numberFormats(locale());
  if (f) {
    try { return f[big ? 0 : 1].format(n); } catch { /* plain form below */ }
  }
  return big ? n.toFixed(2) : String(Number(n.toPrecision(4)));
}

// An amount as typed: the first comma is a decimal point, the leading number
// counts, and anything else is 0.
export function parseAmount(text) {
  const n = parseFloat(String(text ?? '').replace(',', '.'));
  return Number.isFinite(n) && n > 0 ? n : 0;
}

// ---- the home view's card ----------------------------------------------------

// The two currencies the card prices in the base currency.
function quickPair(base) {
  const pair = base === 'USD' ? ['EUR', 'SAR'] : base === 'SAR' ? ['USD', 'KWD'] : ['USD', 'SAR'];
  return pair.filter((c) => c !== base);
}

export function quickCard() {
  const { base } = cfg();
  const rec = cached();
  const line = rec
    ? `<span dir="ltr">${esc(quickPair(base).map((c) => `${c} ${fmt(rate(c, base, rec))}`).join(' · ') + ' ' + base)}</span>`
    : esc(t('fx.tap'));
  const when = rec ? asOf(rec) : '';
  return `<button type="button" class="short short-wide fx-quick" data-go="currency"><span class="short-ic">${ICON.coin}</span>` +
    `<span class="short-txt"><b>${esc(t('fx.title'))}</b><small>${line}</small>` +
    `${when ? `<small class="fx-asof">${esc(when)}</small>` : ''}</span></button>`;
}
