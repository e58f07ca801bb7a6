// The Quran audio page's way in: the card the Quran index shows, and open(),
// which lays the page over the app in a full-screen frame, or, inside the
// Android wrapper, hands its online copy to the system browser, which copes
// better with the large downloads.
import { bridge, hasBridge } from './store.js';
import { t, lang } from './i18n.js';
import { esc, $, ICON } from './ui.js';
import { SITE } from './update.js';

// The languages the audio page speaks; any other opens it in English.
export const PAGE_LANGS = [
  'ar', 'en', 'fr', 'es', 'de', 'pt', 'ru', 'tr', 'fa', 'ur',
  'hi', 'bn', 'id', 'zh', 'ja', 'ko', 'vi', 'ta', 'sw', 'ha',
];
export const ONLINE_PAGE = SITE + '/quran/quran-mp3.html';

let wrap = null;      // the open overlay
let lastFocus = null; // what had the focus before it opened

export function pageLang(code = lang()) {
  return PAGE_LANGS.includes(code) ? code : 'en';
}

export function card() {
  return `<button type="button" class="listen-card" data-listen>${ICON.sound}` +
    `<span class="row-main"><small>${esc(t('listen.sub'))}</small><b>${esc(t('listen.title'))}</b></span>${ICON.next}</button>`;
}

function onKey(e) {
  if (e.key === 'Escape' && wrap) {
    e.preventDefault();
    close();
  }
}

export function close() {
  if (!wrap) return;
  wrap.remove();
  wrap = null;
  document.removeEventListener('keydown', onKey);
  document.body.classList.remove('no-scroll');
  const back = lastFocus;
  lastFocus = null;
  try {
    if (back?.isConnected) back.focus({ preventScroll: true });
  } catch { /* it left the page */ }
}

export function open() {
  const code = pageLang();
  if (hasBridge('open')) {
    bridge('open', `${ONLINE_PAGE}?lang=${encodeURIComponent(code)}`);
    return;
  }
  close();
  const title = t('listen.title');
  lastFocus = document.activeElement;
  wrap = document.createElement('div');
  wrap.className = 'listen-wrap';
  wrap.setAttribute('role', 'dialog');
  wrap.setAttribute('aria-modal', 'true');
  wrap.setAttribute('aria-label', title);
  wrap.innerHTML =
    `<div class="listen-bar"><h2>${esc(title)}</h2>` +
    `<button type="button" class="btn sm" data-close>${ICON.close}<span>${esc(t('common.close'))}</span></button></div>` +
    `<iframe class="listen-frame" title="${esc(title)}" src="quran-mp3.html?embed=1&amp;lang=${esc(code)}" ` +
    'allow="autoplay; fullscreen; clipboard-write"></iframe>';
  wrap.addEventListener('click', (e) => { if (e.target.closest('[data-close]')) close(); });
  document.body.appendChild(wrap);
  document.body.classList.add('no-scroll');
  document.addEventListener('keydown', onKey);
  $('[data-close]', wrap).focus({ preventScroll: true });
}
