// The Qibla map: on the azimuthal equidistant projection centred on the
// place, the line from the centre to the Kaaba points along the bearing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import * as geo from 'd3-geo';
import { feature } from 'topojson-client';
import { mapSvg, pointOf } from '../../app/src/qibla-map.js';
import { qibla } from '../../app/src/prayer.js';

const topo = JSON.parse(readFileSync(new URL('../../node_modules/world-atlas/land-110m.json', import.meta.url)));
const map = { geo, land: feature(topo, topo.objects.land) };

const attr = (svg, cls, name) => Number(new RegExp(`class="${cls}"[^>]* ${name}="([-\\d.]+)"`).exec(svg)[1]);

test('the line on the map points along the bearing, near and far, north and south', () => {
  const places = [
    ['London', 51.5074, -0.1278],
    ['Jakarta', -6.2088, 106.8456],
    ['New York', 40.7128, -74.006],
    ['Anchorage', 61.2181, -149.9003],
    ['Buenos Aires', -34.6037, -58.3816],
    ['Jeddah', 21.5433, 39.1728],
    // Close to the Kaaba's antipode, where the whole world is on the map.
    ['Tematangi', -21.7, -140.6],
  ];
  for (const [name, lat, lon] of places) {
    const q = qibla(lat, lon);
    const svg = mapSvg(map, lat, lon, q.km);
    const [x1, y1, x2, y2] = ['x1', 'y1', 'x2', 'y2'].map((a) => attr(svg, 'qmap-line', a));
    const drawn = ((Math.atan2(x2 - x1, y1 - y2) * 180) / Math.PI + 360) % 360;
    const off = Math.abs(((drawn - q.bearing + 540) % 360) - 180);
    assert.ok(off < 1, `${name}: line at ${drawn.toFixed(2)}°, bearing ${q.bearing.toFixed(2)}°`);
    // The Kaaba lies inside the map's rim and the land is drawn.
    assert.ok(Math.hypot(x2 - 160, y2 - 160) <= 152, `${name}: Kaaba off the map`);
    assert.match(svg, /class="qmap-land" d="M[^"]{1000,}"/, `${name}: no land`);
  }
});

test('the bearing in words: the nearest of the eight points', () => {
  for (const [b, p] of [[0, 'n'], [22.4, 'n'], [22.6, 'ne'], [119, 'se'], [180, 's'], [295, 'nw'], [337.4, 'nw'], [337.6, 'n'], [359.9, 'n']]) {
    assert.equal(pointOf(b), p, `${b}°`);
  }
});
