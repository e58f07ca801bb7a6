// Where the user is: a first-run guess from the device's time zone, the
// device's position named by reverse geocoding, a city search, and presets.
import { TZ, ZONE_PLACES } from './data/tz.js';
import { CITIES, cityName } from './data/cities.js';

export const REVERSE_HOST = 'https://api.bigdatacloud.net';
export const SEARCH_HOST = 'https://geocoding-api.open-meteo.com';

const NET_TIMEOUT = 7000;
// A GPS fix named offline takes the name of the nearest indexed city up to
// this far away; beyond it (sea, desert) the place stays unnamed.
const NEAR_KM = 25;
// Two candidates of one country this close are one place (the search
// service and the offline index describe the same city slightly apart).
const SAME_KM = 10;

// The offline city index, loaded on first use only.
const atlas = () => import('./atlas.js');
const GPS_OPTIONS = { enableHighAccuracy: false, timeout: 15000, maximumAge: 600000 };

const text = (v) => (typeof v === 'string' ? v.trim() : '');
const country = (v) => {
  const cc = text(v).toUpperCase();
  return /^[A-Z]{2}$/.test(cc) ? cc : '';
};

export function deviceTz() {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone || '';
  } catch {
    return '';
  }
}

export function ccFromTz(tz) {
  // own keys only: "constructor" or "__proto__" must not look like zones
  return typeof tz === 'string' && Object.hasOwn(TZ, tz) ? TZ[tz] : '';
}

export function gps() {
  return new Promise((resolve, reject) => {
    const geo = globalThis.navigator?.geolocation;
    if (!geo || typeof geo.getCurrentPosition !== 'function') {
      reject(new Error('unsupported'));
      return;
    }
    const fail = (err) => reject(new Error(err?.code === 1 ? 'denied' : 'unavailable'));
    try {
      geo.getCurrentPosition((pos) => {
        const lat = pos?.coords?.latitude;
        const lon = pos?.coords?.longitude;
        if (Number.isFinite(lat) && Number.isFinite(lon)) resolve({ lat, lon });
        else fail(null);
      }, fail, GPS_OPTIONS);
    } catch {
      fail(null);
    }
  });
}

// GET a JSON body, aborted after NET_TIMEOUT; `code` is the error message
// for a non-success status. Network failures and the abort reject as they are.
async function getJson(url, code) {
  const ctl = new AbortController();
  const timer = setTimeout(() => ctl.abort(), NET_TIMEOUT);
  try {
    const res = await fetch(url, { signal: ctl.signal });
    if (!res.ok) throw new Error(code);
    return await res.json();
  } finally {
    clearTimeout(timer);
  }
}

export async function reverse(lat, lon, lang = 'en') {
  const url = `${REVERSE_HOST}/data/reverse-geocode-client?latitude=${Number(lat).toFixed(4)}`
    + `&longitude=${Number(lon).toFixed(4)}&localityLanguage=${encodeURIComponent(lang)}`;
  const body = (await getJson(url, 'reverse')) || {};
  return {
    name: text(body.city) || text(body.locality) || text(body.principalSubdivision),
    cc: country(body.countryCode),
  };
}

export async function searchCity(q, lang = 'en') {
  const url = `${SEARCH_HOST}/v1/search?count=8&format=json&name=${encodeURIComponent(q)}`
    + `&language=${encodeURIComponent(lang)}`;
  const body = await getJson(url, 'search');
  const results = Array.isArray(body?.results) ? body.results : [];
  return results
    .filter((r) => r && Number.isFinite(r.latitude) && Number.isFinite(r.longitude))
    .slice(0, 8)
    .map((r) => ({
      name: text(r.name),
      region: text(r.admin1),
      cc: country(r.country_code),
      lat: r.latitude,
      lon: r.longitude,
      tz: text(r.timezone),
    }));
}

// City candidates from the offline index (at most 8), best match first.
export async function searchOffline(q, lang = 'en') {
  return (await atlas()).searchOffline(q, lang);
}

// Fetches and reads the offline index ahead of a search; never fails.
export function warmIndex() {
  atlas().then((a) => a.loadIndex()).catch(() => {});
}

export function samePlace(a, b) {
  if (!a || !b || a.cc !== b.cc) return false;
  const rad = Math.PI / 180;
  const dx = (b.lon - a.lon) * Math.cos(((a.lat + b.lat) / 2) * rad);
  return Math.hypot(b.lat - a.lat, dx) * 111.2 < SAME_KM;
}

export function presetCities(lang) {
  return CITIES.map((c) => ({ name: cityName(c, lang), cc: c.cc, lat: c.lat, lon: c.lon, tz: c.tz }));
}

// The first preset city whose latitude and longitude each lie less than
// `within` degrees from the given point, or null.
export function presetNear(lat, lon, within) {
  return CITIES.find((c) => Math.abs(c.lat - lat) < within && Math.abs(c.lon - lon) < within) || null;
}

// The place a zone is named after, from the time-zone database: name,
// country and coordinates, or null for a zone without one (UTC).
export function zonePlace(tz) {
  const cc = ccFromTz(tz);
  const p = cc && Object.hasOwn(ZONE_PLACES, tz) ? ZONE_PLACES[tz] : null;
  if (!p) return null;
  return { name: p[2] || tz.split('/').at(-1).replace(/_/g, ' '), cc, lat: p[0], lon: p[1], tz };
}

// A preset city in the device's zone; else the zone's own place; else a
// preset in the zone's country; else the first preset (Makkah).
export function guessLocation(lang) {
  const tz = deviceTz();
  const cc = ccFromTz(tz);
  const preset = (c) => ({ name: cityName(c, lang), cc: c.cc, lat: c.lat, lon: c.lon, tz: c.tz, source: 'guess' });
  const same = CITIES.find((c) => c.tz === tz);
  if (same) return preset(same);
  const place = zonePlace(tz);
  if (place) return { ...place, source: 'guess' };
  return preset((cc && CITIES.find((c) => c.cc === cc)) || CITIES[0]);
}

export async function locateMe(lang) {
  const { lat, lon } = await gps();
  const tz = deviceTz();
  let name = '';
  let cc = '';
  try {
    ({ name, cc } = await reverse(lat, lon, lang));
  } catch {
    // Offline or refused: the nearest indexed city names the place; with
    // none near, it stays unnamed and the country comes from the zone.
    try {
      const near = await (await atlas()).nearestCity(lat, lon, NEAR_KM, lang);
      if (near) ({ name, cc } = near);
    } catch { /* no index either */ }
  }
  if (!cc) cc = ccFromTz(tz);
  return { name, cc, lat, lon, tz, source: 'gps' };
}
