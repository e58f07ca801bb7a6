// The currency converter: the amount and the two currencies, the list of
// rates in the user's own currency with its two sheets, the refresh, and the
// rates card of the home view.
import { t, fmtStamp } from '../i18n.js';
import { esc, $, ICON, sheet, toast, haptic } from '../ui.js';
import {
  cfg, setCfg, listFor, cached, load, loading, loadedNew, isStale, rate, codes, curName, fmt, parseAmount, asOf,
} from '../fx.js';

const PROVIDER = 'https://www.exchangerate-api.com';

let root = null;    // the element the converter was drawn into
let busy = false;   // a refresh of this page is running
// The three text nodes the amount field and the drop-downs rewrite.
let outText = null;
let outCode = null;
let unitText = null;

const online = () => globalThis.navigator?.onLine !== false;
const onScreen = () => !!root && root.isConnected && !!$('.fx-page', root);

// ---- pieces -----------------------------------------------------------------------

const when = (ms) => (typeof ms === 'number' && Number.isFinite(ms) && ms > 0 ? fmtStamp(ms) : '—');

// The drop-down's choices; a stored code the rates lack stays shown.
function options(selected, except = '') {
  const list = codes().filter((c) => c !== except);
  if (selected && !list.includes(selected)) list.unshift(selected);
  return list.map((c) => `<option value="${esc(c)}"${c === selected ? ' selected' : ''}>${esc(c)} · ${esc(curName(c))}</option>`).join('');
}

const unitLine = (from, to, r) => `1 ${from} = ${fmt(r)} ${to}`;

function header() {
  return '<header class="fx-hd">' +
    `<button type="button" class="icon-btn" data-act="back" aria-label="${esc(t('common.back'))}">${ICON.back}</button>` +
    `<div class="fx-title"><h1>${esc(t('fx.title'))}</h1><p>${esc(t('fx.sub'))}</p></div></header>`;
}

function noRates() {
  const body = busy || loading()
    ? `<p class="fx-wait">${esc(t('common.loading'))}</p>`
    : `<p>${esc(t('fx.none'))}</p><button type="button" class="btn primary" data-act="retry">${ICON.refresh}<span>${esc(t('common.retry'))}</span></button>`;
  return `<section class="card fx-none" aria-live="polite">${body}</section>`;
}

function converter(c) {
  const r = rate(c.from, c.to);
  const when = asOf();
  return '<section class="card fx-conv">' +
    `<label class="field fx-amount"><span class="lbl">${esc(t('fx.amount'))}</span>` +
    `<input id="fxAmount" type="text" inputmode="decimal" dir="ltr" autocomplete="off" spellcheck="false" value="${esc(String(c.amount))}"></label>` +
    '<div class="fx-pair">' +
    `<select id="fxFrom" aria-label="${esc(t('fx.from'))}">${options(c.from)}</select>` +
    `<button type="button" class="icon-btn sm fx-swap" data-act="swap" aria-label="${esc(t('fx.swap'))}" title="${esc(t('fx.swap'))}">${ICON.swap}</button>` +
    `<select id="fxTo" aria-label="${esc(t('fx.to'))}">${options(c.to)}</select></div>` +
    `<p class="fx-result" dir="ltr"><b id="fxOut">${esc(fmt(c.amount * r))}</b> <small id="fxOutCode">${esc(c.to)}</small></p>` +
    `<p class="fx-unit" dir="ltr" id="fxUnit">${esc(unitLine(c.from, c.to, r))}</p>` +
    (when ? `<p class="fx-asof">${esc(when)}</p>` : '') + '</section>';
}

function listGroup(c, rec) {
  const base = c.base;
  const rows = listFor(base).map((code) => {
    const there = rate(base, code);
    const back = rate(code, base);
    return '<div class="row fx-row">' +
      `<span class="fx-code" dir="ltr">${esc(code)}</span>` +
      `<span class="row-main"><b>${esc(curName(code))}</b><small><span dir="ltr">${esc(unitLine(base, code, there))}</span></small></span>` +
      `<span class="fx-val"><b dir="ltr">${esc(fmt(back))}</b><small dir="ltr">${esc(base)}</small></span></div>`;
  }).join('');
  return '<section class="fx-list">' +
    `<div class="fx-list-hd"><h2>${esc(t('fx.list', { cur: curName(base) }))}</h2>` +
    `<button type="button" class="btn sm" data-act="base">${esc(t('fx.change_base'))}</button></div>` +
    `<div class="list">${rows}</div>` +
    '<div class="fx-acts">' +
    `<button type="button" class="btn" data-act="edit">${ICON.plus}<span>${esc(t('fx.edit_list'))}</span></button>` +
    `<button type="button" class="btn" data-act="refresh">${ICON.refresh}<span>${esc(t('fx.refresh'))}</span></button></div>` +
    `<p class="hint fx-note">${esc(t('fx.updated', { time: when(rec?.updated) }))} ${esc(t('fx.note'))} ` +
    `<a href="${PROVIDER}" target="_blank" rel="noopener" lang="en" dir="ltr">Rates By Exchange Rate API</a></p></section>`;
}

// ---- drawing ----------------------------------------------------------------------

// Draws the whole page; the control that had the focus keeps it.
function draw() {
  if (!root) return;
  const had = root.contains(document.activeElement) ? document.activeElement : null;
  const focusSel = had?.id ? '#' + had.id : had?.dataset?.act ? `[data-act="${had.dataset.act}"]` : '';
  const caret = had?.id === 'fxAmount' ? [had.selectionStart, had.selectionEnd] : null;
  const c = cfg();
  const rec = cached();
  root.innerHTML = '<div class="fx-page">' + header() + (rec ? '' : noRates()) + converter(c) + listGroup(c, rec) + '</div>';
  outText = $('#fxOut', root).firstChild;
  outCode = $('#fxOutCode', root).firstChild;
  unitText = $('#fxUnit', root).firstChild;
  const again = focusSel && $(focusSel, root);
  if (again) {
    again.focus({ preventScroll: true });
    if (caret) try { again.setSelectionRange(...caret); } catch { /* not a text field */ }
  }
}

// Rewrites the result and the unit line only, so the amount field keeps the
// focus and the page does no layout work beyond two lines.
function lines(withCode) {
  const c = cfg();
  const r = rate(c.from, c.to);
  outText.nodeValue = fmt(c.amount * r);
  unitText.nodeValue = unitLine(c.from, c.to, r);
  if (withCode) outCode.nodeValue = c.to;
}

function refresh(force) {
  if (busy) return;
  busy = true;
  if (!cached()) draw();
  load(force).then(() => {
    busy = false;
    if (onScreen()) draw();
    if (force) toast(t(loadedNew() ? 'fx.done' : 'fx.none'));
  });
}

// ---- the sheets ---------------------------------------------------------------------

function afterSheet(close, act) {
  close();
  draw();
  $(`[data-act="${act}"]`, root)?.focus({ preventScroll: true });
}

function baseSheet() {
  const c = cfg();
  const html = `<label class="field"><span class="lbl">${esc(t('fx.change_base'))}</span>` +
    `<select id="fxBase">${options(c.base)}</select></label>` +
    `<button type="button" class="btn primary block" data-act="save">${esc(t('common.save'))}</button>`;
  sheet(t('fx.change_base'), html, (body, close) => {
    body.addEventListener('click', (e) => {
      if (!e.target.closest('[data-act="save"]')) return;
      const code = $('#fxBase', body).value;
      setCfg({ base: code, to: code });
      afterSheet(close, 'base');
    });
  });
}

function listSheet() {
  const c = cfg();
  const chosen = listFor(c.base);
  const entries = codes().filter((code) => code !== c.base).map((code) => [code, curName(code)]);
  const html =
    `<label class="search">${ICON.search}<input type="search" id="fxQ" placeholder="${esc(t('fx.search'))}" ` +
    `aria-label="${esc(t('fx.search'))}" autocomplete="off" spellcheck="false"></label>` +
    '<div class="fx-pick">' + entries.map(([code, name]) =>
      `<label class="opt" data-code="${esc(code)}" data-name="${esc(name.toLowerCase())}">` +
      `<input type="checkbox" value="${esc(code)}"${chosen.includes(code) ? ' checked' : ''}>` +
      `<span><b dir="ltr">${esc(code)}</b> · ${esc(name)}</span></label>`).join('') + '</div>' +
    `<button type="button" class="btn primary block" data-act="save">${esc(t('common.save'))}</button>`;
  sheet(t('fx.edit_list'), html, (body, close) => {
    const opts = Array.from(body.querySelectorAll('.fx-pick .opt'));
    $('#fxQ', body).addEventListener('input', (e) => {
      const q = e.target.value.trim().toLowerCase();
      for (const o of opts) o.hidden = !!q && !o.dataset.code.toLowerCase().includes(q) && !o.dataset.name.includes(q);
    });
    body.addEventListener('click', (e) => {
      if (!e.target.closest('[data-act="save"]')) return;
      const ticked = opts.map((o) => o.firstChild).filter((box) => box.checked).map((box) => box.value);
      setCfg({ list: ticked.length ? ticked : null });
      afterSheet(close, 'edit');
    });
  });
}

// ---- events ---------------------------------------------------------------------

function onClick(e) {
  const el = e.target.closest('[data-act]');
  if (!el || !root.contains(el)) return;
  const act = el.dataset.act;
  if (act === 'back') {
    if (history.length > 1) history.back();
    else location.hash = 'home';
  } else if (act === 'swap') {
    haptic();
    const c = cfg();
    setCfg({ from: c.to, to: c.from });
    draw();
  } else if (act === 'retry' || act === 'refresh') {
    refresh(true);
  } else if (act === 'base') {
    baseSheet();
  } else if (act === 'edit') {
    listSheet();
  }
}

function onInput(e) {
  if (e.target.id !== 'fxAmount') return;
  setCfg({ amount: parseAmount(e.target.value) });
  lines(false);
}

function onChange(e) {
  const id = e.target.id;
  if (id !== 'fxFrom' && id !== 'fxTo') return;
  setCfg(id === 'fxFrom' ? { from: e.target.value } : { to: e.target.value });
  lines(true);
}

// Shown by navigation: draws the page and, when the rates are missing or
// older than 30 minutes, starts one refresh. Redrawing with its outcome does
// not start another, so a failing source leaves the retry button in place.
export function render(el) {
  root = el;
  root.onclick = onClick;
  root.oninput = onInput;
  root.onchange = onChange;
  draw();
  const rec = cached();
  if (online() && (!rec || isStale(rec))) refresh(false);
}

// ---- the home view's card ---------------------------------------------------------------
