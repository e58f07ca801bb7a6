// The offline world city index (built from GeoNames data into the payload's
// world-cities.txt): fetched and read on first use only, by a city search or
// a GPS fix without a network, then searched by name and position.

// Beside the page, not in the build folder: the payload would carry it twice.
const FILE = 'world-cities.txt';
const EARTH_KM = 6371;

let loading = null;

// Latin letters that carry no combining mark to strip.
const LETTERS = { ı: 'i', ł: 'l', ø: 'o', đ: 'd', ð: 'd', þ: 'th', æ: 'ae', œ: 'oe', ß: 'ss', ħ: 'h', ŧ: 't' };

// The form names are compared in: lower case; no accents, no Arabic vowel
// signs, hamza seats or tatweel; one alef, ha for ta marbuta, ya for alef
// maqsura (and the Persian kaf and ya as the Arabic ones); no apostrophes;
// hyphens and dots as blanks.
export function fold(text) {
  const s = String(text ?? '');
  // Most names are plain ASCII; reading the index folds every one of them.
  if (/^[\x20-\x7e]*$/.test(s)) return s.toLowerCase().replace(/['`]/g, '').replace(/[\s\-_.,()]+/g, ' ').trim();
  return s.toLowerCase().normalize('NFD')
    .replace(/[\u0300-\u036f\u064b-\u065f\u0670\u0640]/g, '')
    .replace(/[\u0622\u0623\u0625\u0671]/g, '\u0627')
    .replace(/\u0629/g, '\u0647')
    .replace(/[\u0649\u06cc]/g, '\u064a')
    .replace(/\u06a9/g, '\u0643')
    .replace(/[ıłøđðþæœßħŧ]/g, (c) => LETTERS[c])
    .replace(/['’‘ʻʼ`´]/g, '')
    .replace(/[\s\-‐–—_.,()]+/g, ' ')
    .trim();
}

// The folded names a place is found by: its name, Arabic name and other name.
export const searchKeys = (name, ar, alt) => [name, ar, alt].filter(Boolean).map(fold);

// What the keys are when the index leaves them out: the names in lower case.
const plainKeys = (name, ar, alt) => [name, ar, alt].filter(Boolean).map((n) => n.toLowerCase());

// One place a line (see tools/build-cities.mjs), most populous first:
// name, country, latitude, longitude, zone index, population, Arabic name,
// other name, and the search keys, "|"-separated, where they are not just
// the names in lower case (the build folds them, so that reading the index
// folds nothing). Reading keeps each line whole with its keys; the other
// fields are taken apart only for the places a search or a fix returns.
export function parseIndex(text) {
  const lines = text.split('\n');
  const zones = (lines[1] || '').split(' ');
  const entries = [];
  for (let i = 2; i < lines.length; i++) {
    const line = lines[i];
    const tab = line.indexOf('\t');
    if (tab < 1) continue;
    let t = tab;
    for (let n = 1; n < 6 && t >= 0; n++) t = line.indexOf('\t', t + 1);
    let keys;
    if (t < 0) {
      keys = [line.slice(0, tab).toLowerCase()];  // most places: a name alone
    } else {
      const f = line.split('\t');
      keys = f[8] ? f[8].split('|') : plainKeys(f[0], f[6], f[7]);
    }
    entries.push({ line, keys, place: null });
  }
  return { zones, entries };
}

// The place of an entry: name, country, coordinates, zone, population and
// Arabic name.
export function placeOf(index, e) {
  if (!e.place) {
    const f = e.line.split('\t');
    e.place = { name: f[0], cc: f[1], lat: +f[2], lon: +f[3], tz: index.zones[+f[4]] || '', pop: +f[5], ar: f[6] || '' };
  }
  return e.place;
}

// The line of a place in the index (the build writes them).
export function indexLine(p, zone) {
  const keys = searchKeys(p.name, p.ar, p.alt);
  const plain = plainKeys(p.name, p.ar, p.alt);
  const fields = [p.name, p.cc, p.lat, p.lon, zone, p.pop, p.ar || '', p.alt || '',
    keys.join('|') === plain.join('|') ? '' : keys.join('|')];
  while (fields.at(-1) === '') fields.pop();
  return fields.join('\t');
}

// Resolves to the index; a failed load is tried again at the next call.
export function loadIndex() {
  loading ||= fetch(FILE)
    .then((res) => {
      if (!res.ok) throw new Error('index');
      return res.text();
    })
    .then(parseIndex)
    .catch((e) => {
      loading = null;
      throw e;
    });
  return loading;
}

// How well a place's names match a folded query: 0 the whole name, 1 its
// start, 2 the start of a later word; -1 not at all.
function quality(keys, q) {
  let best = -1;
  for (const k of keys) {
    if (k === q) return 0;
    if (k.startsWith(q)) best = 1;
    else if (best < 0 && k.includes(' ' + q)) best = 2;
  }
  return best;
}

// The city candidate of a place, named in Arabic for ar where it has that name.
export const candidate = (p, lang) =>
  ({ name: lang === 'ar' && p.ar ? p.ar : p.name, region: '', cc: p.cc, lat: p.lat, lon: p.lon, tz: p.tz });

// At most `limit` places for a query, best match first, then the most
// populous (the index's own order).
export function findIn(index, query, limit = 8) {
  const q = fold(query);
  if (!q) return [];
  const tiers = [[], [], []];
  for (const e of index.entries) {
    const m = quality(e.keys, q);
    if (m >= 0 && tiers[m].length < limit) tiers[m].push(e);
  }
  return tiers.flat().slice(0, limit).map((e) => placeOf(index, e));
}

export function distanceKm(a, b) {
  const rad = Math.PI / 180;
  const dLat = (b.lat - a.lat) * rad;
  const dLon = (b.lon - a.lon) * rad;
  const h = Math.sin(dLat / 2) ** 2 + Math.cos(a.lat * rad) * Math.cos(b.lat * rad) * Math.sin(dLon / 2) ** 2;
  return 2 * EARTH_KM * Math.asin(Math.min(1, Math.sqrt(h)));
}

// The nearest place within `km` of a position, or null.
export function nearestIn(index, lat, lon, km) {
  const span = km / 111 + 0.01;  // degrees of latitude, with a margin
  let best = null;
  let bestKm = km;
  for (const e of index.entries) {
    const p = placeOf(index, e);
    if (Math.abs(p.lat - lat) > span) continue;
    const d = distanceKm({ lat, lon }, p);
    if (d <= bestKm) {
      best = p;
      bestKm = d;
    }
  }
  return best;
}

export async function searchOffline(query, lang, limit = 8) {
  return findIn(await loadIndex(), query, limit).map((p) => candidate(p, lang));
}

export async function nearestCity(lat, lon, km, lang) {
  const p = nearestIn(await loadIndex(), lat, lon, km);
  return p && candidate(p, lang);
}
