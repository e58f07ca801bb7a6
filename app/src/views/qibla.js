// The Qibla tab: bearing and distance to the Kaaba from the stored location,
// and a dial that turns with the device where it reports an absolute heading.
import { state } from '../store.js';
import { t, fmtNum } from '../i18n.js';
import { esc, $, ICON, toast } from '../ui.js';
import { qibla } from '../prayer.js';
import {
  headingOf, screenAngle, hasOrientation, needsPermission, enableCompass,
} from '../compass.js';
import { onDesktopHost } from '../host-kind.js';
import { loadMap, mapSvg, pointOf } from '../qibla-map.js';

const ALIGNED_BELOW = 5;   // degrees
const NO_READING_MS = 2500;
const CAPTURE = { capture: true };

let heading = null;  // degrees clockwise from north, or null before a usable reading
let bearing = 0;
let view = null;     // the root the dial was drawn into
let handler = null;
let roseTurn = 0;    // the rose's last written rotation, kept continuous (see apply)

// How far the top of the device is from the Qibla, 0 to 180 degrees.
export function alignDiff(b, h) {
  return Math.abs(((b - h + 540) % 360) - 180);
}

function stop() {
  if (!handler) return;
  window.removeEventListener('deviceorientationabsolute', handler, CAPTURE);
  window.removeEventListener('deviceorientation', handler, CAPTURE);
  handler = null;
}

function listen() {
  stop();
  const h = (e) => {
    const v = headingOf(e, screenAngle());
    if (v === null) return;
    heading = v;
    apply();
  };
  handler = h;
  window.addEventListener('deviceorientationabsolute', h, CAPTURE);
  window.addEventListener('deviceorientation', h, CAPTURE);
  return h;
}

export function leave() {
  stop();
}

const deg = (v) => `rotate(${v.toFixed(1)}deg)`;

function apply() {
  const rose = view && $('.dial-rose', view);
  if (!rose || !rose.isConnected) return;
  // Take the short way round: a jump from -359° to -1° would otherwise
  // animate a full turn of the dial every time the heading crosses north.
  const target = heading === null ? 0 : -heading;
  roseTurn += ((((target - roseTurn) % 360) + 540) % 360) - 180;
  rose.style.transform = deg(roseTurn);
  $('.dial-needle', view).style.transform = deg(bearing);
  const status = $('.qibla-status', view);
  if (heading === null || !status) return;
  const ok = alignDiff(bearing, heading) < ALIGNED_BELOW;
  status.textContent = t(ok ? 'qibla.aligned' : 'qibla.turn');
  status.classList.toggle('on', ok);
}

function dial() {
  let ticks = '';
  for (let a = 0; a < 360; a += 15) {
    const long = a % 90 === 0;
    ticks += `<line class="${long ? 'tk tk-l' : 'tk'}" x1="100" y1="${long ? 12 : 16}" x2="100" y2="${long ? 26 : 22}"` +
      (a ? ` transform="rotate(${a} 100 100)"` : '') + '/>';
  }
  return `<svg class="dial" viewBox="0 0 200 200" aria-hidden="true" focusable="false">
<circle class="dial-rim" cx="100" cy="100" r="96"/>
<g class="dial-rose">${ticks}<text class="dial-n" x="100" y="44" text-anchor="middle" dominant-baseline="central">${esc(t('qibla.north'))}</text>
<g class="dial-needle"><path class="needle" d="M100 30 L110 100 L100 92 L90 100 Z"/>
<rect class="kaaba" x="91" y="8" width="18" height="18" rx="3"/><rect class="kaaba-band" x="91" y="14" width="18" height="3"/></g>
</g>
<circle class="dial-hub" cx="100" cy="100" r="6"/>
</svg>`;
}

// Fills the map box once the map's code and outline have loaded, unless the
// view was drawn anew meanwhile. Without them the bearing stands alone.
function drawMap(root, loc, km) {
  const box = $('.map-box', root);
  loadMap().then((m) => {
    if (box.isConnected) box.innerHTML = mapSvg(m, loc.lat, loc.lon, km);
  }, () => { box.hidden = true; });
}

export function render(root, api) {
  heading = null;
  view = root;
  roseTurn = 0;
  const loc = state.location;
  if (!loc || !Number.isFinite(loc.lat) || !Number.isFinite(loc.lon)) {
    stop();
    root.innerHTML = `<section class="card empty">
<span class="empty-ic">${ICON.qibla}</span>
<h1>${esc(t('qibla.title'))}</h1>
<p>${esc(t('home.no_times_p'))}</p>
<button type="button" class="btn primary" data-act="loc">${ICON.pin}<span>${esc(t('loc.choose'))}</span></button>
</section>`;
    root.onclick = (e) => { if (e.target.closest('[data-act="loc"]')) api?.openLocation?.(); };
    return;
  }
  const q = qibla(loc.lat, loc.lon);
  bearing = q.bearing;
  // A computer has no compass to turn on or calibrate.
  const sensor = !onDesktopHost();
  // On a computer a map takes the dial's place: north does not turn there,
  // and the way to the Kaaba reads best as a line across the world.
  root.innerHTML = `<section class="qibla${sensor ? '' : ' qibla-map'}">
<header class="page-hd"><h1>${esc(t('qibla.title'))}</h1>
<p class="qibla-place">${ICON.pin}<span>${esc(loc.name || t('loc.current'))}</span></p></header>
${sensor ? `<div class="dial-box">${dial()}</div>` : '<div class="map-box"></div>'}
<div class="qibla-read">
<p class="qibla-deg" dir="ltr">${esc(fmtNum(Math.round(q.bearing) % 360))}°</p>
${sensor ? '' : `<p class="qibla-word">${esc(t(`dir.${pointOf(q.bearing)}`))}</p>`}
<p class="qibla-cap muted">${esc(t('qibla.from_north'))}</p>
<p class="qibla-km">${esc(t('qibla.distance', { km: fmtNum(Math.round(q.km)) }))}</p>
</div>
${sensor ? `<p class="qibla-status" aria-live="polite">${esc(t('qibla.static'))}</p>
<button type="button" class="btn qibla-enable" data-act="compass">${ICON.qibla}<span>${esc(t('qibla.enable'))}</span></button>
<p class="qibla-tip muted">${ICON.info}<span>${esc(t('qibla.tip'))}</span></p>` : ''}
</section>`;
  apply();
  if (!sensor) drawMap(root, loc, q.km);
  root.onclick = async (e) => {
    if (!e.target.closest('[data-act="compass"]')) return;
    const res = await enableCompass();
    if (res === 'unsupported') { toast(t('qibla.no_sensor')); return; }
    if (res !== 'granted') { toast(t('perm.denied')); return; }
    const h = listen();
    setTimeout(() => {
      // Only if this listener is still the live one: leaving the tab ends the wait.
      if (handler === h && heading === null) toast(t('qibla.no_sensor'));
    }, NO_READING_MS);
  };
  if (sensor && hasOrientation() && !needsPermission()) listen();
  else stop();
}
