import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseHTML } from 'linkedom';
import { install } from './helpers/browser.js';

const win = install();
const { document } = parseHTML('<!doctype html><html lang="en"><body><main id="view"></main></body></html>');
globalThis.document = document;

const { qibla } = await import('../../app/src/prayer.js');
const { state } = await import('../../app/src/store.js');
const Qv = await import('../../app/src/views/qibla.js');
const compass = await import('../../app/src/compass.js');

test('bearing and distance to the Kaaba from three cities', () => {
  // Published great-circle values for the city centres.
  const cases = [
    ['London', 51.5074, -0.1278, 118.99, 4794],
    ['New York', 40.7128, -74.006, 58.48, 10306],
    ['Jakarta', -6.2088, 106.8456, 295.15, 7920],
  ];
  for (const [name, lat, lon, bearing, km] of cases) {
    const q = qibla(lat, lon);
    assert.ok(Math.abs(q.bearing - bearing) < 0.05, `${name} bearing ${q.bearing}`);
    assert.ok(Math.abs(q.km - km) < 5, `${name} distance ${q.km}`);
  }
});

test('alignment difference and the heading an event gives', () => {
  for (const [b, h, diff] of [[119, 0, 119], [119, 117, 2], [119, 124, 5], [358, 2, 4], [2, 358, 4], [0, 180, 180], [90, 90, 0]]) {
    assert.equal(Qv.alignDiff(b, h), diff, `${b} vs ${h}`);
  }
  const cases = [
    [{ absolute: true, alpha: 330 }, 0, 30],
    [{ absolute: true, alpha: 330 }, 90, 120],          // landscape
    [{ absolute: true, alpha: 0 }, 0, 0],
    [{ absolute: true, alpha: 10 }, 270, 260],
    [{ absolute: false, alpha: 330 }, 0, null],         // relative readings are never used
    [{ absolute: true, alpha: null }, 0, null],
    [{ webkitCompassHeading: 30, webkitCompassAccuracy: 10, alpha: 5 }, 90, 120],
    [{ webkitCompassHeading: 30, webkitCompassAccuracy: -1, absolute: true, alpha: 5 }, 0, null], // uncalibrated
    [{ webkitCompassHeading: 30 }, 0, 30],
  ];
  for (const [e, angle, want] of cases) assert.equal(compass.headingOf(e, angle), want, JSON.stringify(e));
});

test('enableCompass answers for each kind of platform', async () => {
  delete globalThis.DeviceOrientationEvent;
  assert.equal(await compass.enableCompass(), 'unsupported');
  globalThis.DeviceOrientationEvent = class {};
  assert.equal(await compass.enableCompass(), 'granted');
  for (const [impl, want] of [
    [async () => 'granted', 'granted'], [async () => 'denied', 'denied'],
    [async () => { throw new Error('NotAllowedError'); }, 'denied'],
  ]) {
    globalThis.DeviceOrientationEvent = class { static requestPermission = impl; };
    assert.equal(await compass.enableCompass(), want);
  }
});

test('the dial follows absolute headings until the view is left', () => {
  globalThis.DeviceOrientationEvent = class {};  // events exist, no permission needed
  state.location = { name: 'London', cc: 'GB', lat: 51.5074, lon: -0.1278, tz: 'Europe/London', source: 'city' };
  const root = document.getElementById('view');
  Qv.render(root, {});
  const rose = root.querySelector('.dial-rose');
  const needle = root.querySelector('.dial-needle');
  const status = root.querySelector('.qibla-status');
  assert.equal(root.querySelector('.qibla-deg').textContent, '119°');
  assert.equal(needle.style.transform, 'rotate(119.0deg)');
  assert.equal(rose.style.transform, 'rotate(0.0deg)');
  assert.equal(status.textContent, 'qibla.static');
  assert.equal(root.querySelector('.dial-n').textContent, 'qibla.north', 'north in the interface language, not a Latin N');

  const turn = (props, type = 'deviceorientationabsolute') => win.dispatchEvent(Object.assign(new Event(type), props));
  turn({ absolute: true, alpha: 360 });
  assert.equal(status.textContent, 'qibla.turn');
  assert.equal(status.classList.contains('on'), false);
  turn({ absolute: true, alpha: 360 - 117 });
  assert.equal(rose.style.transform, 'rotate(-117.0deg)');
  assert.equal(status.textContent, 'qibla.aligned');
  assert.equal(status.classList.contains('on'), true);
  turn({ absolute: true, alpha: 360 - 124 }, 'deviceorientation');
  assert.equal(status.textContent, 'qibla.turn');
  turn({ webkitCompassHeading: 200, webkitCompassAccuracy: -1 });
  assert.equal(rose.style.transform, 'rotate(-124.0deg)');

  // Across north the dial takes the short way round instead of a full turn.
  turn({ absolute: true, alpha: 360 - 250 });
  turn({ absolute: true, alpha: 360 - 359 });
  assert.equal(rose.style.transform, 'rotate(-359.0deg)');
  turn({ absolute: true, alpha: 360 - 1 });
  assert.equal(rose.style.transform, 'rotate(-361.0deg)');

  Qv.leave();
  turn({ absolute: true, alpha: 360 - 30 });
  assert.equal(rose.style.transform, 'rotate(-361.0deg)');

  // Rendering again starts from the static state.
  Qv.render(root, {});
  assert.equal(root.querySelector('.qibla-status').textContent, 'qibla.static');
  assert.equal(root.querySelector('.dial-rose').style.transform, 'rotate(0.0deg)');
  Qv.leave();
});

test('without a location the view offers the city sheet and uses no sensor', () => {
  state.location = null;
  const root = document.getElementById('view');
  let opened = 0;
  Qv.render(root, { openLocation: () => { opened += 1; } });
  assert.equal(root.querySelector('.dial'), null);
  root.onclick({ target: root.querySelector('[data-act="loc"]') });
  assert.equal(opened, 1);
});
