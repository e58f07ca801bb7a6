// Home: the place, today's dates, the sky panel with the day's arc and the
// countdown to the next prayer, the six times with their alert sounds, the
// method in use and the shortcut cards.
import { state, PRAYERS, answerBackgroundOffer } from '../store.js';
import {
  t, fmtTime, fmtDate, fmtHijri, fmtCountdown, placeText, isRTL, LANGS, lang,
} from '../i18n.js';
import { compute, activeMethod } from '../prayer.js';
import { beganAt, ramadanAt, hijriDayNow, noonUTC } from '../timetable.js';
import { prayerName } from '../title.js';
import { esc, $, ICON, haptic } from '../ui.js';
import { pickSound, soundLabel } from '../sound-sheet.js';
import { quickCard } from '../fx.js';
import { onDesktopHost } from '../host-kind.js';
import JUZ from '../data/juz.js';

export const PHASE = {
  fajr: 'dawn', sunrise: 'morning', dhuhr: 'noon', asr: 'afternoon', maghrib: 'dusk', isha: 'night',
};

// Shortcut cards, in the order they are shown.
const SHORTCUTS = ['adhkar', 'wird', 'radio', 'listen'];

let last = null;      // the compute() result last drawn, null when nothing to show
let phaseKey = '';    // next key + current key of that result
let cdText = null;    // the countdown's text node, which the tick rewrites
let arcDyn = null;    // the arc's moving part, redrawn once a minute
let panelKey = '';    // which "began" and Ramadan lines are drawn; a change redraws
let beganText = null; // the "began … ago" line's text node
let fastText = null;  // the Ramadan countdown's text node



function header(text) {
  const own = LANGS.find((l) => l.code === lang());
  return '<header class="top">' +
    `<button type="button" class="chip" data-act="loc">${ICON.pin}<span>${esc(text)}</span></button>` +
    `<button type="button" class="chip" data-act="lang">${ICON.globe}<span>${esc(own ? own.name : lang())}</span></button>` +
    '</header>';
}

// ---- the arc ---------------------------------------------------------------

const CX = 160;
const CY = 126;
const RX = 138;
const RY = 104;

function arcPoint(f) {
  const a = Math.PI * (1 - f);
  return [(CX + RX * Math.cos(a)).toFixed(1), (CY - RY * Math.sin(a)).toFixed(1)];
}

// Share of the fajr-to-isha span at instant ms, clamped, mirrored right to left.
function arcShare(ms, times, rtl) {
  const from = times.fajr.getTime();
  const span = times.isha.getTime() - from;
  let f = span > 0 ? (ms - from) / span : 0;
  f = Math.min(1, Math.max(0, f));
  return rtl ? 1 - f : f;
}

// The part that moves with the time: the travelled stretch and the sun or moon.
function arcMoving(res, now, rtl) {
  const { times } = res;
  const ms = now.getTime();
  const [x, y] = arcPoint(arcShare(ms, times, rtl));
  const [sx, sy] = arcPoint(rtl ? 1 : 0);
  const travelled = `<path class="arc-done" d="M${sx} ${sy} A${RX} ${RY} 0 0 ${rtl ? 0 : 1} ${x} ${y}"/>`;
  const day = ms >= times.sunrise.getTime() && ms < times.maghrib.getTime();
  const body = day
    ? `<circle class="sun-halo" cx="${x}" cy="${y}" r="17"/><circle class="sun" cx="${x}" cy="${y}" r="9"/>`
    : `<g transform="translate(${x} ${y})"><circle class="moon-glow" r="13"/>` +
      '<path class="moon" d="M3.2 -7.3A8 8 0 1 0 7.3 3.2A6.2 6.2 0 0 1 3.2 -7.3Z"/></g>';
  return travelled + body;
}

function arc(res, now) {
  const rtl = isRTL();
  const marks = PRAYERS.map((k) => {
    const [x, y] = arcPoint(arcShare(res.times[k].getTime(), res.times, rtl));
    return `<circle class="arc-mark${k === res.current.key ? ' on' : ''}" cx="${x}" cy="${y}" r="4.2"/>`;
  }).join('');
  return '<svg class="arc" viewBox="0 0 320 132" aria-hidden="true" focusable="false">' +
    `<line class="arc-ground" x1="6" y1="${CY}" x2="314" y2="${CY}"/>` +
    `<path class="arc-path" d="M22 ${CY} A${RX} ${RY} 0 0 1 298 ${CY}"/>` +
    `<g class="arc-dyn">${arcMoving(res, now, rtl)}</g>${marks}</svg>`;
}

// ---- the cards ---------------------------------------------------------------

function card(attr, icon, title, line, cls = '') {
  return `<button type="button" class="short${cls}" ${attr}><span class="short-ic">${icon}</span>` +
    `<span class="short-txt"><b>${esc(title)}</b><small>${esc(line)}</small></span></button>`;
}

const CARD = {
  adhkar(now) {
    // Evening from 15:00 until 02:59, morning otherwise.
    const h = now.getHours();
    const when = h >= 15 || h < 3 ? 'evening' : 'morning';
    return card(`data-go="adhkar:${when}"`, when === 'evening' ? ICON.moon : ICON.sun,
      t(`adhkar.${when}`), t(`adhkar.${when}.time`));
  },
  wird() {
    const { done } = state.khatmah;
    const next = JUZ.find((j) => !done.includes(j.n));
    return card('data-go="quran:juz"', ICON.quran, t('quran.wird'),
      next ? t('quran.juz_n', { n: next.n }) : t('quran.khatmah_done'));
  },
  radio() {
    return card('data-go="radio"', ICON.radio, t('radio.title'), t('radio.quick'));
  },
  listen() {
    return card('data-act="listen"', ICON.download, t('listen.short'), t('listen.short_p'));
  },
};

function shortcuts(now) {
  let html = SHORTCUTS.map((k) => CARD[k](now)).join('');
  // The rates card spans the full width.
  try { html += quickCard(); } catch { /* no card */ }
  return html ? `<section class="shorts${SHORTCUTS.length === 1 ? ' one' : ''}">${html}</section>` : '';
}

// ---- render and tick -----------------------------------------------------------

function soundIcon(id) {
  if (id === 'silent') return ICON.mute;
  if (id === 'chime') return ICON.bell;
  return ICON.sound;
}

function table(res, now) {
  const { times, next, current, tz } = res;
  const tomorrow = next.time.getTime() !== times[next.key].getTime();
  return '<section class="card times">' + PRAYERS.map((k) => {
    const isCur = k === current.key && current.time.getTime() <= now.getTime();
    const isNext = k === next.key && !tomorrow;
    const name = prayerName(k, times[k], tz);
    const snd = state.sounds?.[k] || 'silent';
    const label = `${t('sound.choose_for', { prayer: name })}: ${soundLabel(snd)}`;
    return `<div class="trow${isCur ? ' is-cur' : ''}${isNext ? ' is-next' : ''}" data-key="${k}">` +
      `<span class="tname">${esc(name)}${isNext ? `<em class="tag">${esc(t('home.next_tag'))}</em>` : ''}</span>` +
      `<span class="ttime">${esc(fmtTime(times[k], tz))}</span>` +
      `<button type="button" class="snd${snd === 'silent' ? ' off' : ''}" data-sound="${k}" aria-label="${esc(label)}" title="${esc(label)}">${soundIcon(snd)}</button>` +
      '</div>';
  }).join('') +
    `<button type="button" class="tmore" data-go="month">${ICON.calendar}<span class="row-main">${esc(t('month.title'))}</span>${ICON.next}</button>` +
    '</section>';
}

// The panel's extra lines: how long ago a prayer began, and in Ramadan
// imsak and iftar with the countdown to the nearer one.
function panelLines(res, now) {
  const began = beganAt(res, now);
  const fast = ramadanAt(state, now, res);
  return { began, fast, key: `${began?.key || ''}|${began?.minutes === 0}|${fast ? fast.target + fast.at.getTime() : ''}` };
}

function beganLine(res, began) {
  const prayer = prayerName(began.key, res.current.time, res.tz);
  return began.minutes === 0 ? t('home.began_now', { prayer }) : t('home.began', { prayer, n: began.minutes });
}

const fastLine = (fast, now) =>
  t(`ramadan.${fast.target}_in`, { time: fmtCountdown(fast.at.getTime() - now.getTime()) });

function ramadanBox(fast, now, tz) {
  return '<div class="sky-fast">' +
    `<span>${esc(t('ramadan.imsak'))} <b>${esc(fmtTime(fast.imsak, tz))}</b></span>` +
    `<span>${esc(t('ramadan.iftar'))} <b>${esc(fmtTime(fast.iftar, tz))}</b></span>` +
    `<span class="fast-cd">${esc(fastLine(fast, now))}</span></div>`;
}

function methodCard() {
  const auto = state.method === 'auto' ? ` (${t('calc.auto_tag')})` : '';
  return `<button type="button" class="card method" data-act="calc">${ICON.sliders}<span class="row-main">` +
    `<small>${esc(t('calc.method') + auto)}</small><b>${esc(t(`method.${activeMethod(state)}`))}</b></span>${ICON.next}</button>`;
}

// Offered once under the desktop host while some prayer sounds: keep the
// adhan with the window closed. An answer here or in More ends the offer.
function backgroundOffer() {
  if (!onDesktopHost() || state.backgroundAsked || state.background) return '';
  if (!PRAYERS.some((p) => (state.sounds?.[p] || 'silent') !== 'silent')) return '';
  return '<section class="card bg-offer" aria-labelledby="bgOffer">' +
    `<h2 id="bgOffer">${esc(t('bg.offer'))}</h2><p>${esc(t('bg.offer_p'))}</p><div class="bg-offer-acts">` +
    `<button type="button" class="btn primary" data-act="bg-on">${esc(t('bg.offer_yes'))}</button>` +
    `<button type="button" class="btn" data-act="bg-off">${esc(t('bg.offer_no'))}</button></div></section>`;
}

function onClick(e, root, api) {
  const el = e.target.closest('[data-act],[data-go],[data-sound]');
  if (!el || !root.contains(el)) return;
  if (el.dataset.sound) {
    pickSound(el.dataset.sound, api);
    return;
  }
  if (el.dataset.go) {
    haptic();
    api.go(el.dataset.go);
    return;
  }
  const act = el.dataset.act;
  if (act === 'loc') api.openLocation();
  else if (act === 'lang') api.openLanguage();
  else if (act === 'gps') api.useGps();
  else if (act === 'calc') api.openCalc();
  else if (act === 'listen') import('../listen.js').then((m) => m.open()).catch(() => {});
  else if (act === 'bg-on' || act === 'bg-off') {
    answerBackgroundOffer(act === 'bg-on');
    haptic();
    render(root, api);
  }
}

export function render(root, api) {
  const now = new Date();
  last = compute(state, now);
  cdText = null;
  arcDyn = null;
  beganText = null;
  fastText = null;
  root.onclick = (e) => onClick(e, root, api);
  if (!last) {
    phaseKey = '';
    root.innerHTML = header(t('loc.set')) +
      `<section class="card empty"><span class="empty-ic">${ICON.pin}</span><h1>${esc(t('home.no_times'))}</h1>` +
      `<p>${esc(t('home.no_times_p'))}</p>` +
      `<button type="button" class="btn primary" data-act="loc">${ICON.pin}<span>${esc(t('loc.choose'))}</span></button></section>`;
    return;
  }
  const { next, current, tz } = last;
  phaseKey = next.key + current.key;
  const loc = state.location;
  const approx = loc.source === 'guess' || loc.source === 'old';
  const hijri = fmtHijri(noonUTC(hijriDayNow(state, now)), 'UTC');
  const lines = panelLines(last, now);
  panelKey = lines.key;
  const nextName = next.key === 'sunrise' ? t('home.fajr_ends') : prayerName(next.key, next.time, tz);
  root.innerHTML = header(placeText(loc)) +
    (approx
      ? `<button type="button" class="banner" data-act="gps">${ICON.gps}<span class="row-main"><b>${esc(t('home.locate_h'))}</b>` +
        `<small>${esc(t('home.locate_p'))}</small></span>${ICON.next}</button>`
      : '') +
    // On a wide window the panel and the times are one column and the
    // method and the cards the other; on a phone they follow one another.
    '<div class="dash"><div class="dash-now">' +
    `<section class="sky sky-${PHASE[current.key]}">` +
    `<p class="sky-date"><span>${esc(fmtDate(now, tz))}</span>${hijri ? `<span>${esc(hijri)}</span>` : ''}</p>` +
    `<div class="arc-box">${arc(last, now)}` +
    `<h1 class="sky-next">${next.key === 'sunrise' ? '' : `<small>${esc(t('home.next'))}</small>`}<span>${esc(nextName)}</span></h1></div>` +
    (lines.began ? `<p class="sky-began">${esc(beganLine(last, lines.began))}</p>` : '') +
    `<div class="countdown" role="timer" dir="ltr">${esc(fmtCountdown(next.time.getTime() - now.getTime()))}</div>` +
    `<p class="sky-at">${esc(t('home.at', { time: fmtTime(next.time, tz) }))}</p>` +
    (lines.fast ? ramadanBox(lines.fast, now, tz) : '') +
    '</section>' +
    table(last, now) +
    '</div><div class="dash-more">' +
    backgroundOffer() +
    methodCard() +
    shortcuts(now) +
    '</div></div>';
  cdText = $('.countdown', root)?.firstChild || null;
  arcDyn = $('.arc-dyn', root);
  beganText = $('.sky-began', root)?.firstChild || null;
  fastText = $('.fast-cd', root)?.firstChild || null;
}

export function tick(root, api) {
  if (!last) return;
  const now = new Date();
  const fresh = compute(state, now);
  if (!fresh) return;
  if (fresh.next.key + fresh.current.key !== phaseKey || !cdText || !cdText.isConnected) {
    render(root, api);
    return;
  }
  const lines = panelLines(fresh, now);
  if (lines.key !== panelKey) {
    render(root, api);
    return;
  }
  last = fresh;
  cdText.nodeValue = fmtCountdown(fresh.next.time.getTime() - now.getTime());
  if (beganText && lines.began) beganText.nodeValue = beganLine(fresh, lines.began);
  if (fastText && lines.fast) fastText.nodeValue = fastLine(lines.fast, now);
  if (now.getSeconds() === 0 && arcDyn) arcDyn.innerHTML = arcMoving(fresh, now, isRTL());
}
