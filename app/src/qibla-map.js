// The way to the Kaaba on a map. An azimuthal equidistant projection centred
// on the place draws every great circle through the centre as a straight
// line from the middle, at its true bearing: the line to the Kaaba points
// where the Qibla is. Drawn from the world outline shipped beside the page;
// the projection code loads on first use.
import { KAABA } from './prayer.js';

// Classic scripts that define globalThis.d3 and globalThis.topojson, in order.
const SCRIPTS = ['vendor/d3-array.min.js', 'vendor/d3-geo.min.js', 'vendor/topojson-client.min.js'];
const LAND = 'vendor/land-110m.json';
const SIZE = 320;      // the view box's side
const EDGE = 8;        // room between the map's rim and the view box
const MIN_REACH = 30;  // degrees of arc from the centre to the rim, at least
const REACH_PAST = 1.5; // the rim lies this much farther than the Kaaba

let loading = null;

function script(src) {
  return new Promise((done, fail) => {
    const el = document.createElement('script');
    el.src = src;
    el.onload = done;
    el.onerror = () => fail(new Error('unavailable'));
    document.head.append(el);
  });
}

// { geo, land }: the projection functions and the land as GeoJSON. Rejects
// with "unavailable" when a file cannot be had; a later call tries again.
export function loadMap() {
  loading ??= (async () => {
    for (const src of SCRIPTS) await script(src);
    const res = await fetch(LAND);
    if (!res.ok) throw new Error('unavailable');
    const topo = await res.json();
    return { geo: globalThis.d3, land: globalThis.topojson.feature(topo, topo.objects.land) };
  })();
  loading.catch(() => { loading = null; });
  return loading;
}

const num = (v) => (Math.round(v * 10) / 10).toString();

// The map as SVG markup for a place at `lat`, `lon` whose Kaaba lies `km`
// away: land, a graticule, the rim, and the line from the centre to the
// Kaaba. `geo` holds the d3-geo functions, `land` the land outline.
export function mapSvg({ geo, land }, lat, lon, km) {
  const arc = (km / 6371) * (180 / Math.PI);
  const reach = Math.min(180, Math.max(MIN_REACH, arc * REACH_PAST));
  const c = SIZE / 2;
  const r = c - EDGE;
  const proj = geo.geoAzimuthalEquidistant()
    .rotate([-lon, -lat])
    // Just short of the antipode, whose single point is a whole circle.
    .clipAngle(Math.min(reach, 179.9))
    .scale(r / ((reach * Math.PI) / 180))
    .translate([c, c])
    .precision(0.3);
  const path = geo.geoPath(proj);
  const [kx, ky] = proj([KAABA.lon, KAABA.lat]) || [c, c];
  const d = (shape) => path(shape) || '';
  return `<svg class="qmap" viewBox="0 0 ${SIZE} ${SIZE}" aria-hidden="true" focusable="false">
<path class="qmap-sea" d="${d({ type: 'Sphere' })}"/>
<path class="qmap-grid" d="${d(geo.geoGraticule10())}"/>
<path class="qmap-land" d="${d(land)}"/>
<path class="qmap-rim" d="${d({ type: 'Sphere' })}"/>
<line class="qmap-line" x1="${c}" y1="${c}" x2="${num(kx)}" y2="${num(ky)}"/>
<circle class="qmap-here" cx="${c}" cy="${c}" r="5"/>
<rect class="kaaba" x="${num(kx - 6)}" y="${num(ky - 6)}" width="12" height="12" rx="2"/>
</svg>`;
}

// The bearing in words: one of the eight points of the compass.
const POINTS = ['n', 'ne', 'e', 'se', 's', 'sw', 'w', 'nw'];
export const pointOf = (bearing) => POINTS[Math.round((((bearing % 360) + 360) % 360) / 45) % 8];
