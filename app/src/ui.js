// The small interface kit every view builds on: escaping, lookups, the icon
// set, the reading-text scale, haptics, the toast and the modal sheet.
import { state } from './store.js';

const ESC = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

export function esc(value) {
  if (value === null || value === undefined) return '';
  return String(value).replace(/[&<>"']/g, (c) => ESC[c]);
}

export const $ = (sel, root = document) => root.querySelector(sel);
export const $$ = (sel, root = document) => Array.from(root.querySelectorAll(sel));

// A reading text's stored size scale, within what the layouts allow (1 when
// nothing usable is stored), and moved by the A-/A+ buttons in tenths.
const SCALE_MIN = 0.8;
const SCALE_MAX = 1.8;
const clampScale = (f) => Math.min(SCALE_MAX, Math.max(SCALE_MIN, f));

export function textScale(stored) {
  const f = Number(stored);
  return Number.isFinite(f) ? clampScale(f) : 1;
}

export function stepScale(stored, step) {
  return clampScale(Math.round((textScale(stored) + step * 0.1) * 10) / 10);
}

const svg = (body, flip = false) =>
  `<svg class="ic" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="1.9" ` +
  `stroke-linecap="round" stroke-linejoin="round" aria-hidden="true" focusable="false"${flip ? ' data-flip' : ''}>${body}</svg>`;

const SPEAKER = '<path d="M4 9.5h3.5L12 5.5v13l-4.5-4H4z"/>';

export const ICON = {
  refresh: svg('<path d="M20 11a8 8 0 0 0-14.3-4.3L4 8.5"/><path d="M4 4v4.5h4.5"/><path d="M4 13a8 8 0 0 0 14.3 4.3l1.7-1.8"/><path d="M20 20v-4.5h-4.5"/>'),
  home: svg('<path d="M7 16a5 5 0 0 1 10 0"/><path d="M2.5 16h19"/><path d="M6 19.5h12"/><path d="M12 5.5v2.5"/><path d="M5.3 8.8l1.7 1.7"/><path d="M18.7 8.8L17 10.5"/><path d="M2.8 13h1.9"/><path d="M19.3 13h1.9"/>'),
  qibla: svg('<circle cx="12" cy="12" r="9"/><path d="M15.8 8.2l-2.3 5.3-5.3 2.3 2.3-5.3z"/>'),
  quran: svg('<path d="M12 6.5C10 5 7 4.5 3.5 5v13c3.5-.5 6.5 0 8.5 1.5 2-1.5 5-2 8.5-1.5V5C17 4.5 14 5 12 6.5z"/><path d="M12 6.5v13"/>'),
  radio: svg('<rect x="3" y="8" width="18" height="12" rx="2.5"/><path d="M7 8l9.5-5"/><circle cx="15.5" cy="14" r="2.6"/><path d="M6.5 12.5h4"/><path d="M6.5 15.5h4"/>'),
  dhikr: svg('<circle cx="12" cy="5" r="1.9"/><circle cx="17.5" cy="7.6" r="1.9"/><circle cx="18.8" cy="13.6" r="1.9"/><circle cx="15" cy="18.3" r="1.9"/><circle cx="9" cy="18.3" r="1.9"/><circle cx="5.2" cy="13.6" r="1.9"/><circle cx="6.5" cy="7.6" r="1.9"/>'),
  more: svg('<path d="M4 7h16"/><path d="M4 12h16"/><path d="M4 17h10"/>'),
  pin: svg('<path d="M12 21s-6.5-6-6.5-11a6.5 6.5 0 0 1 13 0c0 5-6.5 11-6.5 11z"/><circle cx="12" cy="10" r="2.3"/>'),
  globe: svg('<circle cx="12" cy="12" r="9"/><path d="M3 12h18"/><path d="M12 3c2.4 2.6 3.7 5.6 3.7 9s-1.3 6.4-3.7 9c-2.4-2.6-3.7-5.6-3.7-9S9.6 5.6 12 3z"/>'),
  back: svg('<path d="M15 5l-7 7 7 7"/>', true),
  next: svg('<path d="M9 5l7 7-7 7"/>', true),
  close: svg('<path d="M6 6l12 12"/><path d="M18 6L6 18"/>'),
  check: svg('<path d="M4.5 12.5l5 5 10-11"/>'),
  sound: svg(SPEAKER + '<path d="M15.5 9a4 4 0 0 1 0 6"/><path d="M18 6.5a7.5 7.5 0 0 1 0 11"/>'),
  bell: svg('<path d="M6 16.5V11a6 6 0 0 1 12 0v5.5l1.5 1.5h-15z"/><path d="M10 20.5a2 2 0 0 0 4 0"/>'),
  mute: svg(SPEAKER + '<path d="M16 9.5l5 5"/><path d="M21 9.5l-5 5"/>'),
  play: svg('<path d="M7.5 4.8v14.4L19 12z"/>'),
  pause: svg('<path d="M8.5 5v14"/><path d="M15.5 5v14"/>'),
  stop: svg('<rect x="5.5" y="5.5" width="13" height="13" rx="2.5"/>'),
  search: svg('<circle cx="10.5" cy="10.5" r="6.5"/><path d="M15.5 15.5L20 20"/>'),
  gps: svg('<circle cx="12" cy="12" r="6.5"/><circle cx="12" cy="12" r="2"/><path d="M12 2.5v3"/><path d="M12 18.5v3"/><path d="M2.5 12h3"/><path d="M18.5 12h3"/>'),
  plus: svg('<path d="M12 5v14"/><path d="M5 12h14"/>'),
  minus: svg('<path d="M5 12h14"/>'),
  trash: svg('<path d="M4 7h16"/><path d="M9.5 7V4.5h5V7"/><path d="M6 7l1 13h10l1-13"/><path d="M10 11v5.5"/><path d="M14 11v5.5"/>'),
  bookmark: svg('<path d="M6.5 3.5h11v17L12 16.5l-5.5 4z"/>'),
  reset: svg('<path d="M3.5 4v5h5"/><path d="M4.5 15a8 8 0 1 0 1.9-8.3L3.5 9"/>'),
  download: svg('<path d="M12 4v11"/><path d="M7 10.5l5 5 5-5"/><path d="M5 20h14"/>'),
  sun: svg('<circle cx="12" cy="12" r="4"/><path d="M18.5 12H21M16.6 16.6l1.8 1.8M12 18.5V21M7.4 16.6l-1.8 1.8M5.5 12H3M7.4 7.4L5.6 5.6M12 5.5V3M16.6 7.4l1.8-1.8"/>'),
  moon: svg('<path d="M20 14.5A8.5 8.5 0 1 1 9.5 4a7 7 0 0 0 10.5 10.5z"/>'),
  info: svg('<circle cx="12" cy="12" r="9"/><path d="M12 11v5.5"/><path d="M12 7.6v.1"/>'),
  phone: svg('<rect x="6.5" y="2.5" width="11" height="19" rx="2.5"/><path d="M10.5 18h3"/>'),
  sliders: svg('<path d="M4 8h9"/><path d="M17 8h3"/><path d="M4 16h3"/><path d="M11 16h9"/><circle cx="15" cy="8" r="2"/><circle cx="9" cy="16" r="2"/>'),
  calendar: svg('<rect x="3.5" y="5" width="17" height="15.5" rx="2.5"/><path d="M3.5 10h17"/><path d="M8 3v4"/><path d="M16 3v4"/>'),
  print: svg('<path d="M7 9V3.5h10V9"/><rect x="3.5" y="9" width="17" height="8" rx="2"/><path d="M7 14.5h10v6H7z"/>'),
  clock: svg('<circle cx="12" cy="12" r="9"/><path d="M12 7v5l3.5 2"/>'),
  coin: svg('<circle cx="9" cy="9" r="6"/><path d="M15.4 9.6a6 6 0 1 1-5.8 5.8"/><path d="M9 6.5v5"/>'),
  swap: svg('<path d="M4 8h15"/><path d="M15.5 4.5L19 8l-3.5 3.5"/><path d="M20 16H5"/><path d="M8.5 12.5L5 16l3.5 3.5"/>'),
};

export function haptic(ms = 12) {
  try {
    if (state.haptics && typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function') navigator.vibrate(ms);
  } catch { /* no vibration here */ }
}

const TOAST_MS = 3200;
let toastTimer = null;

export function toast(msg) {
  let el = document.getElementById('toast');
  if (!el) {
    el = document.createElement('div');
    el.id = 'toast';
    el.className = 'toast';
    el.setAttribute('role', 'status');
    document.body.appendChild(el);
  }
  el.textContent = String(msg ?? '');
  el.classList.add('on');
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => el.classList.remove('on'), TOAST_MS);
}

let wrap = null;        // the open sheet's overlay
let lastFocus = null;   // what had the focus when it opened
let onClosed = null;    // the open sheet's onClose, called once it has gone
let keysBound = false;

function onKey(e) {
  if (e.key === 'Escape' && wrap) {
    e.preventDefault();
    closeSheet();
  }
}

// The control that stands for `el` now: `el` itself, or, when its view was
// redrawn meanwhile (a timer, a rates refresh), the new copy of it, found by
// its id, action or tab.
export function sameControl(el) {
  if (!el || el.isConnected) return el;
  for (const attr of ['id', 'data-act', 'data-tab']) {
    const v = el.getAttribute?.(attr);
    if (v) return document.querySelector(`[${attr}="${v.replace(/["\\]/g, '\\$&')}"]`);
  }
  return null;
}

export function closeSheet() {
  if (!wrap) return;
  const w = wrap;
  const after = onClosed;
  wrap = null;
  onClosed = null;
  w.remove();
  document.body.classList.remove('no-scroll');
  const back = sameControl(lastFocus);
  lastFocus = null;
  try {
    if (back && back.isConnected && typeof back.focus === 'function') back.focus({ preventScroll: true });
  } catch { /* it left the page */ }
  try { after?.(); } catch { /* the caller's clean-up is not ours */ }
}

// Opens a sheet; onMount(body, close) fills it in, and onClose runs once
// when it goes by any means (button, backdrop, Escape, another sheet).
export function sheet(title, html, onMount, onClose) {
  closeSheet();
  if (!keysBound) {
    document.addEventListener('keydown', onKey);
    keysBound = true;
  }
  lastFocus = document.activeElement;
  const w = document.createElement('div');
  w.className = 'sheet-wrap';
  w.innerHTML =
    `<div class="sheet" role="dialog" aria-modal="true" aria-label="${esc(title)}">` +
    `<div class="sheet-hd"><h2>${esc(title)}</h2>` +
    `<button type="button" class="icon-btn" data-close aria-label="Close">${ICON.close}</button></div>` +
    `<div class="sheet-body">${html}</div></div>`;
  const close = () => { if (wrap === w) closeSheet(); };
  w.addEventListener('click', (e) => {
    if (e.target === w || e.target.closest('[data-close]')) close();
  });
  wrap = w;
  onClosed = typeof onClose === 'function' ? onClose : null;
  document.body.appendChild(w);
  document.body.classList.add('no-scroll');
  requestAnimationFrame(() => w.classList.add('on'));
  $('[data-close]', w).focus({ preventScroll: true });
  if (onMount) onMount($('.sheet-body', w), close);
  return close;
}

// The app's own confirmation: a sheet with the question, a cancel button and
// the action's button. Resolves true only when the action is chosen; any
// other way of closing the sheet is a no.
export function ask(title, question, { yes, no, danger = false }) {
  return new Promise((resolve) => {
    let answer = false;
    const html = `<p class="ask-q">${esc(question)}</p><div class="ask-acts">` +
      `<button type="button" class="btn" data-close>${esc(no)}</button>` +
      `<button type="button" class="btn primary${danger ? ' danger' : ''}" data-yes>${esc(yes)}</button></div>`;
    sheet(title, html, (body, close) => {
      $('[data-yes]', body).addEventListener('click', () => {
        answer = true;
        close();
      });
    }, () => resolve(answer));
  });
}
