// The Adhkar tab: the overview of the seven collections and the collection
// screen, whose cards count today's recitations. The counters carry the
// date they belong to, so a new local day starts them afresh with no timer.
import COLLECTIONS from '../data/adhkar.js';
import {
  state, todayKey, dhikrCounts, startDhikrDay, countDhikr, clearDhikr, setFontDhikr, setDhikrMeanings,
} from '../store.js';
import { t, lang, fmtNum } from '../i18n.js';
import { esc, $, ICON, haptic, toast, textScale, stepScale } from '../ui.js';
import { openSpoken } from '../spoken-sheet.js';
import { ADHKAR } from '../data/dhikr-meanings.js';
import { dhikrExtras, meaningsShown, extrasHtml } from '../meanings.js';

let cat = '';   // the open collection's id, or empty for the overview
const extras = new Map();  // "language/item id" -> { tr, mn, code }, once loaded

const byId = (id) => COLLECTIONS.find((c) => c.id === id) || null;
const isAr = () => lang() === 'ar';

// Selects the collection for the next render; anything else, the overview.
export function open(id) {
  cat = byId(id) ? id : '';
}

// Today's counters by item id; on a new local day yesterday's count nothing.
export const counts = (now = new Date()) => dhikrCounts(todayKey(now));

const taps = (c, id) => (Number.isInteger(c[id]) && c[id] > 0 ? c[id] : 0);

export function progress(col, c) {
  return col.items.filter((it) => taps(c, it.id) >= it.count).length;
}

// ---- overview ------------------------------------------------------------

function overviewHtml() {
  const c = counts();
  const tiles = COLLECTIONS.map((col) => {
    const n = col.items.length;
    const done = progress(col, c);
    const pct = Math.round((done / n) * 100);
    return `<button type="button" class="card ad-tile" data-cat="${col.id}">` +
      `<span class="ad-badge">${esc(fmtNum(n))}</span>` +
      `<b>${esc(t(`adhkar.${col.id}`))}</b><small>${esc(t(`adhkar.${col.id}.time`))}</small>` +
      `<span class="ad-bar" role="progressbar" aria-label="${esc(t('adhkar.progress', { done: fmtNum(done), total: fmtNum(n) }))}" ` +
      `aria-valuemin="0" aria-valuemax="${n}" aria-valuenow="${done}"><span style="width:${pct}%"></span></span></button>`;
  }).join('');
  return `<header class="page-hd"><h1>${esc(t('adhkar.title'))}</h1><p class="lede">${esc(t('adhkar.lede'))}</p></header>` +
    `<button type="button" class="btn block ad-sp" data-act="spoken">${ICON.sound}<span>${esc(t('sp.btn'))}</span></button>` +
    `<div class="ad-grid">${tiles}</div>`;
}

// ---- collection ------------------------------------------------------------

// Loads what the open collection's cards lack and fills their places.
function fillExtras(root, col) {
  const ui = lang();
  for (const it of col.items) {
    const key = `${ui}/${it.id}`;
    if (extras.has(key)) continue;
    dhikrExtras(ADHKAR[it.id], ui).then((x) => {
      if (!x) return;
      extras.set(key, x);
      const place = root.querySelector(`.ad-x[data-x="${it.id}"]`);
      if (place && meaningsShown() && lang() === ui) place.innerHTML = extrasHtml(x);
    }, () => { /* offline before the files were kept: the Arabic stands alone */ });
  }
}

// "N left" with the figure drawn large, the words where the language puts
// them (before the number in some, after it in others).
function leftHtml(left) {
  const n = `<b class="ad-n">${esc(fmtNum(left))}</b>`;
  const parts = t('adhkar.left').split('{n}');
  const words = (s) => (s.trim() ? `<span>${esc(s.trim())}</span>` : '');
  if (parts.length !== 2) return `${n} ${words(parts.join(' '))}`;
  return [words(parts[0]), n, words(parts[1])].filter(Boolean).join(' ');
}

export function cardHtml(item, c) {
  const left = Math.max(0, item.count - taps(c, item.id));
  const button = left > 0
    ? `<button type="button" class="ad-count" data-tap="${esc(item.id)}">` +
      (item.count === 1 ? `<b class="ad-n">${esc(fmtNum(left))}</b> <span>${esc(t('adhkar.tap'))}</span>` : leftHtml(left)) +
      '</button>'
    : `<button type="button" class="ad-count" disabled>${ICON.check}<span>${esc(t('adhkar.done'))}</span></button>`;
  return `<article class="card ad-card${left ? '' : ' done'}" data-item="${esc(item.id)}" tabindex="-1">` +
    (item.title ? `<h2 class="qr ad-h" lang="ar" dir="rtl">${esc(item.title)}</h2>` : '') +
    `<p class="qr ad-text" lang="ar" dir="rtl">${esc(item.text)}</p>` +
    `<p class="ad-src" lang="ar" dir="rtl">${esc(item.source)}</p>` +
    (isAr() && item.benefit ? `<p class="ad-ben" lang="ar" dir="rtl">${esc(item.benefit)}</p>` : '') +
    (meaningsShown() ? `<div class="ad-x" data-x="${esc(item.id)}">${extrasHtml(extras.get(`${lang()}/${item.id}`))}</div>` : '') +
    button + '</article>';
}

const progressText = (col, c) =>
  t('adhkar.progress', { done: fmtNum(progress(col, c)), total: fmtNum(col.items.length) });

function collectionHtml(col) {
  const c = counts();
  return '<section class="ad-col">' +
    '<header class="q-hd ad-hd">' +
    `<button type="button" class="icon-btn" data-act="back" aria-label="${esc(t('common.back'))}">${ICON.back}</button>` +
    `<div class="q-title ad-title"><h1>${esc(t(`adhkar.${col.id}`))}</h1><p id="adProg">${esc(progressText(col, c))}</p></div>` +
    '<div class="q-fs">' +
    `<button type="button" class="icon-btn sm" data-font="-1" aria-label="${esc(t('common.smaller'))}" title="${esc(t('common.smaller'))}">${ICON.minus}</button>` +
    `<button type="button" class="icon-btn sm" data-font="1" aria-label="${esc(t('common.larger'))}" title="${esc(t('common.larger'))}">${ICON.plus}</button>` +
    '</div></header>' +
    (isAr() ? '' : `<p class="hint center ad-note">${esc(t('adhkar.arabic_note'))}</p>`) +
    `<p class="center"><button type="button" class="q-link ad-mswitch" data-act="meanings" aria-pressed="${meaningsShown()}">` +
    `${ICON.check}<span>${esc(t('adhkar.show_meanings'))}</span></button></p>` +
    `<div class="ad-cards" id="adCards" style="--ds:${textScale(state.fontDhikr)}">${col.items.map((it) => cardHtml(it, c)).join('')}</div>` +
    `<p class="center"><button type="button" class="q-link" data-act="restart">${ICON.reset}<span>${esc(t('adhkar.restart'))}</span></button></p>` +
    '</section>';
}

// One tap: count it, redraw that card and the progress line, nothing else.
function tap(root, col, id) {
  const item = col.items.find((it) => it.id === id);
  if (!item) return;
  if (taps(counts(), id) >= item.count) return;
  const done = countDhikr(id, todayKey()) >= item.count;
  const c = counts();
  haptic(done ? 30 : 10);
  const card = root.querySelector(`.ad-card[data-item="${id}"]`);
  if (card) {
    const hadFocus = card.contains(document.activeElement);
    card.insertAdjacentHTML('afterend', cardHtml(item, c));
    const fresh = card.nextElementSibling;
    card.remove();
    // Keep the keyboard on the card: on its counter, or on the card once done.
    if (hadFocus) (done ? fresh : $('.ad-count', fresh))?.focus({ preventScroll: true });
  }
  const line = $('#adProg', root);
  if (line) line.textContent = progressText(col, c);
  if (done && progress(col, c) === col.items.length) toast(t('adhkar.all_done'));
  else if (done) showNext(root, col, id, c);
}

const reducedMotion = () => {
  try { return !!globalThis.matchMedia?.('(prefers-reduced-motion: reduce)').matches; } catch { return false; }
};

// A finished dhikr hands over to the next one still open (after it, else
// the first skipped before it), so the reader need not look for it.
function showNext(root, col, id, c) {
  const i = col.items.findIndex((it) => it.id === id);
  const next = [...col.items.slice(i + 1), ...col.items.slice(0, i)].find((it) => taps(c, it.id) < it.count);
  const card = next && root.querySelector(`.ad-card[data-item="${next.id}"]`);
  card?.scrollIntoView?.({ block: 'center', behavior: reducedMotion() ? 'auto' : 'smooth' });
}

function setFont(root, step) {
  const f = stepScale(state.fontDhikr, step);
  setFontDhikr(f);
  $('#adCards', root)?.style.setProperty('--ds', String(f));
}

function restart(root, col) {
  clearDhikr(col.items.map((it) => it.id), todayKey());
  render(root);
}

function onClick(e) {
  const root = e.currentTarget;
  const b = e.target.closest('button');
  if (!b || !root.contains(b) || b.disabled) return;
  const col = byId(cat);
  const d = b.dataset;
  if (col && d.tap) {
    tap(root, col, d.tap);
  } else if (d.cat) {
    open(d.cat);
    render(root);
    window.scrollTo(0, 0);
  } else if (d.act === 'back') {
    cat = '';
    render(root);
    window.scrollTo(0, 0);
  } else if (d.act === 'spoken') {
    openSpoken();
  } else if (col && d.font) {
    setFont(root, Number(d.font) < 0 ? -1 : 1);
  } else if (col && d.act === 'restart') {
    restart(root, col);
  } else if (col && d.act === 'meanings') {
    setDhikrMeanings(!meaningsShown());
    render(root);
    $('[data-act="meanings"]', root)?.focus({ preventScroll: true });
  }
}

export function render(root) {
  startDhikrDay(todayKey());
  root.onclick = onClick;
  const col = byId(cat);
  root.innerHTML = col ? collectionHtml(col) : overviewHtml();
  if (col && meaningsShown()) fillExtras(root, col);
}
